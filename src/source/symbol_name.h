// C names of generated data, made as the Wonderful toolchain's asset step
// (wf-process) makes them, so that a game's C finds the same names.
//
// A file name made a symbol: its directory left out (and, when asked, its
// last extension), every byte that is not an ASCII letter, digit or '_' made
// '_', and '_' put before it when it does not start with a letter or '_'
// (an empty name is "_"). "art/title-1.png" gives title_1, "2nd screen"
// _2nd_screen. A symbol's arrays and defines are SYMBOL_PART, PART itself
// made of a name the same way but with no '_' put before it: level_tiles,
// level_tiles_size, level_2nd_map.
#pragma once

#include <cstdint>

// Room for a symbol or a name made of one and a part: a file name is at
// most 255 bytes, a part of a file name too, and a few words.
constexpr int32_t SYMBOL_BYTES = 640;

// `path`'s file name made a symbol into `symbol` (SYMBOL_BYTES).
void symbol_from_file_name(const char* path, bool cut_extension, char* symbol);

// The first byte of `text` that cannot stand in a C identifier where it is
// (a digit first, or any byte but an ASCII letter, digit or '_'), or
// nullptr when `text` is one. An empty `text` is its own fault: `text`.
const char* symbol_fault(const char* text);

// `base` + '_' + `part` (part made a name part: see above) into `name`
// (SYMBOL_BYTES); false when it would not fit.
bool join_symbol(char* name, const char* base, const char* part);
