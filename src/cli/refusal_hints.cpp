// The refusal hints. Each names the file as typed, says what was found, then
// what to do; the format is always this file's own, the path only an argument.
#include "cli/refusal_hints.h"

#include "cli/detail_line.h"
#include "cli/messages.h"

namespace {

// What to save instead (SEE_PREPARING says where the recipes are).
const char* const SAVE_AS = "save it as a 16-colour (4-bit) BMP or an indexed PNG";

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
    detail_line("'%s': an OS/2 bitmap (12-byte header); %s with a Windows header of 40 bytes or more, %s", path,
                SAVE_AS, SEE_PREPARING);
}

void explain_depth(const char* path, const input_facts* facts)
{
    if (facts->header_size == 12) {
        explain_os2(path);
        return;
    }
    unsigned bits = facts->bits_per_pixel;
    if (bits == 8) {
        unsigned used = facts->colors_used == 0 || facts->colors_used > 256 ? 256u : facts->colors_used;
        if (used <= 16) {
            detail_line("'%s': 8 bits per pixel, %u colours used; %s: its colours fit, %s", path, used, SAVE_AS,
                        SEE_PREPARING);
        } else {
            detail_line("'%s': 8 bits per pixel, %u colours used; reduce it to 16 colours and %s, %s", path, used,
                        SAVE_AS, SEE_PREPARING);
        }
        return;
    }
    const char* kind = bits == 1 ? " (2 colours)" : bits == 2 ? " (4 colours)" : bits >= 16 ? " (true colour)" : "";
    detail_line("'%s': %u bit%s per pixel%s; %s, %s", path, bits, bits == 1 ? "" : "s", kind, SAVE_AS, SEE_PREPARING);
}

void explain_size(const char* path, const input_facts* facts)
{
    // Only reached with both sides between 0 and 65,535 as the test reads them.
    unsigned width = static_cast<unsigned>(facts->width) & 0xFFFFu;
    unsigned height = static_cast<unsigned>(facts->height) & 0xFFFFu;
    unsigned crop_width = width & ~7u;
    unsigned crop_height = height & ~7u;
    unsigned pad_width = (width + 7u) & ~7u;
    unsigned pad_height = (height + 7u) & ~7u;
    if (crop_width == 0 || crop_height == 0) {
        detail_line("'%s': %u x %u pixels, not multiples of 8: pad to %u x %u", path, width, height, pad_width,
                    pad_height);
        return;
    }
    detail_line("'%s': %u x %u pixels, not multiples of 8: crop to %u x %u or pad to %u x %u", path, width, height,
                crop_width, crop_height, pad_width, pad_height);
}

} // namespace

void note_refusal(read_window* input, bmp_status status, refusal_hint* hint)
{
    hint->status = status;
    sniff_input(input, &hint->facts);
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
        explain_depth(path, facts);
        break;
    case bmp_bad_size:
        explain_size(path, facts);
        break;
    case bmp_compressed:
        detail_line("'%s': %s compression (type %u); save it again uncompressed (GIMP: untick \"Run-Length "
                    "Encoded\"; ImageMagick: -compress none)",
                    path, compression_name(facts->compression), static_cast<unsigned>(facts->compression));
        break;
    case bmp_top_down:
        detail_line("'%s': rows stored top-down (height %d); save it again with rows bottom-up, the usual BMP order",
                    path, static_cast<int>(facts->height));
        break;
    case bmp_bad_header_size:
        if (facts->header_size == 12) {
            explain_os2(path);
            break;
        }
        detail_line("'%s': a %u-byte information header; %s with a Windows header of 40 bytes or more, %s", path,
                    static_cast<unsigned>(facts->header_size), SAVE_AS, SEE_PREPARING);
        break;
    default:
        break;
    }
}
