// The pack's outputs, written whole or not at all (platform/output_file).
//
// PREFIX.gfx: the stored tiles in the mode's format (native_tiles.h), tile i
// of the file being tile T + i on the console (T: --tile-base); the --tiles
// file's tiles come first, unchanged.
//
// PREFIX.pal, colour modes: the palettes from P (--palette-base) on, 32
// bytes each: 16 little-endian words 0x0RGB, word 0 colour zero. Example:
// colour zero black and the colours 0xF00, 0x0F0 give 00 00 00 0F F0 00,
// then 26 zero bytes (also in --bpp 2, where entries 4-15 are unused).
//
// PREFIX.pal, ws: 2 bytes a palette, the little-endian value of each
// palette's port (0x20 + 2p), from the palette base to the last palette
// used (0x0000 for one the pack does not use): entry e of a
// palette in bits 4e to 4e + 2, a shade-table entry 0-7. PREFIX.shade: the
// shade table in the ports' order, the 4 bytes of ports 0x1C to 0x1F: entry
// 0's LCD level in the low nibble of the first byte, entry 1's in its high
// nibble, ... entry 7's in the high nibble of the fourth. Example: one
// opaque palette 0 of the shade entries 0, 1, 2, 3, over a table of the
// levels 0, 5, 10, 15 (the rest repeating 15): .pal 10 32, .shade 50 FA FF FF.
//
// PREFIX.map (PREFIX.NAME.map): a screen entry (screen_entry.h) per tile
// position, little-endian, rows from the top, as many entries a row as the
// picture has tiles a row. With --split WxH the map is cut into pieces of W
// x H tiles, written one after the other: rows of pieces from the top, left
// to right, each piece its entries row by row; pieces at the right and
// bottom edges are smaller when the picture is not a multiple (no padding).
// Example: a 3 x 2-tile picture split 2x2 gives the entries of positions
// (0,0) (1,0) (0,1) (1,1), then (2,0) (2,1).
//
// --format c: PREFIX.c holds these bytes as `const uint8_t` arrays, PREFIX.h
// their declarations and sizes; --format asm: PREFIX.s the same arrays for
// GNU as (.section .rodata, .global, .byte), with the same PREFIX.h.
// --depfile FILE: one make rule, the outputs before the colon and every
// input after it, and an empty rule for each input (a picture removed does
// not stop make); a space is written "\ ", '#' "\#" and '$' "$$".
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_names.h"
#include "pack/pack_options.h"
#include "source/source_writer.h"

// Creates and writes every output into `out`, the step's own record, each
// finished in its temporary file, from the records of `memory`, which it only
// reads; false after the refusal's line, every output given up and no file
// changed.
bool write_pack_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                        pack_output_set* out);

// The sprite run's outputs: PREFIX.gfx and PREFIX.pal as above, then each
// extra file's bytes as they are. False as write_pack_outputs.
bool write_sprite_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                          const char* const* extra_paths, const unsigned char* const* extra_bytes,
                          const int32_t* extra_sizes, int32_t extra_count, pack_output_set* out);

// The sprite run's --format c or asm outputs: PREFIX.c or PREFIX.s with
// `file`'s arrays, and PREFIX.h. False as write_pack_outputs.
bool write_sprite_source_outputs(const pack_names* names, const source_file* file, pack_output_set* out);

// Gives up every output written: no file changed.
void give_up_pack_outputs(pack_output_set* out);

// Puts every output written in place together; false after the refusal's
// line, no file changed. Either way the clean-up signals stay held in
// out->held until the caller has said how the run ended
// (release_cleanup_signals). A hidden copy of an earlier file that could not
// be removed gets a warning that names it.
bool commit_pack_outputs(pack_output_set* out);
