// Bitmap headers, little-endian field by field.
#include "view/bmp_output.h"

namespace {

constexpr uint32_t PIXELS_PER_METRE = 2835; // 72 dots per inch, what painting programs assume

} // namespace

void write_bmp_headers(write_stream* output, uint16_t width, uint16_t height, int32_t bits, const rgb_color* colors)
{
    const int32_t pixel_offset = bmp_pixel_offset(bits);
    const int32_t entry_count = bmp_colors(bits);
    // Bytes a row first, then the rows: 8 x 8 at 4 bits is 8 * 4 / 8 = 4 bytes a row, 32 in all.
    // The product is 32 bits wide and not checked here; run_view holds the file to
    // BMP_LARGEST_FILE before it calls.
    uint32_t pixel_bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) / 8 * height;
    // Sized for the larger palette, 8 bits, and zeroed, so that the reserved header fields and the
    // fourth byte of each palette entry need no store of their own.
    unsigned char headers[bmp_pixel_offset(8)] = {};
    headers[0] = static_cast<unsigned char>(BMP_SIGNATURE[0]);
    headers[1] = static_cast<unsigned char>(BMP_SIGNATURE[1]);
    put_bmp_u32(headers, BMP_FILE_SIZE_AT, static_cast<uint32_t>(pixel_offset) + pixel_bytes);
    put_bmp_u32(headers, BMP_PIXEL_OFFSET_AT, static_cast<uint32_t>(pixel_offset));
    put_bmp_u32(headers, BMP_INFO_SIZE_AT, BMP_INFO_HEADER);
    put_bmp_u32(headers, BMP_WIDTH_AT, width);
    put_bmp_u32(headers, BMP_HEIGHT_AT, height);
    put_bmp_u16(headers, BMP_PLANES_AT, 1);
    put_bmp_u16(headers, BMP_BITS_AT, static_cast<uint32_t>(bits));
    put_bmp_u32(headers, BMP_COMPRESSION_AT, BMP_BI_RGB);
    put_bmp_u32(headers, BMP_IMAGE_SIZE_AT, pixel_bytes);
    put_bmp_u32(headers, BMP_X_RESOLUTION_AT, PIXELS_PER_METRE);
    put_bmp_u32(headers, BMP_Y_RESOLUTION_AT, PIXELS_PER_METRE);
    put_bmp_u32(headers, BMP_COLOURS_USED_AT, static_cast<uint32_t>(entry_count));
    put_bmp_u32(headers, BMP_COLOURS_IMPORTANT_AT, 0); // all colours important
    unsigned char* entries = headers + BMP_INFO_PALETTE_AT;
    for (int n = 0; n < entry_count; ++n) {
        entries[4 * n + 0] = colors[n].blue;
        entries[4 * n + 1] = colors[n].green;
        entries[4 * n + 2] = colors[n].red;
    }
    // Sends the used part alone: 118 of the 1078 bytes at 4 bits.
    stream_write(output, headers, pixel_offset);
}

bool bmp_put_row(void* stream, const unsigned char* row, int32_t bytes)
{
    stream_write(static_cast<write_stream*>(stream), row, bytes);
    // Reports success whatever the write did, so rendering goes on to the last row; the stream
    // keeps the failure until it is finished.
    return true;
}
