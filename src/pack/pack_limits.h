// Every limit of tilvex-pack in one place; its messages are built from these.
#pragma once

#include "limits/limits.h"
#include "palettes/palette_plan.h"
#include "platform/output_file.h"

#include <cstdint>

constexpr int32_t PACK_LARGEST_SIDE = TILED_LARGEST_SIDE;  // pixels, either side of a picture
constexpr int32_t PACK_TILES_COLOUR = COLOR_CONSOLE_TILES; // tiles of the Color modes (two banks of 512)
constexpr int32_t PACK_TILES_MONO = MONO_CONSOLE_TILES;    // tiles of the mono console (one bank)
constexpr int32_t PACK_PALETTES = CONSOLE_PALETTES;        // palettes of the console: 16
static_assert(PLAN_MOST_PALETTES == CONSOLE_PALETTES, "the palette step plans the console's palettes");
// Outputs open in one run: graphics, palettes, shades (ws) and the depfile
// besides the maps.
constexpr int32_t PACK_FIXED_OUTPUTS = 4;
constexpr int32_t PACK_MOST_PICTURES = OUTPUT_MAX_OPEN - PACK_FIXED_OUTPUTS < 60 ? OUTPUT_MAX_OPEN - PACK_FIXED_OUTPUTS
                                                                                 : 60;
// Distinct colour tiles (mirror images counted once): a pack that fits the
// console has at most 1,024 stored tiles, each shown in at most 16 palettes.
constexpr int32_t PACK_MOST_COLOUR_TILES = PACK_TILES_COLOUR * PACK_PALETTES;
constexpr int32_t PACK_MOST_SETS = PLAN_MOST_SETS; // distinct colour sets
constexpr int32_t PACK_NAME_BYTES = 256;           // a path or a name made of one, the zero included
constexpr int32_t SYMBOL_MOST_GIVEN = 255;         // --symbol's bytes, as a file name's
constexpr int32_t PACK_MOST_EFFORT = 10;
constexpr int32_t PACK_DEFAULT_EFFORT = 3;
constexpr int32_t PACK_DEFAULT_DITHER_WEIGHT = 50; // --dither-weight, percent
constexpr int32_t PACK_MOST_DITHER_WEIGHT = 100;
constexpr int32_t PACK_MONO_LEVELS = 16;  // LCD levels of the mono console, 0 the brightest
constexpr int32_t PACK_SHADE_ENTRIES = 8; // entries of the mono shade table
// Sprites show palettes 8-15 only.
constexpr int32_t SPRITE_PALETTE_BASE = 8;
