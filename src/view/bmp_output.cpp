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

void write_bmp_headers(write_stream* output, uint16_t width, uint16_t height, const rgb_color* colors)
{
    uint32_t pixel_bytes = static_cast<uint32_t>(width / 2) * height;
    unsigned char headers[BMP_PIXEL_OFFSET] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    put_u32(headers + 2, static_cast<uint32_t>(BMP_PIXEL_OFFSET) + pixel_bytes);
    put_u32(headers + 10, BMP_PIXEL_OFFSET);
    unsigned char* info = headers + BMP_FILE_HEADER_BYTES;
    put_u32(info + 0, BMP_MIN_INFO_HEADER_BYTES);
    put_u32(info + 4, width);
    put_u32(info + 8, height);
    put_u16(info + 12, 1); // planes
    put_u16(info + 14, 4); // bits per pixel
    put_u32(info + 16, 0); // no compression
    put_u32(info + 20, pixel_bytes);
    put_u32(info + 24, PIXELS_PER_METRE);
    put_u32(info + 28, PIXELS_PER_METRE);
    put_u32(info + 32, PALETTE_ENTRIES); // colours used
    put_u32(info + 36, 0);               // all colours important
    unsigned char* entries = headers + BMP_PALETTE_OFFSET;
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        entries[4 * n + 0] = colors[n].blue;
        entries[4 * n + 1] = colors[n].green;
        entries[4 * n + 2] = colors[n].red;
    }
    stream_write(output, headers, BMP_PIXEL_OFFSET);
}

bool bmp_put_row(void* stream, const unsigned char* row, int32_t bytes)
{
    stream_write(static_cast<write_stream*>(stream), row, bytes);
    return true;
}
