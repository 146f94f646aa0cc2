// The console texts. The header messages name no file: there is only the one
// input, named on the command line.
#include "cli/messages.h"

#include "cli/detail_line.h"
#include "formats/png_codec.h"
#include "limits/limits.h"

#include <cstdio>

// TILVEX_VERSION: the project's version, set by the build.
const char* const BANNER_LINE = "tilvex v" TILVEX_VERSION " - 16-colour BMP to WonderSwan tiles";
// Built by joining adjacent string literals, so TILVEX_VERSION has to be a quoted string; a bare
// number would not compile here.
const char* const VERSION_LINE = "tilvex v" TILVEX_VERSION;
const char* const LICENCE_LINE = "Free software under the MIT licence, copyright the tilvex authors";
// These lines carry no newline, unlike the *_FORMAT texts below, so whatever prints them has to
// end each line. The array size is repeated in the header's declaration and must change in both
// places.
const char* const USAGE_LINES[4] = {
    "Usage: tilvex bmpfile <-map|-4col>",
    " <none> : Generate 16 colors chunky gfx data (for wonderswan color)",
    "  -map  : Generate an optimized Map by removing same tiles (h/vflip supported)",
    "  -4col : Generate 4 colors planar gfx data (for wonderswan mono)",
};

// Used as a printf format with the file name as its argument. Keep exactly one %s in this and the
// other file name formats, because the arguments are passed elsewhere and a mismatch is undefined
// behaviour.
const char* const CANT_OPEN_FORMAT = "Can't open '%s'\n";
const char* const CANT_CREATE_FORMAT = "can't create '%s'\n";
const char* const CANT_WRITE_FORMAT = "can't write '%s'\n";
const char* const CANT_READ_FORMAT = "can't read '%s'\n";
// The limit is pasted in as text from its macro at compile time, so the message follows the limit
// when that changes and the format still takes only the path.
const char* const PATH_TOO_LONG_FORMAT =
    "Path too long (" TILVEX_LIMIT_TEXT(TILVEX_OUTPUT_NAME_MOST_CHARACTERS) " characters at most): '%s'\n";
const char* const OVERWRITES_INPUT_FORMAT = "can't create '%s': it is the input bitmap\n";
const char* const TOO_MANY_TILES_FORMAT =
    "Too many unique tiles for a map (" TILVEX_LIMIT_TEXT(TILVEX_COLOR_CONSOLE_TILES) " at most) in '%s'\n";

// Takes two unsigned values, width then height; the second newline leaves a blank line after the
// sizes.
const char* const SIZE_LINES_FORMAT = "Xsize: %u\nYsize: %u\n\n";
const char* const PALETTE_PROGRESS_LINE = "Converting bmp palette...";
const char* const COLOR_PROGRESS_LINE = "Creating tiles from BMP data... Wonderswan Color Mode !";
const char* const MONO_PROGRESS_LINE = "Creating tiles from BMP data... Wonderswan Mono mode !";
const char* const MAP_SUMMARY_FORMAT = "Map created: %d tiles (%d bytes) removed\n";
const char* const DONE_LINE = "done...";

// The switch has no default: a status without a text of its own leaves it and gets the general
// line at the end, so the result is never null. The texts are literals, which the caller must not
// free.
const char* bmp_status_message(bmp_status status)
{
    switch (status) {
    case bmp_ok:
        return "";
    case bmp_too_short:
        return "BMP file is too short to hold its header !";
    case bmp_bad_depth:
        return "BMP must be in 16 colors !";
    case bmp_bad_size:
        return "BMP X and Y size must be a multiple of 8 !";
    case bmp_compressed:
        return "BMP must not be compressed !";
    case bmp_top_down:
        return "BMP rows must be stored bottom-up, not top-down !";
    case bmp_too_large:
        return "BMP X and Y size must be between 0 and " TILVEX_LIMIT_TEXT(TILVEX_BMP_LARGEST_SIDE) " !";
    case bmp_bad_header_size:
        return "BMP information header must be at least 40 bytes !";
    case bmp_truncated:
        return "BMP pixel data is truncated !";
    case bmp_file_too_large:
        return "BMP file must be smaller than 2 GiB !";
    // Has no wording of its own and shares the general line after the switch.
    case bmp_unreadable:
        break;
    }
    return "BMP header is not supported !";
}

