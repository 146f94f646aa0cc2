// The one memory record of a tilvex-pack run: every table the steps fill,
// owned by the driver (allocated once, zeroed) and passed down. Sizes are
// bounded by what the console holds; each picture's map goes to a scratch
// file as it is made, a row at a time.
#pragma once

#include "encode/native_tiles.h"
#include "pack/pack_limits.h"
#include "palettes/palette_plan.h"
#include "palettes/plan_workspace.h"
#include "palettes/swap_order.h"
#include "picture/picture.h"
#include "picture/picture_reader.h"
#include "reduce/reduce.h"
#include "reduce/reduce_workspace.h"
#include "platform/output_file.h"
#include "platform/scratch_file.h"
#include "platform/signal_cleanup.h"
#include "tilemap/tile_store.h"

#include <cstdint>

constexpr int32_t TILE_PIXELS = 64;
constexpr uint16_t POSITION_HFLIP = 0x4000; // the position shows its colour tile mirrored left-right
constexpr uint16_t POSITION_VFLIP = 0x8000; // ... top-bottom
constexpr uint16_t POSITION_TILE_MASK = 0x3FFF;
static_assert(PACK_MOST_COLOUR_TILES <= POSITION_TILE_MASK + 1, "a position's colour tile fits 14 bits");

// A colour tile: 64 pixel values (picture.h), rows from the top. While a
// single indexed picture is read, the values are its palette indices.
struct colour_tile {
    uint16_t pixels[TILE_PIXELS];
};

// A tile of 4-bit indices as tilvex packs them (two a byte, the left pixel
// in the high nibble, 4 bytes a row, rows from the top), held as 4 words:
// what a single indexed picture of 1, 2 or 4 bits a pixel is read as.
constexpr int32_t PACKED_TILE_WORDS = 4;
struct packed_tile {
    uint64_t words[PACKED_TILE_WORDS]; // the 32 bytes in memory order
};

// One picture of the pack. Its positions, in the maps' scratch file from
// position `first_position` on, hold for each tile position in raster order
// its colour tile (bits 0-13) and how the position shows it
// (POSITION_HFLIP, POSITION_VFLIP); once the tiles are stored, the
// position's screen entry. 16-bit words in the processor's order.
struct pack_picture {
    const char* path;
    char name[PACK_NAME_BYTES]; // the file name without its directory and extension
    int32_t tiles_wide;
    int32_t tiles_high;
    int64_t first_position; // the pictures' positions so far: where its own start
    scratch_file* maps;     // the file they are in (pack_input::maps)
};

// The read step's output (pack_read.h), besides the colour tiles: the
// pictures, their positions in the maps' scratch file, and how the colour
// tiles' values are to be read.
struct pack_input {
    pack_picture pictures[PACK_MOST_PICTURES];
    int32_t picture_count;
    scratch_file maps;         // every picture's positions, one after the other
    bool values_are_indices;   // the colour tiles hold a single indexed picture's indices
    picture_facts first_facts; // the first picture's facts (its palette, for the indexed case)
    bool compatible;           // a single indexed picture of indices 0-15 keeps its palette and indices
};

// Positions read or written at once: a row of the widest picture, and the
// store pass's stretch.
constexpr int32_t PACK_ROW_POSITIONS = PACK_LARGEST_SIDE / 8;
constexpr int32_t PACK_CHUNK_POSITIONS = 64 * 1024;

// Where a colour tile was first seen: what a refusal names.
struct tile_place {
    int16_t picture;
    int32_t x; // pixels
    int32_t y;
};

// A power of two; chains of 2 images on average at the most: a table small
// enough to stay in the processor's cache, as a lookup a tile position asks.
constexpr int32_t COLOUR_HASH_SLOTS = 2 * PACK_MOST_COLOUR_TILES;

