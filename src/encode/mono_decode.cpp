// Mono decoding: two pixels at a time, one bit of each from each plane.
#include "encode/mono_decode.h"

#include "encode/pixel_band.h"

void decode_mono_row(const unsigned char* planes, unsigned char* row)
{
    for (int b = 0; b < TILE_ROW_BYTES; ++b) {
        int shift = 6 - 2 * b; // pixels 2b and 2b + 1 sit in bits 7 - 2b and 6 - 2b
        int plane0 = planes[0] >> shift & 3;
        int plane1 = planes[1] >> shift & 3;
        int left = (plane1 >> 1) << 1 | plane0 >> 1;
        int right = (plane1 & 1) << 1 | (plane0 & 1);
        row[b] = static_cast<unsigned char>(left << 4 | right);
    }
}

void decode_mono_tile(const unsigned char* mono_tile, unsigned char* color_tile)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        decode_mono_row(mono_tile + 2 * r, color_tile + TILE_ROW_BYTES * r);
    }
}
