// RLE8 and RLE4 bitmaps (BI_RLE8, BI_RLE4): the stream checked whole and
// each row found by a first pass, then rows decoded in any order.
//
// The stream is a run of 2-byte commands, rows in stored order (bottom-up
// unless the height is negative):
//   n c      n > 0: n pixels of index c (RLE4: the two nibbles of c in turn,
//            the high one first)
//   00 00    end of line: the rest of the row is index 0, the next row starts
//   00 01    end of bitmap: every pixel not yet written is index 0
//   00 02 dx dy  delta: move dx pixels right and dy rows on; the pixels
//            passed over are index 0
//   00 n     n >= 3: n pixels given one by one (RLE8: n bytes; RLE4: n
//            nibbles in (n + 1) / 2 bytes), padded to an even byte count
// Worked example, RLE8, 8 x 2: 04 07 00 03 01 02 03 00 00 00 08 05 00 01
// is row 0 (the bottom): 7 7 7 7 1 2 3 0 (the absolute run of 3 padded with
// one byte, the last pixel never written), end of line, row 1: eight 5s,
// end of bitmap.
//
// Refused: a run, absolute run or delta that goes past the end of its row
// or past the picture (picture_damaged, naming the row counted from the top
// of the picture, 0 first), and a stream that ends before its last row
// without an end of bitmap (picture_truncated). Bytes after the end of
// bitmap, or after the last row's end of line, are not read.
#pragma once

#include "picture/picture_reader.h"

#include <cstdint>

// Walks the whole stream once, checking it, and records where each stored
// row starts and ends in reader->held.rle_rows.
picture_status scan_rle_stream(picture_reader* reader);

// Before a band: loads the stretch of the file that holds the band's
// stored rows (from `first_stored` to `last_stored`) into the read window
// at once, where it fits.
void preload_rle_rows(picture_reader* reader, uint32_t first_stored, uint32_t last_stored);

// The palette indices of stored row `stored_row` (0: the first in the file).
picture_status decode_rle_row(picture_reader* reader, uint32_t stored_row, uint8_t* indices);
