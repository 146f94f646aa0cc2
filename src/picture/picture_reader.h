// The picture reader: one caller-owned record that opens any BMP or PNG and
// hands out its bands of 12-bit colours from the top down, with a detail
// text saying precisely what was wrong when it refuses.
//
// Memory is flat whatever the picture's height: the record holds one band
// (8 rows of the widest picture), one row of decoded samples and a read
// window, and nothing grows with the file. Two exceptions are bounded here:
// an RLE bitmap keeps where each row starts (12 bytes a row), and an
// interlaced PNG is held whole in its decoded form, at most
// PICTURE_INTERLACED_MOST_BYTES (refused beyond it). The record is plain
// data of about 6.8 MiB that needs no more than malloc's alignment:
// allocate it once (calloc, or static storage) and open picture after
// picture with it; pages a picture does not need are never touched.
// libspng allocates its own small state per PNG.
//
// Use: open_picture, then (if wanted) give_packed_indices, then
// read_picture_band height / 8 times, then
// close_picture (also after a refusal; closing twice is harmless). Every
// check of the header is made by open_picture; a fault in the pixel data
// found later (a damaged RLE run, a zlib error, a truncation) is reported by
// the read_picture_band that meets it, and for a PNG the last band's call
// also reads the rest of the file up to IEND: a picture whose bands all came
// back picture_ok was read whole and sound. After a refusal the reader gives
// no further band.
#pragma once

#include "formats/png_codec.h"
#include "picture/index_table.h"
#include "picture/picture.h"
#include "platform/read_window.h"

#include <cstdint>

constexpr int32_t PICTURE_WINDOW_BYTES = 512 * 1024; // holds a row of the widest 32-bit bitmap (262,112 bytes)
constexpr int64_t PICTURE_INTERLACED_MOST_BYTES = int64_t{4} << 20;                           // 4 MiB of decoded rows
constexpr int32_t PICTURE_WIDEST_SAMPLE_ROW = static_cast<int32_t>(PICTURE_LARGEST_SIDE) * 8; // RGBA, 16 bits a sample
constexpr int32_t PICTURE_BAND_PIXELS = PICTURE_BAND_ROWS * static_cast<int32_t>(PICTURE_LARGEST_SIDE);

enum picture_format { picture_format_none, picture_format_bmp, picture_format_png };

enum bitmap_encoding { bitmap_plain, bitmap_rle8, bitmap_rle4 };

// One colour channel of a 16- or 32-bit bitmap pixel: where its bits are.
struct bitmap_channel {
    uint32_t mask;
    int32_t shift; // lowest bit of the mask
    int32_t bits;  // width of the mask, 0 when the channel is absent
};

// Where an RLE row's data starts, found by a first pass over the whole
// stream: the offset from the start of the pixel data and the column the
// row's first command writes to (a delta may enter a row part way).
struct rle_row_start {
    uint32_t offset; // the row's first command
    uint32_t end;    // after the row's last command
    uint16_t column;
    uint16_t empty; // 1: no command writes to the row (a delta or the end skipped it)
};

struct bitmap_state {
    int64_t pixel_offset; // file offset of the pixel data
    int64_t row_stride;   // bytes a stored row takes, with its padding (plain rows)
    int64_t data_end;     // file offset where the pixel data ends
    int32_t bits;         // bits a pixel
    bitmap_encoding encoding;
    bool top_down; // rows stored from the top (a negative height)
    bool os2;      // an OS/2 information header (12, 16 or 64 bytes)
    bool alpha;    // the alpha channel counts (a mask is given and some pixel's alpha is not 0)
    bitmap_channel red, green, blue, opacity;
};

