// The names of a pack's outputs, and the C identifiers made of them.
//
// Files: PREFIX.gfx, PREFIX.pal and PREFIX.map (one picture) or
// PREFIX.NAME.map (several; NAME is the picture's file name without its
// directory and extension); --format c writes PREFIX.c and PREFIX.h instead,
// --format asm PREFIX.s and PREFIX.h. PREFIX is -o, or the first picture's
// path without its extension.
//
// Identifiers: PREFIX's file name (its directory left out), every byte that
// is not an ASCII letter, digit or '_' made '_', and "pack_" put before it
// unless it starts with a letter (C reserves names that start with '_'):
// "art/title-1" gives title_1, "2nd.screen" pack_2nd_screen, an empty name
// pack. The maps of several pictures add '_' and NAME made the same way;
// macros are the same in capitals. Example: -o gfx/level for hall.png and
// cave.png gives level_tiles, level_palettes, level_hall_map, level_cave_map
// and LEVEL_TILE_COUNT, LEVEL_HALL_MAP_SIZE.
#pragma once

#include "pack/pack_limits.h"
#include "pack/pack_memory.h"
#include "pack/pack_options.h"

struct pack_names {
    char prefix[PACK_NAME_BYTES];
    char graphics[PACK_NAME_BYTES]; // .gfx (binary)
    char palettes[PACK_NAME_BYTES]; // .pal (binary)
    char source[PACK_NAME_BYTES];   // .c or .s
    char header[PACK_NAME_BYTES];   // .h
    char maps[PACK_MOST_PICTURES][PACK_NAME_BYTES];
    char identifier[PACK_IDENTIFIER_BYTES];
    char macro[PACK_IDENTIFIER_BYTES];
    char map_identifiers[PACK_MOST_PICTURES][PACK_IDENTIFIER_BYTES];
    char map_macros[PACK_MOST_PICTURES][PACK_IDENTIFIER_BYTES];
};

// Builds every name; false after the refusal's line: a name too long, two
// pictures of one NAME, two maps of one identifier, an output that is an input.
bool build_pack_names(const pack_options* options, const pack_memory* memory, pack_names* names);
