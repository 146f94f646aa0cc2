// PNG files for the round trips, through libspng: reading back the PNGs that
// tilvex-view writes, with the header facts it promises kept for checking,
// and writing indexed PNG pictures for tilvex to convert.
#pragma once

#include "support/bmp_builder.h"

#include <string>

struct rendered_png {
    std::string fault; // empty when libspng decoded the whole file, IEND included
    int bit_depth = 0;
    int color_type = 0;
    int interlace = 0;
    int palette_entries = 0; // PLTE entries
    picture image;           // colour indices, rows from the top down
    palette colors;          // the first 16 PLTE entries, 0xRRGGBB
};

rendered_png read_rendered_png(const bytes& file);

// A 4-bit indexed PNG of `image`, with `colors` as its 16-entry PLTE.
bytes make_png(const picture& image, const palette& colors = grey_palette());

// True when the file starts with the 8-byte PNG signature.
bool has_png_signature(const bytes& file);
