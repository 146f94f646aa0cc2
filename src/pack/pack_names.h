// The names of a pack's outputs, and the C identifiers made of them.
//
// Files: PREFIX.gfx, PREFIX.pal, PREFIX.shade (ws) and PREFIX.map (one picture) or
// PREFIX.NAME.map (several; NAME is the picture's file name without its
// directory and extension); --format c writes PREFIX.c and PREFIX.h instead,
// --format asm PREFIX.s and PREFIX.h. PREFIX is -o, or the first picture's
// path without its extension.
//
// C names (--format c and asm; made as source/symbol_name.h says): the
// symbol is --symbol, or else -o's file name, or else the first picture's
// file name without its extension. Its arrays are SYMBOL_tiles,
// SYMBOL_palette and SYMBOL_map, or SYMBOL_NAME_map for each of several
// pictures (NAME made a name part). Example: -o gfx/level for hall.png and
// cave-2.png gives level_tiles, level_palette, level_hall_map and
// level_cave_2_map, with level_tiles_size, level_hall_map_size and the rest.
#pragma once

#include "pack/pack_limits.h"
#include "pack/pack_memory.h"
#include "pack/pack_options.h"
#include "source/symbol_name.h"

struct pack_names {
    char prefix[PACK_NAME_BYTES];
    char graphics[PACK_NAME_BYTES]; // .gfx (binary)
    char palettes[PACK_NAME_BYTES]; // .pal (binary)
    char shades[PACK_NAME_BYTES];   // .shade (binary, ws)
    char source[PACK_NAME_BYTES];   // .c or .s
    char header[PACK_NAME_BYTES];   // .h
    char maps[PACK_MOST_PICTURES][PACK_NAME_BYTES];
    char symbol[SYMBOL_BYTES];
    char map_symbols[PACK_MOST_PICTURES][SYMBOL_BYTES]; // SYMBOL, or SYMBOL_NAME for several pictures
};

// Builds every name; false after the refusal's line: a name too long, two
// pictures of one NAME, two maps of one C name, an output that is an input.
bool build_pack_names(const pack_options* options, const pack_memory* memory, pack_names* names);

// The pack's outputs but the depfile, in the order they are written; their
// count (at most PACK_MOST_OUTPUTS - 1).
int32_t list_pack_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                          const char** outputs);
