// The texts. Error lines start with the program's name, name the file they are
// about as typed, and say what is wrong with it in the user's terms.
#include "view/view_messages.h"

#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "platform/console.h"
#include "platform/error_console.h"
#include "platform/open_reason.h"
#include "view/view_palette.h"

#include <cstdarg>
#include <cstdio>

// TILVEX_VERSION: the project's version, set by the build.

namespace {

// Each %s is the --mode word of the line's next mode (modes/tile_modes.h).
const mode_text USAGE_LINES[] = {
    {"Usage: tilvex-view GFXFILE --width TILES -o OUTFILE [options]"},
    {"Renders the files tilvex writes back into a 16-colour bitmap or PNG."},
    {""},
    {"  --width TILES   tiles per row of the picture"},
    {"  -o OUTFILE      the picture to write: a 4-bit BMP, or an indexed PNG"},
    {"                  (4 bits per pixel) when OUTFILE ends in .png, any case"},
    {"  --pal PALFILE   colours from a 32-byte palette file (default: a grey ramp)"},
    {"  --map MAPFILE   place and mirror the tiles as the map says"},
    {"  --mono          GFXFILE holds 16-byte mono tiles (-4col): four grey shades"},
    {"  --scale N       show every pixel as N x N pixels"},
    {""},
    {"The console's own formats, as tilvex-pack writes them; the picture is then"},
    {"8 bits a pixel, colour i of the palette file's palette s at index 16 s + i:"},
    {"  --native        map entries are screen entries: tile, palette, bank, flips"},
    {"  --mode MODE     %s (default), %s or %s tiles; implies --native",
     {tile_mode_wsc_packed, tile_mode_wsc, tile_mode_ws}},
    {"  --bpp 2         with --mode %s: 2 bits a pixel, 16-byte tiles", {tile_mode_wsc}},
    {"  --tile-base T   tile 0 of GFXFILE is the console's tile T (default 0)"},
    {"  --palette-base P"},
    {"                  palette 0 of PALFILE is the console's palette P (default 0)"},
    {"  PALFILE then holds 1 to 16 palettes of 32 bytes, or of 2 bytes in %s mode.", {tile_mode_ws}},
    {"  --shade FILE    with --mode %s: the shade table (tilvex-pack's PREFIX.shade;", {tile_mode_ws}},
    {"                  default libws's 0,2,4,6,9,11,13,15)"},
    {"  --sprites PREFIX"},
    {"                  draw every frame of PREFIX.spr from PREFIX.gfx and PREFIX.pal"},
    {"                  (palettes from 8) into a PNG contact sheet, the pivot marked"},
    {""},
    {"  -h, --help      show this text"},
    {"  --version       show the version"},
    {""},
    {"Exit status: 0 when the picture is written, 1 on any error."},
};

} // namespace

// Each line goes through a stack buffer of MODE_TEXT_MOST_BYTES, so a longer line in USAGE_LINES
// has to fit that size once its mode words are in place. The mode words come from the mode table,
// and a renamed mode changes the help with it. The flush comes once, after the last line.
void print_usage()
{
    for (const mode_text& line : USAGE_LINES) {
        char text[MODE_TEXT_MOST_BYTES];
        spell_mode_words(line, text);
        console_line(text);
    }
    console_flush();
}

void print_version()
{
    // The version is joined to the name by literal concatenation, so the build must define
    // TILVEX_VERSION as a quoted string; a bare number would not compile.
    console_line("tilvex-view " TILVEX_VERSION);
    console_flush();
}