const char* const SEE_PREPARING = "see \"Preparing pictures\" in man tilvex or in README.md (packaged: "
                                  "/usr/share/doc/tilvex/README.md)";
const char* const READ_AS_IT_IS = "tilvex-pack reads it as it is";

// Picks one of four fixed clauses from two questions: are both sides whole tiles, and are the
// colours known to fit? Callers that could not count the colours pass false, which gives the more
// careful wording. The clause has no capital or full stop because it is set inside longer
// sentences.
const char* pack_reading(int64_t width, int64_t height, bool colours_fit)
{
    // A top-down height of -16 counts as 16 here. The width is not turned round, so a negative one
    // fails the test below.
    const int64_t high = height < 0 ? -height : height;
    // 65528 is 8 x 8191, the last multiple of 8 that fits in 16 bits. A side of 65536 divides by 8
    // but is still refused by the upper bound, and a side of zero by the lower one.
    const bool whole_tiles = width > 0 && high > 0 && width % 8 == 0 && high % 8 == 0 && width <= 65528 &&
                             high <= 65528;
    if (whole_tiles) {
        return colours_fit ? READ_AS_IT_IS
                           : "tilvex-pack reads it as it is if no 8 x 8 tile has more than 15 colours besides colour "
                             "zero";
    }
    return colours_fit ? "tilvex-pack reads it once each side is a multiple of 8"
                       : "tilvex-pack reads it once each side is a multiple of 8 and no 8 x 8 tile has more than 15 "
                         "colours besides colour zero";
}

void crop_or_pad_text(int64_t width, int64_t height, char* text, size_t size)
{
    // Integer division drops the remainder, so cropping rounds down, while adding 7 first makes
    // padding round up: 30 gives 24 and 32. A side that is already a multiple stays put: 16 gives
    // 16 both ways. This holds for sides of zero or more; callers with a signed height pass its
    // magnitude.
    const long long crop_width = width / 8 * 8;
    const long long crop_height = height / 8 * 8;
    const long long pad_width = (width + 7) / 8 * 8;
    const long long pad_height = (height + 7) / 8 * 8;
    // A side under 8 would be cropped to nothing, so only padding is offered: 5 x 20 gives "pad to
    // 8 x 24".
    if (crop_width == 0 || crop_height == 0) {
        std::snprintf(text, size, "pad to %lld x %lld", pad_width, pad_height);
    } else {
        std::snprintf(text, size, "crop to %lld x %lld or pad to %lld x %lld", crop_width, crop_height, pad_width,
                      pad_height);
    }
}

