// PNG rows in the file's own sample format (png_rows_stored: samples
// as stored, big-endian at 16 bits, 1, 2 and 4 bits packed with the
// leftmost pixel in the high bits) turned into pixels.
//
//   colour type 0, greyscale   1/2/4/8/16 bits  grey g: colour g g g
//   colour type 2, RGB         8/16 bits
//   colour type 3, indexed     1/2/4/8 bits     the palette entry's colour
//   colour type 4, grey+alpha  8/16 bits
//   colour type 6, RGBA        8/16 bits
// Each sample is widened to 8 bits (1, 2 and 4 bits by bit replication), a
// 16-bit one cut to its high byte, and then taken to its high 4 bits: 2-bit
// grey 2 is 0xAA, 0xA; 16-bit red 0x9C40 is 0x9C, 0x9. A pixel is
// PICTURE_TRANSPARENT where its alpha (its high byte at 16 bits) is 0, where
// its palette entry's tRNS alpha is 0, or where its grey or RGB samples equal
// the tRNS key, compared at the file's full depth.
#pragma once

#include "picture/picture_reader.h"

#include <cstdint>

// Samples a pixel has in a colour type (1 to 4).
int32_t png_channels(uint8_t color_type);

// Once the palette or the tRNS key is read: the byte tables of an indexed
// picture and of greyscale below 8 bits.
void prepare_png_samples(picture_reader* reader);

// Converts decoded row `y` into `colors` and, for an indexed picture,
// `indices`; picture_damaged when an index has no palette entry.
picture_status convert_png_row(picture_reader* reader, const unsigned char* samples, uint32_t y, uint16_t* colors,
                               uint8_t* indices);