void report_option_fault(const option_result* fault)
{
    switch (fault->fault) {
    case option_ok:
        break;
    case option_unknown:
        error_line("tilvex-view: unknown option '%s' (see --help)", fault->argument);
        break;
    case option_missing_value:
        error_line("tilvex-view: %s needs a value", fault->argument);
        break;
    case option_repeated:
        error_line("tilvex-view: %s is given twice", fault->argument);
        break;
    // `range` is the list of accepted words as one string, MODE_WORD_CHOICES or MODE_BPP_CHOICES,
    // and is filled in for this fault alone.
    case option_bad_choice:
        error_line("tilvex-view: %s takes %s, not '%s'", fault->argument, fault->range, fault->value);
        break;
    // `most` is set for this fault only: the highest tile for --tile-base, the highest palette for
    // --palette-base. The cast makes the argument an int, as %d requires, whatever type int32_t is
    // on the platform.
    case option_bad_base:
        error_line("tilvex-view: %s takes a whole number from 0 to %d, not '%s'", fault->argument,
                   static_cast<int>(fault->most), fault->value);
        break;
    // `argument` is the first console option on the command line: for "--mono --bpp 2 --mode wsc"
    // the line names --bpp.
    case option_mono_with_native:
        error_line("tilvex-view: --mono does not go with %s: for the console's mono tiles use --mode %s",
                   fault->argument, mode_facts(tile_mode_ws).word);
        break;
    case option_bpp_needs_wsc:
        error_line("tilvex-view: --bpp goes with --mode %s only", mode_facts(tile_mode_wsc).word);
        break;
    // `argument` is either the path of a graphics file or the word of an option such as --map; the
    // quotes suit both.
    case option_sprites_with_file:
        error_line("tilvex-view: --sprites PREFIX reads PREFIX.spr, .gfx and .pal: '%s' does not go with it",
                   fault->argument);
        break;
    // The ws mode is named outright. The number has already passed the limit of
    // COLOR_CONSOLE_TILES - 1, so the text holds as long as ws is the only mode with fewer console
    // tiles than that.
    case option_tile_base_past_mode:
        error_line("tilvex-view: --tile-base %s is past the %d tiles of --mode %s", fault->value,
                   static_cast<int>(mode_facts(tile_mode_ws).console_tiles), mode_facts(tile_mode_ws).word);
        break;
    case option_bad_number:
        error_line("tilvex-view: %s takes a whole number from 1 to %d, not '%s'", fault->argument,
                   static_cast<int>(OPTION_NUMBER_MAX), fault->value);
        break;
    // Here both fields are paths, in the order typed: `argument` is the file accepted first,
    // `value` the one refused.
    case option_second_file:
        error_line("tilvex-view: one graphics file at a time, not both '%s' and '%s'", fault->argument, fault->value);
        break;
    case option_no_graphics_file:
        error_line("tilvex-view: no graphics file given (see --help)");
        break;
    case option_no_width:
        error_line("tilvex-view: --width is missing: how many tiles make a row");
        break;
    case option_no_output:
        error_line("tilvex-view: -o is missing: the bitmap to write");
        break;
    case option_palette_with_mono:
        error_line("tilvex-view: --pal does not go with --mono: mono tiles have four fixed grey shades");
        break;
    case option_shade_needs_ws:
        error_line("tilvex-view: --shade goes with --mode %s only: the shade table is the mono console's",
                   mode_facts(tile_mode_ws).word);
        break;
    }
}

// With the system's reason, asked after the open failed, as tilvex gives it.
void report_cant_open(const char* path)
{
    const char* reason = open_failure_reason(path);
    // An empty reason means that none is known; the line then ends after the path instead of with
    // a dangling colon.
    if (reason[0] == '\0') {
        error_line("tilvex-view: can't open '%s'", path);
    } else {
        error_line("tilvex-view: can't open '%s': %s", path, reason);
    }
}

