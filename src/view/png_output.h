// The rendered picture as an indexed PNG, through the libspng front end
// (formats/png_codec.h): colour type 3, bit depth 4 with a 16-entry PLTE of
// the chosen colours, or bit depth 8 with a 256-entry PLTE (the console's
// formats); no interlace. Rows go in top-down as they are rendered and leave
// for the stream as the compressor fills its output, so memory does not grow
// with the picture.
#pragma once

#include "encode/palette_decode.h"
#include "formats/png_codec.h"
#include "platform/output_file.h"

#include <cstdint>

struct png_output {
    png_encoder encoder;
};

// Writes the signature, IHDR and PLTE of a width x height picture (height at
// least 1) of `bits` (4 or 8) per pixel to `stream` and readies the encoder
// for its rows; `colors` holds 2^bits entries. False when the encoder refused
// or could not be made.
bool png_begin(png_output* png, write_stream* stream, uint32_t width, uint32_t height, int32_t bits,
               const rgb_color* colors);

// A row sink (see view_render.h): one row of width / 2 bytes, left pixel in
// the high nibble (4 bits), or width bytes (8 bits); after the last row the
// image data and IEND are finished.
// False when the encoder or the stream failed.
bool png_put_row(void* png, const unsigned char* row, int32_t bytes);

// Releases the encoder, finished or not.
void png_end(png_output* png);
