// The PNG reader: indexed-colour PNGs (colour type 3 at 1, 2, 4 or 8 bits a
// pixel, plain or Adam7-interlaced) decoded by libspng row by row, each band
// of 8 rows handed out as 4-bit indices as soon as its rows are decoded, so
// memory stays flat whatever the image's height. An interlaced image comes
// out in its final row order only at the end of its last pass: it is held
// whole, in its decoded form, up to PNG_INTERLACED_MOST_PIXELS pixels.
//
// Every pixel's index is checked against 16 and against the palette's
// length; a check, a decoding error or a short read stops the bands, and the
// reader's status says which.
#pragma once

#include "encode/index_census.h"
#include "encode/palette.h"
#include "encode/pixel_band.h"
#include "formats/png_codec.h"
#include "formats/png_format.h"
#include "limits/limits.h"
#include "platform/read_window.h"

#include <cstdint>

constexpr uint32_t PNG_LARGEST_SIDE = TILED_LARGEST_SIDE; // the bitmap path's largest side
constexpr int64_t PNG_INTERLACED_MOST_PIXELS = INTERLACED_MOST_PIXELS;

// The reader's working rows, owned by the caller: a band of 4-bit indices and
// one row as libspng decodes it (at most a byte a pixel).
constexpr int32_t PNG_WIDEST_ROW_BYTES = PNG_LARGEST_SIDE / 2;
struct png_buffers {
    alignas(64) unsigned char band[TILE_SIDE * PNG_WIDEST_ROW_BYTES];
    alignas(64) unsigned char decoded_row[PNG_LARGEST_SIDE];
};

enum png_status {
    png_ok,
    png_unreadable,           // the file did not give bytes it has: it changed or could not be read
    png_not_indexed,          // greyscale, truecolour, with alpha, or 16 bits a sample
    png_bad_size,             // width or height not a multiple of 8
    png_too_large,            // a side over PNG_LARGEST_SIDE
    png_interlaced_too_large, // an interlaced image over PNG_INTERLACED_MOST_PIXELS
    png_no_palette,           // no PLTE chunk
    png_index_too_high,       // a pixel's index of 16 or more
    png_index_beyond_palette, // a pixel's index the palette has no entry for
    png_crc_mismatch,         // a chunk's CRC does not match its bytes
    png_truncated,            // the file ends inside a chunk, or before the image is complete
    png_no_iend,              // the file ends after whole chunks, but without IEND
    png_zlib_error,           // the compressed image data is not a valid zlib stream
    png_data_ends_early,      // the image data (its IDAT run) ends before the image does
    png_chunk_order,          // IHDR not first, or a critical chunk after the image data
    png_no_memory,            // no memory for an interlaced image held whole
    png_damaged,              // any other fault libspng finds
};

struct png_reader {
    read_window* file;
    png_buffers* buffers;
    png_stream stream; // the chunk walk: every ancillary chunk stepped over, a second PLTE stopped at
    png_decoder decoder;
    unsigned char* interlaced_image; // an interlaced image whole, while it is being converted
    uint32_t width;
    uint32_t height;
    uint8_t bit_depth;
    uint8_t color_type; // as the header gives it, for the refusal's words
    bool interlaced;
    int32_t palette_entries;
    int32_t index_limit; // the lowest index no pixel may have: 16, or fewer palette entries
    uint32_t rows_done;  // rows decoded (interlaced: all once the image is held)
    uint32_t next_top_row;
    png_status status; // why the last call failed
    int spng_error;    // libspng's code behind a damage status (formats/png_codec.h)
    uint32_t fault_x;  // the first pixel with a refused index
    uint32_t fault_y;
    uint32_t fault_index;
    // Filled by count_png_indices after png_index_too_high:
    index_census census;    // the indices every pixel of the image uses
    bool fault_transparent; // fault_index is a palette entry of alpha 0 (tRNS)
};

// Whether the file starts with the 8-byte PNG signature; signature_unreadable
// when its first bytes could not be read.
enum png_signature_check { signature_png, signature_other, signature_unreadable };
png_signature_check check_png_signature(read_window* input);

// Reads the header and the palette (its first 16 entries into `colors`, the
// rest black) and makes the reader ready to hand out bands from the top.
// Anything but png_ok leaves the reader closed.
png_status open_png(png_reader* reader, read_window* input, image_palette* colors, png_buffers* buffers);

// band_source.next_band for a png_reader: false when the band could not be
// read or holds a refused index (reader->status says which). With the last
// band the rest of the file is read too, up to IEND.
bool next_png_band(void* reader, pixel_band* band);

// After png_index_too_high, to explain it: decodes the whole image again
// from the start of the file with a context of its own and counts every
// pixel's index (only an 8-bit image has indices of 16 or more), and reads
// whether the refused index is transparent. reader->census.counted stays
// false when the image does not decode to its end.
void count_png_indices(png_reader* reader);

void close_png(png_reader* reader);