// The distinct colour tiles, each with its three mirror images (left-right,
// top-bottom, both), all hashed: image 4 n + way of tile n, way 0 the tile
// itself. Only the pages of tiles that exist are ever touched. A picture
// read as packed 4-bit indices hashes and keeps its images in `packed`
// instead (the tiles unpacked once it is read; `mirrored` unused).
struct colour_tiles {
    colour_tile tiles[PACK_MOST_COLOUR_TILES];
    colour_tile mirrored[PACK_MOST_COLOUR_TILES][3];
    packed_tile packed[PACK_MOST_COLOUR_TILES][4];
    int32_t count;
    int64_t uses[PACK_MOST_COLOUR_TILES]; // positions that show it
    tile_place first[PACK_MOST_COLOUR_TILES];
    int32_t hash_head[COLOUR_HASH_SLOTS]; // first image of each hash chain, -1 for none
    int32_t hash_next[4 * PACK_MOST_COLOUR_TILES];
};

// Any other indexed picture is read as its indices too: each tile of
// indices (packed two a byte when the picture has at most 4 bits a pixel,
// else a byte a pixel) looked up here first, by a hash, for the position
// value the same tile of the same picture gave before; only a tile not
// found is made colours and placed among the colour tiles. One slot a hash
// (a later tile takes the slot over): a lookup that misses costs a
// placement, never a wrong value. Emptied for each picture.
constexpr int32_t INDEX_CACHE_SLOTS = 16 * 1024;
constexpr int32_t INDEX_TILE_MOST_BYTES = TILE_PIXELS;
struct index_cache {
    unsigned char keys[INDEX_CACHE_SLOTS][INDEX_TILE_MOST_BYTES];
    int32_t values[INDEX_CACHE_SLOTS]; // the position value, -1 for an empty slot
};

// The index-tile step's output (pack_index_tiles.h): each colour tile as a
// packed 4-bit index tile in its palette.
struct index_tiles {
    unsigned char packed[PACK_MOST_COLOUR_TILES][COLOR_TILE_BYTES];
};

// The tiles step's own lookups (pack_tiles.h): the stored tile and flips
// each colour tile gives, shown each of its four ways (unchanged, H, V, HV),
// -1 until looked up, and the screen entry each gives once looked up.
struct tile_entries {
    int32_t entry[PACK_MOST_COLOUR_TILES][4];
    uint16_t screen[PACK_MOST_COLOUR_TILES][4];
};

// The tiles step's output (pack_tiles.h): the tile store, the --tiles
// file's tiles first, its counts, and its own lookups.
struct stored_tiles {
    tile_store store;
    int32_t count;  // tiles in the store: the --tiles file's, then the new ones
    int32_t given;  // tiles from the --tiles file
    int64_t reused; // positions shown by a tile stored for an earlier position or given
    tile_entries entries;
};

// The palette step's output (pack_palettes.h): the palettes written to the
// .pal, words of 12-bit colours (colour modes) or shade indices (mono), entry
// 0 first, and each colour tile's palette.
struct pack_palettes {
    int32_t count;                 // palettes the pack uses
    int32_t lower_bound;           // no plan has fewer
    int32_t number[PACK_PALETTES]; // the console palette of each (P upward; mono: its group's)
    uint16_t entries[PACK_PALETTES][16];
    bool mono;
    uint8_t shade_levels[PACK_SHADE_ENTRIES];     // mono: the LCD level of each shade-table entry
    int16_t tile_palette[PACK_MOST_COLOUR_TILES]; // each colour tile's, counted from 0: the pack's first
};

// The palette step's own working memory (pack_palettes.h): the planner's
// request, plan and workspace, and the colour tiles as shapes for the
// colours' order. No other step reads it.
struct palette_step_memory {
    plan_request request;
    palette_plan plan;
    plan_workspace workspace;
    swap_tile swap_tiles[SWAP_MOST_TILES];
    swap_workspace swap_work;
};

constexpr int32_t SET_HASH_SLOTS = 2 * PACK_MOST_SETS;

// The colour-set step's output (pack_colour_sets.h): the distinct colour
// sets, each colour tile's set, and in ws the shade table it makes of the
// grey levels used (the palette step copies it into `pack_palettes`) with
// each level's entry.
struct colour_set_table {
    colour_set sets[PACK_MOST_SETS];
    int32_t count;
    int16_t tile_set[PACK_MOST_COLOUR_TILES]; // each colour tile's set in `sets`
    int32_t hash[SET_HASH_SLOTS];             // the sets by their colours, -1 for an empty slot
    uint8_t shade_levels[PACK_SHADE_ENTRIES];
    int32_t shade_of[PACK_MONO_LEVELS]; // ws: each LCD level's shade-table entry, -1 if unused
};

