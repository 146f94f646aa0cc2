// The refusal hints. Each names the file as typed, says what was found, then
// what to do; the format is always this file's own, the path only an argument.
#include "cli/refusal_hints.h"

#include "bmp/bmp_census.h"
#include "cli/detail_line.h"
#include "cli/messages.h"

namespace {

// What to save instead (SEE_PREPARING says where the recipes are), and the
// program that takes the file as it is (READ_AS_IT_IS).
const char* const SAVE_AS = "save it as a 16-colour (4-bit) BMP or an indexed PNG";
// An OS/2 or short header: the Windows header is the BMP's.
const char* const SAVE_AS_WINDOWS = "save it as a 16-colour (4-bit) BMP with a Windows header of 40 bytes or more, or "
                                    "as an indexed PNG";

// Files that are no bitmap at all, by their signature. A PNG never gets here:
// the PNG reader takes every file with its signature.
const char* other_kind_name(input_kind kind)
{
    switch (kind) {
    case input_jpeg:
        return "a JPEG image";
    case input_gif:
        return "a GIF image";
    case input_tiff:
        return "a TIFF image";
    case input_webp:
        return "a WebP image";
    case input_qoi:
        return "a QOI image";
    case input_text:
        return "a text file";
    default:
        return nullptr;
    }
}

const char* compression_name(uint32_t compression)
{
    switch (compression) {
    case 1:
        return "RLE8";
    case 2:
        return "RLE4";
    case 3:
        return "bit fields";
    case 4:
        return "JPEG";
    case 5:
        return "PNG";
    case 6:
        return "alpha bit fields";
    default:
        return "an unknown kind of";
    }
}

void explain_other_kind(const char* path, const input_facts* facts)
{
    const char* name = other_kind_name(facts->kind);
    if (facts->kind == input_empty) {
        detail_line("'%s': the file is empty; %s, %s", path, SAVE_AS, SEE_PREPARING);
    } else if (name != nullptr) {
        detail_line("'%s': %s, not a BMP; %s, %s", path, name, SAVE_AS, SEE_PREPARING);
    } else {
        detail_line("'%s': does not start with \"BM\", so it is not a BMP; %s, %s", path, SAVE_AS, SEE_PREPARING);
    }
}

// Recognised by its header size alone: in an OS/2 bitmap byte 28, where the
// depth test looks, is palette data, so any depth refusal may be one.
void explain_os2(const char* path)
{
    // Its sizes are 16-bit fields at 18 and 20, not where a Windows header
    // has them: no side is known here, nor its colours.
    detail_line("'%s': an OS/2 bitmap (12-byte header); %s, or %s, %s", path,
                "tilvex-pack reads it as it is if each side is a multiple of 8 and no 8 x 8 tile has more than 15 "
                "colours besides colour zero",
                SAVE_AS_WINDOWS, SEE_PREPARING);
}

// Only a 4-bit bitmap reaches the compression test: RLE4 is the one kind
// that tilvex-pack reads there (RLE8 is for 8 bits).
bool run_length(uint32_t compression)
{
    return compression == 2;
}

// The indices counted in the pixels, not the header's colours-used field,
// which Pillow and ffmpeg set to 256 for a picture of 4 colours.
void explain_8_bits(const char* path, const input_facts* facts, const index_census* census)
{
    if (!census->counted) {
        detail_line("'%s': 8 bits per pixel; %s, or %s, %s", path, pack_reading(facts->width, facts->height, false),
                    SAVE_AS, SEE_PREPARING);
        return;
    }
    unsigned used = census_distinct(census);
    unsigned highest = census_highest(census);
    const char* plural = used == 1 ? "" : "s";
    if (used > 16) {
        detail_line("'%s': 8 bits per pixel, %u colours used; %s, or reduce it to 16 colours and %s, %s", path, used,
                    pack_reading(facts->width, facts->height, false), SAVE_AS, SEE_PREPARING);
    } else if (highest >= 16) {
        detail_line("'%s': 8 bits per pixel, %u colour%s used, the highest index %u; its colours fit once renumbered "
                    "to indices 0 to 15: %s, or renumber its palette and %s, %s",
                    path, used, plural, highest, pack_reading(facts->width, facts->height, true), SAVE_AS,
                    SEE_PREPARING);
    } else {
        detail_line("'%s': 8 bits per pixel, %u colour%s used, every index below 16; its colours fit: %s, or %s, %s",
                    path, used, plural, pack_reading(facts->width, facts->height, true), SAVE_AS, SEE_PREPARING);
    }
}

void explain_depth(const char* path, const refusal_hint* hint)
{
    const input_facts* facts = &hint->facts;
    if (facts->header_size == 12) {
        explain_os2(path);
        return;
    }
    unsigned bits = facts->bits_per_pixel;
    if (bits == 8) {
        explain_8_bits(path, facts, &hint->census);
        return;
    }
    const char* kind = bits == 1 ? " (2 colours)" : bits == 2 ? " (4 colours)" : bits >= 16 ? " (true colour)" : "";
    // The depths Windows bitmaps have, which tilvex-pack reads; not 2 (Windows CE) or made-up ones.
    const bool pack_reads = bits == 1 || bits == 16 || bits == 24 || bits == 32;
    detail_line("'%s': %u bit%s per pixel%s; %s%s%s, %s", path, bits, bits == 1 ? "" : "s", kind,
                pack_reads ? pack_reading(facts->width, facts->height, bits == 1) : "", pack_reads ? ", or " : "",
                SAVE_AS, SEE_PREPARING);
}

// The size as stored: a negative height is a top-down bitmap, refused too.
void explain_size(const char* path, const input_facts* facts)
{
    int64_t width = facts->width;
    int64_t height = facts->height;
    if (width < -0xFFFF || width > 0xFFFF || height < -0xFFFF || height > 0xFFFF) {
        detail_line("'%s': %lld x %lld pixels; make each side a multiple of 8, 65528 at most", path,
                    static_cast<long long>(width), static_cast<long long>(height));
        return;
    }
    char advice[128];
    crop_or_pad_text(width < 0 ? -width : width, height < 0 ? -height : height, advice, sizeof advice);
    if (height < 0) {
        detail_line("'%s': %lld x %lld pixels, rows stored top-down and sides not multiples of 8: %s, and save it "
                    "with rows bottom-up",
                    path, static_cast<long long>(width), static_cast<long long>(height), advice);
        return;
    }
    detail_line("'%s': %lld x %lld pixels, not multiples of 8: %s", path, static_cast<long long>(width),
                static_cast<long long>(height), advice);
}

} // namespace

