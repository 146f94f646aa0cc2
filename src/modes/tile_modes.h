// The console's tile modes, one row each: the name as typed and as printed,
// bits a pixel, tile bytes, the tiles the console addresses, what a palette
// holds and the colour-zero rule. Every program reads a mode's facts here.
#pragma once

#include "limits/limits.h"

#include <cstdint>

enum tile_mode { tile_mode_wsc_packed, tile_mode_wsc, tile_mode_wsc_2bpp, tile_mode_ws };

// Which palettes keep colour zero apart (shown as transparent, never a colour
// of the tiles).
enum colour_zero_rule {
    colour_zero_every_palette,  // the Color modes: colour zero of every palette
    colour_zero_upper_palettes, // ws: palettes 4-7 and 12-15; the others show index 0 as a fourth shade
};

struct tile_mode_facts {
    const char* word;        // the value of --mode
    int32_t bits_per_pixel;  // 2 in the 2bpp modes, given to --mode wsc as --bpp 2
    const char* typed;       // the mode as a command line gives it: "wsc --bpp 2"
    const char* identifier;  // in the C and assembler outputs: "wsc_2bpp"
    const char* words;       // in tilvex-view's lines: "wsc 2bpp"
    int32_t tile_bytes;      // one tile: 32 or 16
    int32_t console_tiles;   // tiles the console addresses: 1,024, or 512 on the mono console
    int32_t palette_colours; // indices a tile reaches, colour zero included: 16 or 4
    colour_zero_rule colour_zero;
};

// The facts of `mode`.
const tile_mode_facts& mode_facts(tile_mode mode);

// What --mode and --bpp take, as their refusals say it.
extern const char* const MODE_WORD_CHOICES; // "wsc_packed, wsc or ws"
extern const char* const MODE_BPP_CHOICES;  // "2 or 4"

// A line of text that names modes: each "%s" in `text` stands for the
// --mode word of the next of `modes`, so that a help text names a mode as the
// table spells it.
constexpr int32_t MODE_TEXT_MOST_MODES = 3;
constexpr int32_t MODE_TEXT_MOST_BYTES = 256; // the line spelt out, its terminating zero included
struct mode_text {
    const char* text;
    tile_mode modes[MODE_TEXT_MOST_MODES] = {};
};

// `line` spelt out into `out`, cut at MODE_TEXT_MOST_BYTES - 1 bytes.
void spell_mode_words(const mode_text& line, char (&out)[MODE_TEXT_MOST_BYTES]);

// True when `text` is a value --mode takes; --bpp likewise.
bool is_mode_word(const char* text);
bool is_mode_bpp(const char* text);

// The mode of --mode `word` and --bpp `bpp` (either nullptr when not given),
// both already taken by is_mode_word and is_mode_bpp; false when --bpp comes
// without the one mode that takes it.
bool mode_from_words(const char* word, const char* bpp, tile_mode* mode);

// Whether console palette `palette` keeps colour zero apart in `mode`.
bool palette_keeps_colour_zero(tile_mode mode, int32_t palette);

// The colours a palette of `mode` holds besides a colour zero kept apart; in
// ws, of a palette that keeps it (`transparent`) or of one that does not.
int32_t mode_palette_capacity(tile_mode mode, bool transparent);
