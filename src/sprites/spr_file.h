// The .spr file: every frame's sprite table as the game copies it, records
// shared where frames are equal, optionally the frames mirrored left to right.
//
//   u16 F                     frames
//   u16 offset[F]             each frame's record, from the file's start
//   (u16 offset[F])           with mirrored: frame F + f is frame f mirrored
//   records: u8 n (0-128), then n x { u16 attr; s8 y; s8 x }
//
// attr is the console's sprite attribute word: bits 0-8 the tile, 9-11 the
// palette minus 8, bit 12 0, bit 13 in front of screen 2, bits 14 and 15 the
// horizontal and vertical flip. y and x are the sprite's top left from the
// pivot. All little-endian; docs/FORMATS.md has a worked example.
#pragma once

#include "sprites/sprite_limits.h"

#include <cstdint>

// The file's offsets are 16-bit: it holds at most 65,535 bytes, so at most
// 32,766 frames (or 16,383 with their mirrored copies).
constexpr int32_t SPR_MOST_BYTES = 65535;
constexpr int32_t SPR_MOST_FRAMES = 32766;
constexpr int32_t SPR_RECORD_SLOTS = 65536; // the records' lookup table, a power of two
constexpr int32_t SPR_ENTRY_BYTES = 4;

constexpr uint16_t SPR_ATTR_TILE_MASK = 0x01FF;
constexpr int32_t SPR_ATTR_PALETTE_SHIFT = 9;
constexpr uint16_t SPR_ATTR_FRONT = 0x2000;
constexpr uint16_t SPR_ATTR_FLIP_X = 0x4000;
constexpr uint16_t SPR_ATTR_FLIP_Y = 0x8000;
// The console's sprites take palettes 8-15.
constexpr int32_t SPRITE_FIRST_PALETTE = 8;

struct spr_sprite {
    int32_t x, y;    // the top left from the pivot
    int32_t tile;    // 0-511
    int32_t palette; // 8-15
    uint8_t flip;    // SPRITE_FLIP_X, SPRITE_FLIP_Y (sprite_frame.h)
};

enum spr_status {
    SPR_DONE,
    SPR_OFFSET_OUTSIDE,  // a sprite's (or its mirrored copy's) x or y outside -128..127
    SPR_TILE_OUTSIDE,    // a tile past 511
    SPR_PALETTE_OUTSIDE, // a palette outside 8-15
    SPR_TOO_MANY,        // more than 128 sprites
    SPR_FILE_FULL,       // the file would pass 65,535 bytes or 32,766 frames
};

// The frames as they are added: the records pool (shared records once) and
// each frame's place in it. Caller-owned (about 330 KiB).
struct spr_writer {
    bool mirrored;
    bool front;
    int32_t frame_count;
    uint16_t record_of[SPR_MOST_FRAMES]; // each frame's record, from the pool's start
    uint16_t mirrored_record_of[SPR_MOST_FRAMES];
    int32_t pool_size;
    int32_t record_count; // distinct records
    uint8_t pool[SPR_MOST_BYTES];
    uint32_t slots[SPR_RECORD_SLOTS]; // record start + 1, 0 where empty
};

void start_spr(spr_writer* writer, bool mirrored, bool front);

// Adds a frame; on a refusal nothing is added and *fault is the sprite at fault.
spr_status add_spr_frame(spr_writer* writer, const spr_sprite* sprites, int32_t count, int32_t* fault);

// The whole file; false when it would pass SPR_MOST_BYTES (nothing written).
bool finish_spr(const spr_writer* writer, uint8_t* out, int32_t capacity, int32_t* size);

// The file's size once finished.
int32_t spr_file_size(const spr_writer* writer);

// The attribute word of a sprite (after the checks add_spr_frame makes).
uint16_t spr_attribute(const spr_sprite* sprite, bool front);