namespace {

// The kind of a PNG that is not indexed-colour, as its header gives it.
const char* png_kind(const png_reader* reader)
{
    // Only depth 16 is named in the text; smaller depths share the plain wording.
    const bool wide = reader->bit_depth == 16;
    switch (reader->color_type) {
    case 0:
        return wide ? "16-bit greyscale" : "greyscale";
    case 2:
        return wide ? "16-bit truecolour" : "truecolour";
    case 4:
        return wide ? "16-bit greyscale with alpha" : "greyscale with alpha";
    case 6:
        return wide ? "16-bit truecolour with alpha" : "truecolour with alpha";
    // Colour type 3 is indexed colour itself, so it needs a wording that does not contradict the
    // "must be indexed-colour" message it is set into.
    case 3:
        return "16-bit indexed-colour";
    }
    return "of an unknown colour type";
}

// Shared by the status that reports this fault directly and by explain_high_index, which can find
// the same fault behind an index that is too high.
void beyond_palette(const png_reader* reader, const char* path)
{
    detail_line("'%s': a pixel uses colour index %u, but the palette has %d entries: the PNG is invalid; save it "
                "again from its source",
                path, reader->fault_index, static_cast<int>(reader->palette_entries));
}

// The colours the pixels actually use, counted again over the whole image:
// a palette of 256 entries may hold a picture of 16 colours or fewer (ffmpeg's
// pal8), or 16 and a transparent entry (GIMP).
void explain_high_index(const png_reader* reader, const char* path)
{
    const index_census* census = &reader->census;
    const unsigned used = census_distinct(census);
    // Tested first, since an index without an entry has no colour to give advice about. Entries
    // count from 0, so with 20 entries index 20 is already outside. The cast keeps the comparison
    // signed.
    if (static_cast<int64_t>(reader->fault_index) >= reader->palette_entries) {
        beyond_palette(reader, path);
    } else if (reader->fault_transparent) {
        // Stays empty when the census was not taken, so the sentence simply leaves the count out.
        // The transparent index is one of those used, hence the minus one: 17 used gives "beside
        // 16 other colours".
        char others[64] = "";
        if (census->counted) {
            std::snprintf(others, sizeof others, " beside %u other colour%s", used - 1, used == 2 ? "" : "s");
        }
        // The fit is claimed only from a finished count, and the transparent entry takes one of
        // the 16 places.
        detail_line("'%s': colour index %u is the palette's transparent entry (alpha 0 in tRNS), used by pixels%s; "
                    "tilvex has no transparency: %s (transparent pixels become colour zero), or give those pixels one "
                    "of the other colours (%s)",
                    path, reader->fault_index, others,
                    pack_reading(reader->width, reader->height, census->counted && used <= 16), SEE_PREPARING);
    } else if (!census->counted) {
        // This must come before the tests on the number used, which says nothing about the picture
        // unless the census was counted.
        detail_line("'%s': a pixel uses colour %u of a %d-colour palette; reduce the picture to 16 colours, "
                    "keeping their order (%s)",
                    path, reader->fault_index, static_cast<int>(reader->palette_entries), SEE_PREPARING);
    } else if (used <= 16) {
        // Few colours at high indices: a picture using only indices 3 and 200 uses 2 colours, and
        // renumbering is enough, with no colour lost.
        detail_line("'%s': its pixels use %u colour%s, with indices up to %u of a %d-colour palette; its colours "
                    "fit: %s, or renumber the palette so that they are indices 0 to 15, in the order you want (%s)",
                    path, used, used == 1 ? "" : "s", census_highest(census), static_cast<int>(reader->palette_entries),
                    pack_reading(reader->width, reader->height, true), SEE_PREPARING);
    } else {
        detail_line("'%s': its pixels use %u colours of a %d-colour palette; %s, or reduce the picture to 16 "
                    "colours, keeping their order (%s)",
                    path, used, static_cast<int>(reader->palette_entries),
                    pack_reading(reader->width, reader->height, false), SEE_PREPARING);
    }
}

} // namespace

// Each case writes its line and returns; statuses that break out get the general "damaged" line.
// snprintf cuts a text that exceeds `size` and still ends it with a zero.
void png_refusal_line(const png_reader* reader, char* line, size_t size)
{
    switch (reader->status) {
    case png_not_indexed:
        std::snprintf(line, size, "PNG must be indexed-colour, not %s !", png_kind(reader));
        return;
    case png_bad_size:
        std::snprintf(line, size, "PNG X and Y size must be a multiple of 8 !");
        return;
    case png_too_large:
        std::snprintf(line, size, "PNG X and Y size must be %u at most !", static_cast<unsigned>(PNG_LARGEST_SIDE));
        return;
    case png_interlaced_too_large:
        std::snprintf(line, size, "Interlaced PNG must have %lld pixels at most !",
                      static_cast<long long>(PNG_INTERLACED_MOST_PIXELS));
        return;
    case png_no_palette:
        std::snprintf(line, size, "PNG has no palette (PLTE chunk) !");
        return;
    case png_no_memory:
        std::snprintf(line, size, "Interlaced PNG needs more memory than the system gives !");
        return;
    case png_index_too_high:
        std::snprintf(line, size, "PNG pixel at x %u, y %u has colour index %u: 16 colours at most !", reader->fault_x,
                      reader->fault_y, reader->fault_index);
        return;
    case png_index_beyond_palette:
        std::snprintf(line, size, "PNG pixel at x %u, y %u has colour index %u, beyond its %d-colour palette !",
                      reader->fault_x, reader->fault_y, reader->fault_index, static_cast<int>(reader->palette_entries));
        return;
    case png_crc_mismatch:
        std::snprintf(line, size, "PNG file is damaged: a chunk's CRC does not match !");
        return;
    case png_truncated:
        std::snprintf(line, size, "PNG file is truncated !");
        return;
    case png_no_iend:
        std::snprintf(line, size, "PNG file is damaged: it has no IEND chunk !");
        return;
    case png_zlib_error:
        std::snprintf(line, size, "PNG file is damaged: its image data does not decompress !");
        return;
    case png_data_ends_early:
        std::snprintf(line, size, "PNG file is damaged: its image data ends early !");
        return;
    case png_chunk_order:
        std::snprintf(line, size, "PNG file is damaged: its chunks are out of order !");
        return;
    case png_ok:
    case png_unreadable:
    case png_damaged:
        break;
    }
    std::snprintf(line, size, "PNG file is damaged !");
}

