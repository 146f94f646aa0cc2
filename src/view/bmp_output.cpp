// Bitmap headers, little-endian field by field.
#include "view/bmp_output.h"

namespace {

constexpr uint32_t PIXELS_PER_METRE = 2835; // 72 dots per inch, what painting programs assume

void put_u16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
    }
}

} // namespace

void write_bmp_headers(write_stream* output, uint16_t width, uint16_t height, int32_t bits, const rgb_color* colors)
{
    const int32_t pixel_offset = bmp_pixel_offset(bits);
    const int32_t entry_count = bmp_colors(bits);
    uint32_t pixel_bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) / 8 * height;
    unsigned char headers[bmp_pixel_offset(8)] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    put_u32(headers + 2, static_cast<uint32_t>(pixel_offset) + pixel_bytes);
    put_u32(headers + 10, static_cast<uint32_t>(pixel_offset));
    unsigned char* info = headers + BMP_FILE_HEADER_BYTES;
    put_u32(info + 0, BMP_MIN_INFO_HEADER_BYTES);
    put_u32(info + 4, width);
    put_u32(info + 8, height);
    put_u16(info + 12, 1); // planes
    put_u16(info + 14, static_cast<uint16_t>(bits));
    put_u32(info + 16, 0); // no compression
    put_u32(info + 20, pixel_bytes);
    put_u32(info + 24, PIXELS_PER_METRE);
    put_u32(info + 28, PIXELS_PER_METRE);
    put_u32(info + 32, static_cast<uint32_t>(entry_count)); // colours used
    put_u32(info + 36, 0);               // all colours important
    unsigned char* entries = headers + BMP_PALETTE_OFFSET;
    for (int n = 0; n < entry_count; ++n) {
        entries[4 * n + 0] = colors[n].blue;
        entries[4 * n + 1] = colors[n].green;
        entries[4 * n + 2] = colors[n].red;
    }
    stream_write(output, headers, pixel_offset);
}

bool bmp_put_row(void* stream, const unsigned char* row, int32_t bytes)
{
    stream_write(static_cast<write_stream*>(stream), row, bytes);
    return true;
}