// The colour-zero step's output (pack_colour_zero.h).
struct colour_zero_choice {
    uint16_t colour;       // a 12-bit colour, or PICTURE_TRANSPARENT: only transparent pixels
    const char* reason;    // how it was chosen, for the note on standard error
    bool mono_transparent; // ws: the tiles go to the transparent palettes
    bool mono_group_given; // ws: --opaque or --transparent chose the group
    bool mono_zero_kept;   // ws: entry 0 of each palette is colour zero's (transparent palettes, or
                           // --color-zero with opaque ones, where it shows colour zero's shade)
};

// --in-palette: palettes fixed by hand, 16 entries each, entry 0 first.
struct given_palettes {
    int32_t count;
    uint16_t words[PACK_PALETTES][16];
    bool are_shades; // ws: words are shade-table entries (a .pal file), not colours (a picture's)
};

// --reduce: the pictures' distinct truecolour tiles (each position's tile
// while they are read, in the picture's map), the reduction's result and
// its memory. Untouched (no page of it used) when nothing is reduced.
constexpr int32_t REDUCE_TILE_HASH_SLOTS = 2 * REDUCE_MOST_CLASSES;
struct pack_reduction {
    bool done;     // the pictures were reduced
    int32_t count; // distinct truecolour tiles
    reduce_tile tiles[REDUCE_MOST_CLASSES];
    int32_t uses[REDUCE_MOST_CLASSES]; // positions that show each
    int32_t hash_head[REDUCE_TILE_HASH_SLOTS];
    int32_t hash_next[REDUCE_MOST_CLASSES];
    uint8_t palette_of[REDUCE_MOST_CLASSES];
    uint8_t indices[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];
    colour_tile reduced[REDUCE_MOST_CLASSES]; // each tile as its reduced colours
    reduce_result result;
    reduce_workspace space;
    given_palettes palettes; // colour modes: the reduction's palettes, which the tiles are assigned to
};

// Every output of a run, each with its own buffer.
constexpr int32_t PACK_MOST_OUTPUTS = PACK_MOST_PICTURES + PACK_FIXED_OUTPUTS;
constexpr int32_t PACK_OUTPUT_BUFFER_BYTES = 16 * 1024;

// The output step's record (pack_outputs.h): every output of a run, each
// with its own buffer, and the clean-up signals held from the commit until
// the summary is out.
struct pack_output_set {
    write_stream streams[PACK_MOST_OUTPUTS];
    const char* paths[PACK_MOST_OUTPUTS]; // each output's name as given
    int32_t count;
    held_signals held;
    alignas(64) unsigned char buffers[PACK_MOST_OUTPUTS][PACK_OUTPUT_BUFFER_BYTES];
};

// --compress: each tile and map output's stream, made before any output is
// created (pack_compress.h). Output 0 is the tiles, output 1 + n picture n's
// map; no stream (nullptr) without --compress.
struct pack_compressed {
    void* allocation; // the streams, the raw bytes and the compressor's workspace (malloc)
    const unsigned char* streams[PACK_MOST_PICTURES + 1];
    int64_t sizes[PACK_MOST_PICTURES + 1];
    int64_t raw_sizes[PACK_MOST_PICTURES + 1];
};

struct pack_memory {
    picture_reader reader;
    pack_input input;
    uint16_t position_chunk[PACK_CHUNK_POSITIONS];
    colour_tiles colours;
    index_cache index_tiles_seen;
    colour_zero_choice zero;
    given_palettes given;
    colour_set_table colour_sets;
    palette_step_memory palette_work;
    pack_palettes palettes;
    index_tiles indexed;
    stored_tiles stored;
    pack_output_set outputs;
    pack_reduction reduction;
    pack_compressed compressed;
};
