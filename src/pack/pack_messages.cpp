// The texts. Refusals name the file, the tile position or the option they
// are about, as typed, and the limit they meet, from pack_limits.h.
#include "pack/pack_messages.h"

#include "picture/picture.h"
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

// TILVEX_VERSION: the project's version, set by the build.

namespace {

// Each %s is the --mode word of the line's next mode (modes/tile_modes.h).
const mode_text USAGE_LINES[] = {
    {"Usage: tilvex-pack [options] PICTURE..."},
    {"Packs pictures into WonderSwan tiles, palettes and maps of screen entries,"},
    {"their tiles stored once across all the pictures."},
    {""},
    {"  -o PREFIX            output names: PREFIX.gfx, PREFIX.pal and PREFIX.map, or"},
    {"                       PREFIX.NAME.map for several pictures (default: the first"},
    {"                       picture's path without its extension)"},
    {"  --mode MODE          %s (default), %s (4bpp planar), %s (mono 2bpp)",
     {tile_mode_wsc_packed, tile_mode_wsc, tile_mode_ws}},
    {"  --bpp 2              with --mode %s: colour 2bpp planar tiles, 4 colours", {tile_mode_wsc}},
    {"  --tile-base T        tile i of PREFIX.gfx is tile T + i on the console"},
    {"  --palette-base P     the first palette written is palette P"},
    {"  --palettes N         use at most N palettes (default: all from P to 15)"},
    {"  --effort E           1 to 10: the palette search's thoroughness (default 3)"},
    {"  --in-palette FILE    fixed palettes: a .pal file or an indexed PNG"},
    {"  --tiles FILE         start from these tiles (the mode's format): they keep"},
    {"                       their numbers from T on, new tiles follow them"},
    {"  --color-zero RRGGBB  the colour shown as colour 0 (transparent)"},
    {"  --opaque, --transparent"},
    {"                       %s: the opaque palettes (0-3, 8-11) or the transparent", {tile_mode_ws}},
    {"                       ones (4-7, 12-15)"},
    {"  --split N | WxH      cut each map into screens of N x N or W x H tiles"},
    {"  --no-flip            store mirror images as tiles of their own"},
    {"  --no-dedup           store every tile position's tile"},
    {"  --format F           binary (default), c (PREFIX.c, .h) or asm (PREFIX.s, .h)"},
    {"  --symbol NAME        C names NAME_tiles, NAME_palette, NAME_map (default:"},
    {"                       -o's file name made a C name)"},
    {"  --target T           wonderful (default: arrays in the console's ROM, for the"},
    {"                       Wonderful toolchain) or host (plain arrays)"},
    {"  --bank B             0, 1 or L: the arrays go to that ROM bank's sections"},
    {"  --reduce             reduce pictures that do not fit the palettes (any"},
    {"                       colours) to them, with the least visible error"},
    {"  --dither D           with --reduce: none (default), ordered or floyd"},
    {"  --dither-weight W    with --dither: its strength, 0 to 100 (default 50)"},
    {"  --shades L0,...,L7   %s: the game's own shade table, 8 LCD levels (0 brightest)", {tile_mode_ws}},
    {"  --nearest-shade      with --shades: a grey of a level the table lacks takes its"},
    {"                       nearest level (else it is refused)"},
    {"  --keep-indices       one indexed picture keeps its own indices (0-15, 2bpp and"},
    {"                       %s 0-3) and palette order", {tile_mode_ws}},
    {"  --depfile FILE       write a make rule listing every input"},
    {"  --compress F         tiles and maps compressed: zx0, zx0-classic, lzsa1, lzsa2"},
    {"                       or aplib (PREFIX.gfx.F, PREFIX.map.F; palettes stay raw)"},
    {"  --raw-maps           with --compress: the maps stay raw, for a game that reads"},
    {"                       them straight from ROM"},
    {"  --sprites WxH        sprite sheets: frames of W x H pixels, each covered by the"},
    {"                       fewest 8 x 8 sprites: PREFIX.gfx, PREFIX.pal (palettes"},
    {"                       from 8) and PREFIX.spr"},
    {"  --pivot X,Y          sprites: the frame's point the game places (default 0,0)"},
    {"  --front              sprites: in front of screen 2"},
    {"  --mirrored           sprites: also every frame mirrored left to right"},
    {"  --frames DATA.json   sprites: the frames, durations and tags of Aseprite's"},
    {"                       sheet data (one sheet); tags give PREFIX.anim"},
    {"  -h, --help           show this text"},
    {"  --version            show the version"},
    {""},
    {"Exit status: 0 when every output is written, 1 on any error (nothing written)."},
};

// hold_back_refusals: the one switch the messages keep between calls.
bool refusals_held = false;

// The one place that writes to standard error here, for refusals and notes alike. It uses up
// `arguments`, so a caller must not read them again, and it leaves va_end to that caller.
void vline(const char* format, va_list arguments)
{
    // Text still waiting from console_line goes out first, so that a message appears after the
    // output that came before it when both streams share a terminal.
    console_flush();
    std::fputs("tilvex-pack: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

// The mode words are filled in as each line is printed, so the help spells them as the mode table
// does and needs no edit when a word changes there.
void print_pack_usage()
{
    for (const mode_text& line : USAGE_LINES) {
        // One line's room, reused for each line; a usage line must fit MODE_TEXT_MOST_BYTES with
        // its mode words spelled out.
        char text[MODE_TEXT_MOST_BYTES];
        spell_mode_words(line, text);
        console_line(text);
    }
    console_flush();
}

void print_pack_version()
{
    // The two texts are joined by the compiler, so TILVEX_VERSION must be defined as a quoted
    // string, not as a bare number.
    console_line("tilvex-pack " TILVEX_VERSION);
    console_flush();
}

// Returns the failed status whether or not the line is printed, so a caller can refuse and leave
// in one statement: `return pack_refuse(...)`. Holding messages back silences a failure but never
// turns it into a success.
int pack_refuse(const char* format, ...)
{
    // Tested before va_start, so that this early return has no va_end to make.
    if (refusals_held) {
        return PACK_FAILED;
    }
    va_list arguments;
    va_start(arguments, format);
    vline(format, arguments);
    va_end(arguments);
    return PACK_FAILED;
}

// The same as pack_refuse for steps that answer with a bool: `return refused(...)` prints the line
// and gives false. The two cannot simply call each other, as a function cannot hand on its `...`;
// each opens its own list and passes it to vline.
bool refused(const char* format, ...)
{
    if (refusals_held) {
        return false;
    }
    va_list arguments;
    va_start(arguments, format);
    vline(format, arguments);
    va_end(arguments);
    return false;
}

// A plain switch, not a count: after two calls with true, a single call with false lets the
// messages out again. Lines met while it is on are dropped, not kept for later, so a caller that
// still wants to report a failure must switch it off and say so itself. Every return path of that
// caller has to switch it off, or the rest of the run fails without a word.
void hold_back_refusals(bool held)
{
    refusals_held = held;
}

// Notes share vline with the refusals, so they carry the same prefix and go to standard error, out
// of the way of anything read from standard output. They return nothing, as a note does not end
// the run, and are held back together with the refusals.
void pack_note(const char* format, ...)
{
    if (refusals_held) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vline(format, arguments);
    va_end(arguments);
}

// The text is returned by value inside a struct, so no static buffer is shared and two colours can
// be described in one message. A caller that passes `.text` of the result straight to a print call
// may do so, but must keep the struct itself to use the text after that statement.
colour_text describe_colour(uint16_t colour)
{
    colour_text result;
    // The mask leaves out the bits above the colour, and three digits are always printed: 0x00F
    // stays 0x00F, not 0xF.
    std::snprintf(result.text, sizeof result.text, "0x%03X", static_cast<unsigned>(colour & PICTURE_COLOR_MASK));
    return result;
}

// Turns the option reader's result into one line and the exit status: 0 for no fault, PACK_FAILED
// otherwise. `options` is read only by the messages that quote a number or the mode, so it must
// hold what was parsed up to the fault.
int report_pack_option_fault(const pack_option_result* fault, const pack_options* options)
{
    // Each case returns by itself and there is no default, so a compiler that checks switches over
    // an enum can point out a new fault that has no text yet.
    switch (fault->fault) {
    case pack_option_ok:
        return 0;
    case pack_option_unknown:
        return pack_refuse("unknown option '%s' (see --help)", fault->argument);
    case pack_option_missing_value:
        return pack_refuse("%s needs a value", fault->argument);
    case pack_option_repeated:
        return pack_refuse("%s is given twice", fault->argument);
    // The reader supplies the wording of the allowed range, so one text serves all options with a
    // value.
    case pack_option_bad_value:
        return pack_refuse("%s takes %s, not '%s'", fault->argument, fault->range, fault->value);
    case pack_option_no_picture:
        return pack_refuse("no picture given (see --help)");
    case pack_option_too_many_pictures:
        return pack_refuse("at most %d pictures a pack: '%s' is one more", static_cast<int>(PACK_MOST_PICTURES),
                           fault->argument);
    // The words come from mode_facts, so the message names the modes exactly as --mode takes them.
    case pack_option_bpp_needs_wsc:
        return pack_refuse("--bpp goes with --mode %s only: %s is 4bpp, %s is mono 2bpp",
                           mode_facts(tile_mode_wsc).word, mode_facts(tile_mode_wsc_packed).word,
                           mode_facts(tile_mode_ws).word);
    case pack_option_group_needs_ws:
        return pack_refuse("%s goes with --mode %s only: it chooses among the mono palettes", fault->argument,
                           mode_facts(tile_mode_ws).word);
    case pack_option_opaque_and_transparent:
        return pack_refuse("--opaque and --transparent do not go together");
    // The room left is the 16 palettes less the base: --palettes 6 from --palette-base 12 would
    // end at palette 17, past 15, and at most 4 fit.
    case pack_option_palettes_past_base:
        return pack_refuse("--palettes %d from --palette-base %d would pass palette %d: at most %d",
                           static_cast<int>(options->most_palettes), static_cast<int>(options->palette_base),
                           static_cast<int>(PACK_PALETTES - 1),
                           static_cast<int>(PACK_PALETTES - options->palette_base));
    // The limit is a count of tiles, so the last tile is one below it: a limit of 1024 names tile
    // 1023.
    case pack_option_tile_base_past_limit:
        return pack_refuse("--tile-base %d is past tile %d, the last of --mode %s",
                           static_cast<int>(options->tile_base), static_cast<int>(mode_tile_limit(options->mode) - 1),
                           mode_name(options->mode));
    case pack_option_in_palette_with_palettes:
        return pack_refuse("--palettes does not go with --in-palette: the file gives the palettes");
    // Several options can share a fault like this one; the argument says which of them was typed.
    case pack_option_needs_source:
        return pack_refuse("%s goes with --format c or asm", fault->argument);
    case pack_option_bank_needs_wonderful:
        return pack_refuse("--bank does not go with --target host: banks are the console's ROM");
    case pack_option_keep_indices_one_picture:
        return pack_refuse("--keep-indices takes one indexed picture: its indices are the tiles' own");
    case pack_option_keep_indices_with:
        return pack_refuse("--keep-indices does not go with %s: the picture's own palette gives the colours",
                           fault->argument);
    case pack_option_shades_need_ws:
        return pack_refuse("--shades goes with --mode %s only: the Color modes have no shade table",
                           mode_facts(tile_mode_ws).word);
    case pack_option_raw_maps_needs_compress:
        return pack_refuse("--raw-maps goes with --compress: without it every map is raw");
    case pack_option_nearest_needs_shades:
        return pack_refuse("--nearest-shade goes with --shades: it picks among the given table's levels");
    // One fault with two meanings, told apart by `value`: null means the name is too long,
    // otherwise it points at the first character refused, inside `argument` itself.
    case pack_option_bad_symbol:
        if (fault->value == nullptr) {
            return pack_refuse("--symbol '%s' is longer than %d bytes", fault->argument,
                               static_cast<int>(SYMBOL_MOST_GIVEN));
        }
        // The comparison is of pointers, not of texts: equal means the character is the name's
        // first. So '9lives' gives "starts with '9' (0x39)" and 'my-pack' gives "holds '-'
        // (0x2D)". A byte outside printable ASCII is shown as '?' so that it can't upset the
        // terminal, and its hex value still identifies it. The cast to unsigned char keeps a byte
        // such as 0xE9 from printing as 0xFFFFFFE9 where char is signed.
        return pack_refuse("--symbol '%s' is no C name: it %s '%c' (0x%02X); a name is ASCII letters, digits and "
                           "'_', not starting with a digit",
                           fault->argument, fault->value == fault->argument ? "starts with" : "holds",
                           *fault->value >= 0x20 && *fault->value < 0x7F ? *fault->value : '?',
                           static_cast<unsigned>(static_cast<unsigned char>(*fault->value)));
    case pack_option_needs_sprites:
        return pack_refuse("%s goes with --sprites only", fault->argument);
    case pack_option_not_with_sprites:
        return pack_refuse("%s does not go with --sprites", fault->argument);
    case pack_option_frames_and_sprites:
        return pack_refuse("--frames does not go with --sprites: the sheet data gives each frame");
    case pack_option_frames_one_sheet:
        return pack_refuse("--frames takes one sheet, the picture its data describes: %d are given",
                           static_cast<int>(options->picture_count));
    case pack_option_needs_reduce:
        return pack_refuse("%s goes with --reduce", fault->argument);
    case pack_option_reduce_with_in_palette:
        return pack_refuse("--reduce does not go with --in-palette: the file gives the palettes, and a picture "
                           "that does not fit them cannot be reduced to them");
    // The range is built from the two limits, 8 to 15, so a --palette-base of 3 is refused with
    // both ends named.
    case pack_option_sprite_palette_base:
        return pack_refuse("--palette-base %d is not a sprite palette: sprites show palettes %d to %d",
                           static_cast<int>(options->palette_base), static_cast<int>(SPRITE_PALETTE_BASE),
                           static_cast<int>(PACK_PALETTES - 1));
    }
    // Reached only by a fault value that has no case above: it still counts as a failure, though
    // no line is printed.
    return PACK_FAILED;
}
