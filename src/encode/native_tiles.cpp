/*
 * Converts an 8 x 8 tile between its packed form and a console mode, one pixel row at a time. In
 * both directions the mode that is already packed is a plain copy, while the others are split into
 * bit planes or rebuilt from them. The plane count is the mode's bits per pixel, so the same loops
 * serve 2 and 4 planes.
 */
#include "encode/native_tiles.h"

#include "encode/color_tiles.h"

#include <cstring>

namespace {

constexpr int ROWS = 8;
constexpr int PACKED_ROW_BYTES = 4;

int plane_count(tile_mode mode)
{
    return mode_facts(mode).bits_per_pixel;
}

// Index of pixel `x` (0 = left) of a packed row.
int packed_pixel(const unsigned char* row, int x)
{
    unsigned char pair = row[x / 2];
    return (x % 2 == 0) ? pair >> 4 : pair & 0x0F;
}

void encode_planar_row(const unsigned char* row, int planes, unsigned char* out)
{
    for (int plane = 0; plane < planes; ++plane) {
        unsigned char bits = 0;
        for (int x = 0; x < 8; ++x) {
            // Index bits at or above the plane count are dropped: with 2 planes, index 5 would be
            // stored as 1.
            bits = static_cast<unsigned char>(bits | ((packed_pixel(row, x) >> plane & 1) << (7 - x)));
        }
        out[plane] = bits;
    }
}

void decode_planar_row(const unsigned char* in, int planes, unsigned char* row)
{
    for (int x = 0; x < 8; ++x) {
        int index = 0;
        for (int plane = 0; plane < planes; ++plane) {
            index |= (in[plane] >> (7 - x) & 1) << plane;
        }
        if (x % 2 == 0) {
            // The even pixel assigns the whole byte and the odd one ORs into it, so x must ascend
            // and `row` needs no clearing first.
            row[x / 2] = static_cast<unsigned char>(index << 4);
        } else {
            row[x / 2] = static_cast<unsigned char>(row[x / 2] | index);
        }
    }
}

} // namespace

int32_t native_tile_bytes(tile_mode mode)
{
    return mode_facts(mode).tile_bytes;
}

int32_t native_tile_colours(tile_mode mode)
{
    return mode_facts(mode).palette_colours;
}

void encode_native_tile(tile_mode mode, const unsigned char* packed, unsigned char* native)
{
    if (mode == tile_mode_wsc_packed) {
        std::memcpy(native, packed, COLOR_TILE_BYTES);
        return;
    }
    int planes = plane_count(mode);
    for (int r = 0; r < ROWS; ++r) {
        // Eight pixels at one bit each fill one byte per plane, so a native row is `planes` bytes
        // long.
        encode_planar_row(packed + r * PACKED_ROW_BYTES, planes, native + r * planes);
    }
}

void decode_native_tile(tile_mode mode, const unsigned char* native, unsigned char* packed)
{
    if (mode == tile_mode_wsc_packed) {
        std::memcpy(packed, native, COLOR_TILE_BYTES);
        return;
    }
    int planes = plane_count(mode);
    for (int r = 0; r < ROWS; ++r) {
        decode_planar_row(native + r * planes, planes, packed + r * PACKED_ROW_BYTES);
    }
}
