// The BMP file and information headers: every layout Windows and OS/2 tools
// write (12, 16, 40, 52, 56, 64, 108 and 124 bytes; formats/bmp_format.h
// gives where each field lies), checked and turned into the reader's
// bitmap_state and facts. A positive height stores the rows bottom-up, a
// negative one top-down; each stored row is padded to a multiple of 4 bytes.
// Worked example, a 16 x 8 picture of 8 bits a pixel with 2 palette entries:
//   42 4D | BE 00 00 00 | 00 00 00 00 | 3E 00 00 00     "BM", 190 bytes, pixels at 62
//   28 00 00 00 | 10 00 00 00 | 08 00 00 00 | 01 00 | 08 00   40-byte header, 16 x 8, 1 plane, 8 bits
//   00 00 00 00 | 80 00 00 00 | (8 bytes) | 02 00 00 00 | 00 00 00 00  BI_RGB, 128 bytes of pixels,
//                                                resolution, 2 colours used, all important
//   00 00 00 00 | FF FF FF 00                           palette: black, white
//   then 8 rows of 16 bytes, the bottom row first.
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
