// Test fixtures: PNG files built in code from the same pictures as the BMP
// builder's, written chunk by chunk over zlib so that any chunk can be left
// out, reordered, damaged or cut short.
#pragma once

#include "support/bmp_builder.h"

#include <string>
#include <vector>

struct png_options {
    int bit_depth = 4;            // 1, 2, 4 or 8 for indexed pictures; 16 only for refusals
    int color_type = 3;           // 3: indexed; 0, 2, 4, 6: the kinds tilvex refuses
    bool interlaced = false;      // Adam7
    int filter = 0;               // 0-4 on every scanline; -1: the five types in turn
    int idat_chunks = 1;          // the zlib stream split over this many IDAT chunks
    int palette_entries = 16;     // the PLTE's length; 0 leaves the PLTE out
    bool ancillary = false;       // tRNS, gAMA and tEXt before the image data, tEXt after it
    int compression_level = 6;
};

struct png_chunk {
    std::string type; // 4 letters
    bytes data;
};

// Colours for palette entries 16 and up: anything but what the 16 hold.
uint32_t extra_palette_color(int n);

// The chunks of a PNG of the picture, IHDR to IEND.
std::vector<png_chunk> png_chunks(const picture& image, const palette& colors = grey_palette(),
                                  const png_options& options = {});

// The signature and the chunks, each with its length and CRC.
bytes assemble_png(const std::vector<png_chunk>& chunks);

bytes make_png(const picture& image, const palette& colors = grey_palette(), const png_options& options = {});

// The palette a BMP of the same picture needs: the PNG's first 16 entries,
// black where its PLTE has none.
palette png_palette_as_bmp(const palette& colors, int palette_entries);

// The CRC of a chunk as stored (over its type and data).
uint32_t png_chunk_crc(const png_chunk& chunk);