struct png_state {
    // The chunk walk in front of libspng (formats/png_stream.h), as tilvex's
    // but for tRNS, which is kept, and the CRC of each chunk stepped over,
    // which is checked.
    png_stream stream;
    png_decoder decoder;
    uint8_t bit_depth;
    uint8_t color_type;
    bool interlaced;
    bool has_key; // tRNS names a transparent grey or RGB sample
    uint16_t key_grey, key_red, key_green, key_blue;
    int32_t sample_row_bytes; // one decoded row in the file's own sample format
    bool decoding;            // the header, palette and tRNS are read: the rows come next
    uint32_t rows_done;
};

struct picture_reader {
    read_window file;
    picture_format format;
    picture_status status;             // picture_ok, or why the last call failed
    char detail[PICTURE_DETAIL_BYTES]; // what was wrong, with the file's own numbers ("" when nothing)
    picture_facts facts;
    uint32_t next_row; // top row of the next band
    bitmap_state bitmap;
    png_state png;
    index_table indexed; // indexed pictures (and greyscale PNG below 8 bits): a byte's pixels
    uint16_t band_colors[PICTURE_BAND_PIXELS];
    uint8_t band_indices[PICTURE_BAND_PIXELS];
    bool packed_wanted; // give_packed_indices said yes: bands give packed indices alone
    bool indices_only;  // give_indices_only said yes: bands give a byte a pixel alone
    unsigned char band_packed[PICTURE_BAND_PIXELS / 2];
    bool truecolour_wanted;                            // give_truecolour said yes: bands give 8-bit colour too
    uint32_t palette_truecolour[PICTURE_MOST_PALETTE]; // indexed: each entry in 8-bit colour (alpha not set)
    uint32_t band_truecolour[PICTURE_BAND_PIXELS];
    uint8_t sample_row[PICTURE_WIDEST_SAMPLE_ROW];
    union {
        rle_row_start rle_rows[PICTURE_LARGEST_SIDE];
        uint8_t interlaced_rows[PICTURE_INTERLACED_MOST_BYTES];
    } held;
    unsigned char window_buffer[PICTURE_WINDOW_BYTES];
};

// Opens the picture at `path`, checks its header (and for an RLE bitmap its
// whole stream, for an interlaced PNG its whole image) and fills `facts`.
// Anything but picture_ok leaves `reader->detail` saying why and the file
// closed.
picture_status open_picture(picture_reader* reader, const char* path, picture_facts* facts);

// The next band, from the top down: facts.height / 8 calls. The band points
// into the reader and lasts until the next call. Anything but picture_ok
// leaves `reader->detail` saying why; the band is then not to be used.
picture_status read_picture_band(picture_reader* reader, picture_band* band);

// Asked after open_picture and before the first band: true when the
// picture is indexed at 1, 2 or 4 bits a pixel (BMP, plain or RLE4, or PNG),
// and then every band gives its indices packed two a byte
// (picture_band.packed_indices) and neither colours nor one index a byte:
// a 4-bit row is then its file's bytes, with no work a pixel. Every check
// of the pixels is made as in the other bands. False, and the bands are as
// before, for any other picture.
bool give_packed_indices(picture_reader* reader);

// Asked the same way: true when the picture is indexed at 8 bits a pixel
// (BMP, plain or RLE8, or PNG), and then every band gives its indices a
// byte a pixel (picture_band.indices) and no colours: the caller makes
// colours of its tiles, not of every pixel. Every check of the pixels is
// made as in the other bands. False, and the bands are as before, for any
// other picture.
bool give_indices_only(picture_reader* reader);

// Asked after open_picture and before the first band (and not with
// give_packed_indices): every band then also gives its pixels in 8-bit
// colour (picture_band.truecolour), the channels widened to 8 bits as for
// the 12-bit colours (bit replication below 8 bits, the high byte of 16):
// what colour reduction works from. False when the picture is not open.
bool give_truecolour(picture_reader* reader);

// Closes the file and frees libspng's state.
void close_picture(picture_reader* reader);

// A few words for a status, for the caller's refusal line: "damaged",
// "truncated", "not a BMP or PNG", ...
const char* picture_status_words(picture_status status);