void note_refusal(read_window* input, bmp_status status, refusal_hint* hint)
{
    hint->status = status;
    sniff_input(input, &hint->facts);
    if (status == bmp_bad_depth) {
        count_bmp8_indices(input, &hint->facts, &hint->census);
    }
}

void print_refusal_hint(const char* path, const refusal_hint* hint)
{
    const input_facts* facts = &hint->facts;
    if (facts->kind != input_bmp) {
        explain_other_kind(path, facts);
        return;
    }
    switch (hint->status) {
    case bmp_bad_depth:
        explain_depth(path, hint);
        break;
    case bmp_bad_size:
        explain_size(path, facts);
        break;
    case bmp_compressed:
        detail_line("'%s': %s compression (type %u); %s%ssave it again uncompressed (GIMP: untick \"Run-Length "
                    "Encoded\"; ImageMagick: -compress none)",
                    path, compression_name(facts->compression), static_cast<unsigned>(facts->compression),
                    run_length(facts->compression) ? pack_reading(facts->width, facts->height, true) : "",
                    run_length(facts->compression) ? ", or " : "");
        break;
    case bmp_top_down:
        detail_line("'%s': rows stored top-down (height %d); %s, or save it again with rows bottom-up, the usual "
                    "BMP order",
                    path, static_cast<int>(facts->height), pack_reading(facts->width, facts->height, true));
        break;
    case bmp_bad_header_size:
        if (facts->header_size == 12) {
            explain_os2(path);
            break;
        }
        detail_line("'%s': a %u-byte information header; %s, %s", path, static_cast<unsigned>(facts->header_size),
                    SAVE_AS_WINDOWS, SEE_PREPARING);
        break;
    default:
        break;
    }
}