// Uses the same status as png_refusal_line, but groups it differently: several kinds of damage
// share the closing lines, and some statuses print nothing.
void png_refusal_detail(const png_reader* reader, const char* path)
{
    switch (reader->status) {
    case png_not_indexed:
        // The colours were not counted for this kind of PNG, so pack_reading gets false and states
        // its condition on colours.
        detail_line("'%s': a %s PNG; %s, or save it as indexed colour with 16 colours at most (%s)", path,
                    png_kind(reader), pack_reading(reader->width, reader->height, false), SEE_PREPARING);
        return;
    case png_index_too_high:
        explain_high_index(reader, path);
        return;
    case png_index_beyond_palette:
        beyond_palette(reader, path);
        return;
    case png_bad_size: {
        // Large enough for the longer wording with four sides of ten digits each, about 65
        // characters.
        char advice[128];
        crop_or_pad_text(reader->width, reader->height, advice, sizeof advice);
        detail_line("'%s': %u x %u pixels, not multiples of 8: %s", path, reader->width, reader->height, advice);
        return;
    }
    case png_too_large:
        detail_line("'%s': %u x %u pixels; make each side a multiple of 8, %u at most (%s)", path, reader->width,
                    reader->height, static_cast<unsigned>(PNG_LARGEST_SIDE), SEE_PREPARING);
        return;
    case png_interlaced_too_large:
        detail_line("'%s': an interlaced %u x %u PNG is held whole to be converted; save it without "
                    "interlacing (%s)",
                    path, reader->width, reader->height, SEE_PREPARING);
        return;
    case png_no_memory:
        // The size is worked out in bits and divided by 8 last, as 4 / 8 alone would be 0: 1000 x
        // 1000 at 4 bits gives 500,000 bytes. Casting the width first carries the whole product in
        // 64 bits.
        detail_line("'%s': an interlaced %u x %u PNG is held whole to be converted (%lld bytes); save it without "
                    "interlacing (%s)",
                    path, reader->width, reader->height,
                    static_cast<long long>(reader->width) * reader->height * reader->bit_depth / 8, SEE_PREPARING);
        return;
    case png_no_palette:
        detail_line("'%s': an indexed PNG without its palette; save it again as indexed colour (%s)", path,
                    SEE_PREPARING);
        return;
    case png_truncated:
    case png_no_iend:
        detail_line("'%s': the file ends before the PNG does; copy or save it again from its source", path);
        return;
    // No detail is added for these two; returning here keeps them from the damage advice below.
    case png_ok:
    case png_unreadable:
        return;
    default:
        break;
    }
    // Reached by the damage statuses without a case above. A non-zero library error is quoted in
    // words; with zero there is nothing to quote, so the general advice is printed.
    if (reader->spng_error != 0) {
        detail_line("'%s': libspng: %s; save the picture again from its source", path,
                    png_code_words(reader->spng_error));
    } else {
        detail_line("'%s': the file is cut short or damaged; save the picture again from its source", path);
    }
}
