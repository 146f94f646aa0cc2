// BMP pictures of every depth and encoding, behind picture_reader: the
// header (bitmap_header), plain rows (bitmap_rows) and RLE streams
// (bitmap_rle) put together into bands.
#pragma once

#include "picture/picture_reader.h"

// The file is open in reader->file and starts with "BM".
picture_status open_bitmap(picture_reader* reader);
picture_status read_bitmap_band(picture_reader* reader);
