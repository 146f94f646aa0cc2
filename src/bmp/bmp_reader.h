// The bitmap reader: the palette and the bands of an accepted 4-bit bitmap
// (bmp_info.h), the bands viewed straight in the caller's read window, no
// copy: a bitmap's rows lie bottom-up, so a band is a view with a negative
// stride.
#pragma once

#include "bmp/bmp_info.h"
#include "encode/palette.h"
#include "encode/pixel_band.h"
#include "platform/read_window.h"

#include <cstdint>

struct bmp_reader {
    read_window* file;
    bmp_info info;
    uint16_t next_top_row; // the next band's top row
};

// The 16 entries at info->palette_offset (blue, green, red, reserved); bytes
// the file does not have before its pixel rows (past its end, or inside the
// rows of a short colour table) are 0. False when the file did not give the
// bytes it has.
bool read_bmp_palette(read_window* input, const bmp_info* info, image_palette* colors);

// Starts the bands of an accepted header at the top of the image.
void start_bmp_bands(bmp_reader* reader, read_window* input, const bmp_info* info);

// band_source.next_band for a bmp_reader: false when the band's bytes could
// not be read.
bool next_bmp_band(void* reader, pixel_band* band);
