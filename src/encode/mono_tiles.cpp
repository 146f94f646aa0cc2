// Mono tiles: each bitmap byte gives two bits to each plane, looked up in a
// table built at compile time.
#include "encode/mono_tiles.h"

#include "bmp/pixel_rows.h"

namespace {

// For a bitmap byte (left pixel in the high nibble): its two plane-0 bits in
// the low byte and its two plane-1 bits in the high byte, the left pixel's
// bit above the right one's.
struct plane_bit_table {
    uint16_t bits[256];
};

constexpr plane_bit_table make_plane_bit_table()
{
    plane_bit_table table{};
    for (int b = 0; b < 256; ++b) {
        int plane0 = ((b >> 4) & 1) << 1 | (b & 1);
        int plane1 = ((b >> 5) & 1) << 1 | ((b >> 1) & 1);
        table.bits[b] = static_cast<uint16_t>(plane1 << 8 | plane0);
    }
    return table;
}

constexpr plane_bit_table PLANE_BITS = make_plane_bit_table();

} // namespace

void encode_mono_row(const unsigned char* row, unsigned char* planes)
{
    // Shifts of at most 6 keep each 2-bit group inside its own byte.
    uint16_t both = static_cast<uint16_t>(PLANE_BITS.bits[row[0]] << 6 | PLANE_BITS.bits[row[1]] << 4 |
                                          PLANE_BITS.bits[row[2]] << 2 | PLANE_BITS.bits[row[3]]);
    planes[0] = static_cast<unsigned char>(both & 0xFF);
    planes[1] = static_cast<unsigned char>(both >> 8);
}

void write_mono_tiles(byte_stream* input, const bmp_info* info, byte_stream* graphics_file)
{
    unsigned char row[TILE_ROW_BYTES];
    unsigned char tile[MONO_TILE_BYTES];
    for (uint16_t top_row = 0; top_row < info->height; top_row = static_cast<uint16_t>(top_row + TILE_SIDE)) {
        for (uint16_t x = 0; x < info->row_bytes; x = static_cast<uint16_t>(x + TILE_ROW_BYTES)) {
            for (int r = 0; r < TILE_SIDE; ++r) {
                stream_seek(input, pixel_row_offset(info, static_cast<uint32_t>(top_row + r), x));
                stream_read(input, row, TILE_ROW_BYTES);
                encode_mono_row(row, tile + 2 * r);
            }
            stream_write(graphics_file, tile, MONO_TILE_BYTES);
        }
    }
}
