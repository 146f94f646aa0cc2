// The BMP file and information headers: every layout Windows and OS/2 tools
// write, checked and turned into the reader's bitmap_state and facts.
//
// A BMP file: a 14-byte file header ("BM", the file's size, two reserved
// words, the pixel data's offset), an information header whose first 4
// bytes give its size, for BI_BITFIELDS under a 40-byte header the channel
// masks, the palette (1 to 8 bits a pixel), then the pixel rows. All fields
// little-endian. The information headers read:
//   12  OS/2 1.x / BITMAPCOREHEADER: 16-bit width, height, planes, bits; a
//       palette of 3-byte entries (blue, green, red), 2^bits of them
//   16  OS/2 2.x, short: 32-bit width and height, planes, bits; no compression
//   40  BITMAPINFOHEADER: + compression, image size, resolution, colours
//       used, colours important; palette entries of 4 bytes (blue, green,
//       red, reserved)
//   52, 56  the 40-byte header with the red, green, blue (and alpha) masks
//   64  OS/2 2.x, full (its compression 3 is Huffman 1D, 4 is RLE24: refused)
//   108, 124  BITMAPV4HEADER, BITMAPV5HEADER: masks at the same place as 56,
//       colour space fields after them (not used: colours are taken as sRGB)
// Worked example, a 16 x 8 picture of 8 bits a pixel with 2 palette entries:
//   42 4D | BE 00 00 00 | 00 00 00 00 | 3E 00 00 00     "BM", 190 bytes, pixels at 62
//   28 00 00 00 | 10 00 00 00 | 08 00 00 00 | 01 00 | 08 00   40-byte header, 16 x 8, 1 plane, 8 bits
//   00 00 00 00 | 80 00 00 00 | (8 bytes) | 02 00 00 00 | 00 00 00 00  BI_RGB, 128 bytes of pixels,
//                                                resolution, 2 colours used, all important
//   00 00 00 00 | FF FF FF 00                           palette: black, white
//   then 8 rows of 16 bytes, the bottom row first.
// A positive height stores the rows bottom-up, a negative one top-down; each
// stored row is padded to a multiple of 4 bytes.
#pragma once

#include "picture/picture_reader.h"

// Fills reader->bitmap and reader->facts (size, kind, palette) from the
// headers of the open file, or refuses with the detail set. Pixel data is
// not read here except to check that the file holds all of it.
picture_status read_bitmap_header(picture_reader* reader);

// Names the kind in reader->facts.kind ("8-bit BMP", "RLE4 BMP", "OS/2 24-bit
// BMP", "16-bit BMP (5-6-5), top-down", "32-bit BMP with alpha"), once the
// alpha channel is known to count.
void describe_bitmap_kind(picture_reader* reader);