// Words a fault from opening or checking the inputs. The numbers in `fault` change meaning with
// its kind (see input_fault), and the limits and second file names come from `options`, so it must
// be the same record that the check ran with.
void report_input_fault(const input_check* fault, const view_options* options)
{
    // int64_t is long on some platforms and long long on others; widening it once lets each text
    // use %lld.
    long long size = static_cast<long long>(fault->size);
    switch (fault->fault) {
    case input_ok:
        break;
    case input_cant_open:
        report_cant_open(fault->path);
        break;
    case input_partial_tile:
        // The tile size in the text follows the kind of file: the mode's own in the console's
        // formats, else mono or colour. A 100-byte file of 32-byte colour tiles is 3 tiles and 4
        // bytes over, and lands here.
        if (options->native) {
            error_line("tilvex-view: '%s' is %lld bytes, not a whole number of %d-byte %s tiles", fault->path, size,
                       static_cast<int>(native_tile_bytes(options->mode)), mode_facts(options->mode).words);
        } else {
            error_line("tilvex-view: '%s' is %lld bytes, not a whole number of %d-byte %s tiles", fault->path, size,
                       options->mono ? MONO_TILE_BYTES : COLOR_TILE_BYTES, options->mono ? "mono" : "colour");
        }
        break;
    case input_bad_palette_size:
        // Outside the console's formats just one 32-byte palette fits. A file of 64 bytes could be
        // two packed palettes and gets the hint about --native; one of 48 bytes is no multiple of
        // 32 and gets the plain text.
        if (!options->native) {
            // tilvex-pack's palette files hold 1 to 16 palettes.
            const bool packed = size > 32 && size % 32 == 0 && size <= 32 * CONSOLE_PALETTES;
            error_line("tilvex-view: '%s' is %lld bytes, but a palette file is 32%s", fault->path, size,
                       packed ? "; if it is tilvex-pack's, add --native" : "");
        } else if (options->mode == tile_mode_ws) {
            // The upper count shrinks as the base rises, since palettes are numbered on from it:
            // of 16 console palettes, --palette-base 12 leaves 1 to 4, a file of 2 to 8 bytes.
            error_line("tilvex-view: '%s' is %lld bytes, but a %s palette file is 2 bytes a palette, 1 to %d from "
                       "--palette-base %d",
                       fault->path, size, mode_facts(tile_mode_ws).word,
                       static_cast<int>(CONSOLE_PALETTES - options->palette_base),
                       static_cast<int>(options->palette_base));
        } else {
            error_line("tilvex-view: '%s' is %lld bytes, but a palette file is 1 to 16 palettes of 32 bytes",
                       fault->path, size);
        }
        break;
    case input_bad_shade_size:
        error_line("tilvex-view: '%s' is %lld bytes, but a shade table is %d", fault->path, size,
                   static_cast<int>(WS_SHADE_FILE_BYTES));
        break;
    // The size is a whole number of palettes, but they would run past the console's last one. With
    // --palette-base 8 and 16 console palettes there is room for 8, so a file of 10 is refused.
    case input_palettes_past_base:
        error_line("tilvex-view: '%s' holds %lld palettes, but from --palette-base %d the console has %d", fault->path,
                   static_cast<long long>(fault->count), static_cast<int>(options->palette_base),
                   static_cast<int>(CONSOLE_PALETTES - options->palette_base));
        break;
    case input_partial_entry:
        error_line("tilvex-view: '%s' is %lld bytes, not a whole number of 2-byte map entries", fault->path, size);
        break;
    // For example, 100 entries at --width 32 are 3 rows and 4 entries over.
    case input_partial_row:
        error_line("tilvex-view: '%s' has %lld entries, which do not make whole rows of %d (--width)", fault->path,
                   static_cast<long long>(fault->count), static_cast<int>(options->tiles_per_row));
        break;
    case input_tile_beyond:
        // Read as tilvex's entry, a screen entry for tile 5 in palette 1 names tile 5 + 512 = 517.
        // An index from 512 up can therefore mean a map of the other kind, though a tilvex map may
        // hold one too, hence the "if" in the text. --tile-base implies --native, so this branch
        // has no base to mention.
        if (!options->native && fault->tile >= 512) {
            // A screen entry's palette and bank bits read as tilvex's tile bits.
            error_line("tilvex-view: entry %lld of '%s' names tile %lld, but '%s' holds %lld %s; if the map is "
                       "tilvex-pack's, add --native",
                       static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                       options->graphics_path, size, size == 1 ? "tile" : "tiles");
        } else if (options->tile_base == 0) {
            error_line("tilvex-view: entry %lld of '%s' names tile %lld, but '%s' holds %lld %s",
                       static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                       options->graphics_path, size, size == 1 ? "tile" : "tiles");
        } else {
            // The base is given so that the range can be worked out: 64 tiles from tile 128 are
            // the console's tiles 128 to 191. Here `size` is a count of tiles, not of bytes, and
            // picks the singular for exactly 1.
            error_line("tilvex-view: entry %lld of '%s' names tile %lld, but '%s' holds %lld %s from tile %d "
                       "(--tile-base)",
                       static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                       options->graphics_path, size, size == 1 ? "tile" : "tiles",
                       static_cast<int>(options->tile_base));
        }
        break;
    case input_tile_past_mode:
        error_line("tilvex-view: entry %lld of '%s' names tile %lld, past the %d tiles of --mode %s",
                   static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                   static_cast<int>(mode_facts(tile_mode_ws).console_tiles), mode_facts(tile_mode_ws).word);
        break;
    // Tile 0 of the graphics file stands at the base, so a lower number has no tile in the file:
    // with --tile-base 128, an entry naming tile 100 ends here.
    case input_tile_below_base:
        error_line("tilvex-view: entry %lld of '%s' names tile %lld, below --tile-base %d",
                   static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                   static_cast<int>(options->tile_base));
        break;
    // The `tile` field carries a palette number in this fault and the next.
    case input_palette_below_base:
        error_line("tilvex-view: entry %lld of '%s' names palette %lld, below --palette-base %d",
                   static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                   static_cast<int>(options->palette_base));
        break;
    // fault->path is the map; the palette file's name comes from `options`, so this fault may be
    // raised only when --pal was given. `size` is the number of palettes in that file.
    case input_palette_beyond:
        if (options->palette_base == 0) {
            error_line("tilvex-view: entry %lld of '%s' names palette %lld, but '%s' holds %lld %s",
                       static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                       options->palette_path, size, size == 1 ? "palette" : "palettes");
        } else {
            error_line("tilvex-view: entry %lld of '%s' names palette %lld, but '%s' holds %lld %s from palette %d "
                       "(--palette-base)",
                       static_cast<long long>(fault->count), fault->path, static_cast<long long>(fault->tile),
                       options->palette_path, size, size == 1 ? "palette" : "palettes",
                       static_cast<int>(options->palette_base));
        }
        break;
    // The file did open, so the system's reason for a failed open is not asked for.
    case input_cant_read:
        report_cant_read(fault->path);
        break;
    }
}

