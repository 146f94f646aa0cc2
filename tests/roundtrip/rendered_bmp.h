// Reading back the bitmaps tilvex-view writes, with every header field it
// promises checked on the way: a standard 4-bit bitmap with a 40-byte
// information header, bottom-up rows and a 16-entry palette.
#pragma once

#include "support/bmp_builder.h"

#include <string>
#include <vector>

struct rendered_bmp {
    std::string fault; // empty when the file is such a bitmap
    picture image;     // colour indices, rows from the top down
    palette colors;    // 0xRRGGBB
};

rendered_bmp read_rendered_bmp(const bytes& file);

// Environment-driven seed range for the round trips: TILVEX_ROUNDTRIP_SEEDS
// seeds (default `default_count`) from TILVEX_ROUNDTRIP_FIRST_SEED (default 1).
std::vector<uint32_t> roundtrip_seeds(int default_count);
