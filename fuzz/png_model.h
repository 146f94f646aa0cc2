// The fuzz harness's model of PNG input, written from the format's rules
// without libspng: chunks walked and their CRCs checked with zlib's crc32,
// the image data inflated with zlib, unfiltered and de-interlaced the slow
// and obvious way, pixel by pixel.
#pragma once

#include "expected_output.h"

#include <string>

struct png_model {
    enum verdict {
        converts,         // a clean indexed PNG tilvex must convert
        refuses_exactly,  // tilvex must refuse it with `line`
        refuses,          // damaged: tilvex must refuse it with one of the damage lines
        unsure,           // the model does not decide (ancillary chunks libspng checks, huge images)
    } outcome;
    std::string line;            // for refuses_exactly
    uint32_t width;
    uint32_t height;
    byte_vector pixels;          // converts: one index per pixel, rows from the top
    uint8_t rgb[16][3];          // converts: the first 16 PLTE entries, 0 beyond the PLTE
    bool has_ancillary;          // any chunk but IHDR, PLTE, IDAT and IEND
};

png_model model_png(const uint8_t* file, size_t length);

// The same picture as a 4-bit BMP file: what the PNG must convert like.
byte_vector bmp_of_model(const png_model& model);
