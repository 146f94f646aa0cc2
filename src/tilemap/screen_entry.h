// The console's screen entry, as tilvex-pack writes it and tilvex-view reads
// it: one little-endian 16-bit word per tile position.
//
// bits 0-8 the tile (0-511), 9-12 the palette (0-15), 13 the tile bank on
// the WonderSwan Color (tiles 512-1023; always 0 on the mono console), 14
// mirrored left-right, 15 mirrored top-bottom. Example: tile 600, palette 3,
// mirrored left-right is 0x4000 | 0x2000 | 3 << 9 | (600 - 512) = 0x6658,
// stored as 58 66.
#pragma once

#include <cstdint>

constexpr uint16_t SCREEN_TILE_MASK = 0x01FF;
constexpr int SCREEN_PALETTE_SHIFT = 9;
constexpr uint16_t SCREEN_PALETTE_MASK = 0x1E00;
constexpr uint16_t SCREEN_BANK = 0x2000;
constexpr uint16_t SCREEN_HFLIP = 0x4000;
constexpr uint16_t SCREEN_VFLIP = 0x8000;
constexpr int32_t SCREEN_TILES_PER_BANK = 512;

// The entry for console tile `tile` (0-1023), palette `palette` (0-15) and
// the flip bits `flips` (SCREEN_HFLIP | SCREEN_VFLIP).
inline uint16_t compose_screen_entry(int32_t tile, int32_t palette, uint16_t flips)
{
    uint16_t bank = tile >= SCREEN_TILES_PER_BANK ? SCREEN_BANK : 0;
    return static_cast<uint16_t>(flips | bank | palette << SCREEN_PALETTE_SHIFT | (tile & SCREEN_TILE_MASK));
}

// The console tile an entry shows (0-1023, the bank included).
inline int32_t screen_entry_tile(uint16_t entry)
{
    return (entry & SCREEN_TILE_MASK) + ((entry & SCREEN_BANK) ? SCREEN_TILES_PER_BANK : 0);
}

inline int32_t screen_entry_palette(uint16_t entry)
{
    return (entry & SCREEN_PALETTE_MASK) >> SCREEN_PALETTE_SHIFT;
}
