// The 8-bit colour of a decoded row, beside its 12-bit colours, for a
// reader asked for it (give_truecolour): what colour reduction works from.
#pragma once

#include "picture/picture_reader.h"

#include <cstdint>

// Red in bits 0-7, green 8-15, blue 16-23; alpha (24-31) 0.
inline uint32_t truecolour_of(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | green << 8 | blue << 16;
}

// One bitmap row: `row` its stored bytes (null for RLE), `indices` its
// palette indices (1-8 bits a pixel), `colors` its 12-bit colours already
// decoded (the transparent pixels get alpha 0, the others 255).
void bitmap_truecolour_row(const picture_reader* reader, const unsigned char* row, const uint8_t* indices,
                           const uint16_t* colors, uint32_t* truecolour);

// One PNG row: `samples` in the file's own format, `indices` its indices
// (indexed, or grey levels below 8 bits), `colors` its 12-bit colours.
void png_truecolour_row(const picture_reader* reader, const unsigned char* samples, const uint8_t* indices,
                        const uint16_t* colors, uint32_t* truecolour);
