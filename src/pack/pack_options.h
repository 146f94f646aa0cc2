// The command line of tilvex-pack: pictures and options in any order; "--"
// ends the options.
#pragma once

#include "compress/compress.h"
#include "encode/native_tiles.h"
#include "pack/pack_limits.h"

#include <cstdint>

enum pack_format { format_binary, format_c, format_asm };
enum mono_group { group_automatic, group_opaque, group_transparent };
enum pack_dither { pack_dither_none, pack_dither_ordered, pack_dither_floyd };

struct pack_options {
    const char* pictures[PACK_MOST_PICTURES];
    int32_t picture_count;
    const char* prefix;       // -o; nullptr: the first picture's path without its extension
    const char* tiles_path;   // --tiles
    const char* palette_path; // --in-palette
    const char* depfile_path; // --depfile
    tile_mode mode;
    int32_t tile_base;     // --tile-base
    int32_t palette_base;  // --palette-base
    int32_t most_palettes; // --palettes; 0: all from the base on
    int32_t effort;        // --effort, 1 to PACK_MOST_EFFORT
    int32_t split_width;   // --split, tiles; 0: no split
    int32_t split_height;
    bool has_colour_zero; // --color-zero
    uint16_t colour_zero; // its 12-bit colour
    bool no_flip;
    bool no_dedup;
    mono_group group; // --opaque / --transparent (ws only)
    pack_format format;
    const char* symbol; // --symbol: the C names' start; nullptr: made of -o's file name
    bool target_host;   // --target host: plain arrays for the host, not the console's ROM
    char bank;          // --bank: 0 (none), '0', '1' or 'L'
    // Sprites (--sprites WxH): frames of W x H pixels cut from each sheet.
    int32_t sprite_width;    // 0: pictures are backgrounds (unless --frames)
    const char* frames_path; // --frames: Aseprite's sheet data gives the frames instead
    int32_t sprite_height;
    int32_t pivot_x; // --pivot X,Y
    int32_t pivot_y;
    bool sprite_front;    // --front
    bool sprite_mirrored; // --mirrored
    // Colour reduction (--reduce): pictures that do not fit the palettes
    // reduced to them.
    bool reduce;
    pack_dither dither;                 // --dither
    int32_t dither_weight;              // --dither-weight, percent
    bool keep_indices;                  // --keep-indices: one indexed picture keeps its own index order
    bool has_shades;                    // --shades: the game's own shade table (ws)
    uint8_t shades[PACK_SHADE_ENTRIES]; // its LCD levels, entry 0 first
    bool nearest_shade;                 // --nearest-shade: a level --shades lacks takes the table's nearest
    bool compressed;                    // --compress: tile and map outputs as streams of this format
    compress_format compression;
    bool raw_maps; // --raw-maps: with --compress, the maps stay raw
    bool help;
    bool version;
};

enum pack_option_fault {
    pack_option_ok,
    pack_option_unknown,       // argument: the option
    pack_option_missing_value, // argument: the option
    pack_option_repeated,      // argument: the option
    pack_option_bad_value,     // argument: the option, value: what followed it, range: what it takes
    pack_option_no_picture,
    pack_option_too_many_pictures,
    pack_option_bpp_needs_wsc,  // --bpp 2 without --mode wsc
    pack_option_group_needs_ws, // --opaque or --transparent outside ws; argument: which
    pack_option_opaque_and_transparent,
    pack_option_palettes_past_base,   // --palettes N with N > 16 - P
    pack_option_tile_base_past_limit, // --tile-base at or past the mode's tiles
    pack_option_in_palette_with_palettes,
    pack_option_needs_source,             // --symbol, --target or --bank with --format binary; argument: which
    pack_option_bank_needs_wonderful,     // --bank with --target host
    pack_option_bad_symbol,               // argument: the symbol, value: its first byte that cannot stand there
    pack_option_needs_sprites,            // argument: an option of sprites without --sprites
    pack_option_not_with_sprites,         // argument: an option of backgrounds with --sprites
    pack_option_sprite_palette_base,      // --palette-base outside 8-15 with --sprites
    pack_option_frames_and_sprites,       // --frames with --sprites
    pack_option_frames_one_sheet,         // --frames with more than one sheet
    pack_option_needs_reduce,             // argument: --dither or --dither-weight without --reduce
    pack_option_reduce_with_in_palette,   // --reduce with --in-palette
    pack_option_shades_need_ws,           // --shades outside ws
    pack_option_nearest_needs_shades,     // --nearest-shade without --shades
    pack_option_raw_maps_needs_compress,  // --raw-maps without --compress
    pack_option_keep_indices_one_picture, // --keep-indices with several pictures
    pack_option_keep_indices_with,        // argument: an option that chooses colours or palettes itself
};

struct pack_option_result {
    pack_option_fault fault;
    const char* argument;
    const char* value;
    char range[80]; // pack_option_bad_value: what the option takes, made from pack_limits.h
};

// Whether the run packs sprites (--sprites or --frames).
inline bool packs_sprites(const pack_options* options)
{
    return options->sprite_width > 0 || options->frames_path != nullptr;
}

// Reads argv[1] to argv[argc - 1] into `options`; the first fault found.
pack_option_result read_pack_options(int argc, char** argv, pack_options* options);

// Tiles of `mode` (modes/tile_modes.h): 1,024, or 512 on the mono console.
int32_t mode_tile_limit(tile_mode mode);

// The mode as typed (modes/tile_modes.h): "wsc_packed", "wsc", "wsc --bpp 2" or "ws".
const char* mode_name(tile_mode mode);
