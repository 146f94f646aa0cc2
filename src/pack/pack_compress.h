// --compress FORMAT: the tile output and every map output compressed whole
// (compress/compress.h) before any output is created; the palettes, and the
// sprite and animation tables of --sprites, stay as they are. Binary files are named PREFIX.gfx.FORMAT and
// PREFIX.map.FORMAT (PREFIX.NAME.map.FORMAT); C and asm hold the streams in the arrays, with SYMBOL_tiles_raw_size and
// SYMBOL_map_raw_size beside the arrays' sizes.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_names.h"
#include "pack/pack_options.h"

// Every stream into `compressed`, the step's own record, from the stored
// tiles and maps of `memory`, which it only reads; false after the refusal's
// line: an output over the format's largest input (a raw LZSA block, the
// console's 64 KiB segment), or one the format cannot hold.
bool compress_pack_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                           pack_compressed* compressed);

// Each compressed output's raw and compressed size, a line each.
void print_compressed_summary(const pack_options* options, const pack_memory* memory, const pack_names* names);

// Frees the streams (any time; again is harmless).
void release_pack_compressed(pack_compressed* compressed);
