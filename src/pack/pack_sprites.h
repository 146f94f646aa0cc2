// tilvex-pack --sprites: every sheet cut into frames of W x H pixels, each
// frame covered by the fewest 8 x 8 sprites (src/sprites), the sprite tiles
// given palettes 8-15 by the palette step, then PREFIX.gfx, PREFIX.pal and
// PREFIX.spr (formats: docs/FORMATS.md, sprites/spr_file.h).
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_names.h"
#include "pack/pack_options.h"

// The whole run for sprites: reading, covering, palettes, outputs, summary
// and commit. Returns the exit status.
int run_sprite_pack(const pack_options* options, pack_memory* memory, pack_names* names);
