// Signature checks on the first bytes, then the header fields at the offsets
// every Windows bitmap header shares.
#include "bmp/bmp_sniff.h"

#include "formats/bmp_format.h"

#include <cstring>

namespace {

constexpr int SNIFF_BYTES = 64;

bool starts_with(const unsigned char* bytes, const char* signature, size_t count)
{
    return std::memcmp(bytes, signature, count) == 0;
}

// Printable ASCII, tabs and line ends, or bytes of UTF-8 sequences.
bool looks_like_text(const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        unsigned char c = bytes[i];
        bool printable = (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r';
        if (!printable) {
            return false;
        }
    }
    return true;
}

input_kind kind_of(const unsigned char* bytes, int count)
{
    if (count == 0) {
        return input_empty;
    }
    if (starts_bmp_signature(bytes, count)) {
        return input_bmp;
    }
    if (count >= 3 && starts_with(bytes, "\xFF\xD8\xFF", 3)) {
        return input_jpeg;
    }
    if (count >= 6 && (starts_with(bytes, "GIF87a", 6) || starts_with(bytes, "GIF89a", 6))) {
        return input_gif;
    }
    if (count >= 4 && (starts_with(bytes, "II*\0", 4) || starts_with(bytes, "MM\0*", 4))) {
        return input_tiff;
    }
    if (count >= 12 && starts_with(bytes, "RIFF", 4) && starts_with(bytes + 8, "WEBP", 4)) {
        return input_webp;
    }
    if (count >= 4 && starts_with(bytes, "qoif", 4)) {
        return input_qoi;
    }
    if (looks_like_text(bytes, count)) {
        return input_text;
    }
    return input_unknown;
}

} // namespace

void sniff_input(read_window* input, input_facts* facts)
{
    unsigned char bytes[SNIFF_BYTES] = {};
    int64_t length = window_length(input);
    int count = length < SNIFF_BYTES ? static_cast<int>(length) : SNIFF_BYTES;
    // Only the bytes the file has; the rest stay 0. A failed read leaves
    // nothing to explain but the refusal itself.
    if (count > 0 && !window_read_at(input, 0, bytes, count)) {
        count = 0;
    }
    facts->kind = kind_of(bytes, count);
    facts->length = length;
    facts->pixel_offset = bmp_u32_at(bytes, BMP_PIXEL_OFFSET_AT);
    facts->header_size = bmp_u32_at(bytes, BMP_INFO_SIZE_AT);
    facts->width = static_cast<int32_t>(bmp_u32_at(bytes, BMP_WIDTH_AT));
    facts->height = static_cast<int32_t>(bmp_u32_at(bytes, BMP_HEIGHT_AT));
    facts->bits_per_pixel = bytes[BMP_BITS_AT]; // the byte the depth test reads
    facts->compression = bmp_u32_at(bytes, BMP_COMPRESSION_AT);
    facts->colors_used = bmp_u32_at(bytes, BMP_COLOURS_USED_AT);
}
