// The map pass: only the unique tiles go to the graphics file, and the map
// file names the tile to show at every tile position.
//
// Map file: one little-endian 16-bit entry per tile position, tile rows from
// the top down and tiles left to right; no header. Bits 0-13 hold the index of
// a tile in the graphics file, bit 14 (0x4000) mirrors it left-right, bit 15
// (0x8000) top-bottom. Example: a 16x16 image of the tiles A B / B' A, B' being
// B mirrored left-right, gives the graphics file A B and the map bytes
// 00 00 01 00 01 40 00 00.
#pragma once

#include "bmp/bmp_info.h"
#include "platform/byte_stream.h"
#include "platform/output_file.h"

#include <cstdint>

// The result when the image holds more unique tiles than the store: the pass
// stops at the position that finds no slot, and its files are incomplete.
constexpr int32_t TILE_MAP_STORE_FULL = -1;

// Writes the unique tiles and the map; returns the number of tile positions
// whose tile repeated an earlier one, or TILE_MAP_STORE_FULL.
int32_t build_tile_map(byte_stream* input, const bmp_info* info, write_stream* graphics_file, write_stream* map_file);