// The sides come as int64_t, so a picture far past the limit is still printed with its real size.
void report_too_large(int64_t width, int64_t height)
{
    error_line("tilvex-view: the picture would be %lld x %lld pixels; a bitmap side is 65535 at most",
               static_cast<long long>(width), static_cast<long long>(height));
}

// At one byte a pixel both sides can be within their limit and the file still too big: 65,528 x
// 32,776 pixels take 2,147,745,728 bytes, just over INT32_MAX. At 4 bits the same picture takes
// half of that.
void report_bitmap_too_large(int64_t width, int64_t height)
{
    error_line("tilvex-view: the picture would be %lld x %lld pixels: as an 8-bit bitmap more than 2 GiB; "
               "write a PNG",
               static_cast<long long>(width), static_cast<long long>(height));
}

// The height is 0 whenever this is called, so it stands in the text and only the width is passed.
void report_without_rows(int64_t width, bool png)
{
    error_line("tilvex-view: the picture would be %lld x 0 pixels; a %s needs at least one row",
               static_cast<long long>(width), png ? "PNG" : "bitmap");
}

// `input_role` ends the sentence after "it is the", so it must be a noun without an article.
void report_output_is_input(const char* output_path, const char* input_role)
{
    error_line("tilvex-view: can't create '%s': it is the %s", output_path, input_role);
}

void report_cant_create(const char* output_path)
{
    error_line("tilvex-view: can't create '%s'", output_path);
}

void report_cant_write(const char* output_path)
{
    error_line("tilvex-view: can't write '%s'", output_path);
}

// The picture itself is complete here. `warning` follows "but", so it has to be a clause that ends
// the sentence.
void report_left_copy(const char* output_path, const char* warning)
{
    error_line("tilvex-view: '%s' is in place, but %s", output_path, warning);
}

void report_cant_read(const char* input_path)
{
    error_line("tilvex-view: can't read '%s'", input_path);
}

void report_sprite_fault(const char* format, ...)
{
    // The message is formatted here first and handed on as a %s argument, so a percent sign in a
    // file name is printed and not read as a format. vsnprintf cuts the text at 599 characters and
    // still ends it with a null, so a very long path shortens the line instead of overrunning the
    // buffer.
    char text[600];
    va_list arguments;
    // The argument list must be closed by va_end in the same function that started it, after its
    // one use by vsnprintf.
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    error_line("tilvex-view: %s", text);
}
