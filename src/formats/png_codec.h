// The one front end of libspng, the only file that sees it: a decoder that
// reads through a png_stream (the chunk walk) and hands out the header, the
// palette, tRNS and the rows one at a time; an encoder that writes an
// indexed PNG row by row into a write stream. libspng's result codes pass
// through as numbers (0 is success), so that a message may quote libspng's
// own words for them (png_code_words); png_code_kind_of sorts them.
#pragma once

#include "formats/png_stream.h"
#include "platform/output_file.h"

#include <cstddef>
#include <cstdint>

struct spng_ctx;

enum png_code_kind {
    png_code_ok,
    png_code_end_of_image,   // the last row is decoded (or encoded)
    png_code_ended,          // the file ran out of bytes
    png_code_stopped,        // the stream stopped (png_stream_stopped)
    png_code_crc,            // a chunk's CRC does not match its bytes
    png_code_zlib,           // the image data does not decompress
    png_code_data_too_short, // the image data ends before the image does
    png_code_chunk_order,    // IHDR not first, a chunk out of place or given twice
    png_code_no_palette,     // an indexed image without PLTE
    png_code_not_in_file,    // the chunk asked for is not in the file
    png_code_depth_or_type,  // a bit depth or colour type that is no PNG kind
    png_code_no_memory,
    png_code_other, // any other fault
};

// Codes the readers give of their own, for what they find in front of libspng.
extern const int PNG_CODE_ENDED;
extern const int PNG_CODE_CRC;
extern const int PNG_CODE_NO_MEMORY;
extern const int PNG_CODE_INTERNAL;

png_code_kind png_code_kind_of(int code);
const char* png_code_words(int code);

struct png_decoder {
    spng_ctx* context;
    png_stream* stream;
};

// Readies a decoder over `stream`, with text and profile chunks bounded.
// `ancillary_crc_refused`: an ancillary chunk's bad CRC refuses the file
// (libspng's own default discards the chunk). False: no memory.
bool open_png_decoder(png_decoder* decoder, png_stream* stream, bool ancillary_crc_refused);
void close_png_decoder(png_decoder* decoder); // harmless on a closed one

struct png_header {
    uint32_t width;
    uint32_t height;
    uint8_t bit_depth;
    uint8_t color_type;
    bool interlaced;
};
int read_png_header(png_decoder* decoder, png_header* header);

struct png_colour {
    uint8_t red, green, blue;
};
struct png_palette {
    uint32_t count;
    png_colour entries[256];
};
int read_png_palette(png_decoder* decoder, png_palette* palette);

struct png_transparency {
    uint32_t entries; // indexed: the palette entries with an alpha
    uint8_t alpha[256];
    uint16_t grey; // greyscale and RGB: the transparent sample
    uint16_t red, green, blue;
};
int read_png_transparency(png_decoder* decoder, png_transparency* transparency);

// Rows as the file packs them (indexed and greyscale below 8 bits: several
// pixels a byte, the leftmost in the high bits), with 16-bit samples in the
// host's order (png_rows_host) or big-endian as stored (png_rows_stored).
enum png_row_order { png_rows_host, png_rows_stored };
int begin_png_rows(png_decoder* decoder, png_row_order order);

// Where the next row goes: its row number and Adam7 pass (0 when not interlaced).
struct png_row_place {
    uint32_t row;
    int32_t pass;
};
int next_png_row_place(png_decoder* decoder, png_row_place* place);
// The next row into `row`; the code of the last is png_code_end_of_image.
int decode_png_row(png_decoder* decoder, unsigned char* row, size_t bytes);
// After the last row: the chunks that follow the image data, up to IEND.
int read_png_rest(png_decoder* decoder);

struct png_encoder {
    spng_ctx* context;
    write_stream* stream;
};

// Writes the signature, IHDR and PLTE of an indexed width x height picture
// (height at least 1) of `bits` (4 or 8) a pixel, not interlaced, and readies
// the encoder for its rows; `colours` holds 2^bits entries. False when the
// encoder refused or could not be made.
bool open_png_encoder(png_encoder* encoder, write_stream* stream, uint32_t width, uint32_t height, int32_t bits,
                      const png_colour* colours);
// One row; after the last the image data and IEND are finished. False when
// the encoder or the stream failed.
bool encode_png_row(png_encoder* encoder, const unsigned char* row, size_t bytes);
void close_png_encoder(png_encoder* encoder); // finished or not
