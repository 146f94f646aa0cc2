// The map entry: the one home of the map file's format, for the map pass that
// writes entries and for anything that reads them back.
//
// Map file: one little-endian 16-bit entry per tile position, tile rows from
// the top down and tiles left to right; no header. Bits 0-13 hold the index of
// a tile in the graphics file, bit 14 (0x4000) mirrors it left-right, bit 15
// (0x8000) top-bottom. Example: a 16x16 image of the tiles A B / B' A, B' being
// B mirrored left-right, gives the graphics file A B and the map bytes
// 00 00 01 00 01 40 00 00.
#pragma once

#include <cstdint>

constexpr int32_t MAP_ENTRY_BYTES = 2;
constexpr int32_t MAP_HFLIP = 0x4000;                  // shown mirrored left-right
constexpr int32_t MAP_VFLIP = 0x8000;                  // shown mirrored top-bottom
constexpr int32_t MAP_TILE_INDEX_MASK = MAP_HFLIP - 1; // the index: every bit below the flip flags

// The entry stored at `bytes`.
inline uint16_t read_map_entry(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Stores `entry` at `bytes`.
inline void write_map_entry(uint16_t entry, unsigned char* bytes)
{
    bytes[0] = static_cast<unsigned char>(entry & 0xFF);
    bytes[1] = static_cast<unsigned char>(entry >> 8);
}

// The graphics file's tile that an entry shows.
inline int32_t map_entry_tile(uint16_t entry)
{
    return entry & MAP_TILE_INDEX_MASK;
}
