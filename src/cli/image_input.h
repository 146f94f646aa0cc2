// The input picture, whichever its format: the file (a PNG when it starts
// with the PNG signature, a bitmap otherwise), the reader of its format, its
// palette and its bands. The driver's one view of the input.
#pragma once

#include "bmp/bmp_reader.h"
#include "cli/refusal_hints.h"
#include "encode/palette.h"
#include "encode/pixel_band.h"
#include "platform/read_window.h"
#include "png/png_reader.h"

#include <cstdint>

enum image_format { image_bmp, image_png };

// The input's memory, owned by the driver: one read window for whichever
// reader uses it, large enough to view the widest bitmap's band (8 rows of
// 32,764 bytes) at once, and the PNG reader's rows.
constexpr int32_t INPUT_WINDOW_BYTES = 256 * 1024;
struct input_memory {
    alignas(64) unsigned char window[INPUT_WINDOW_BYTES];
    png_buffers png;
};

// What a step found: go on, the file did not give its bytes ("can't read"),
// or the format's reader refused the picture (its status says why).
enum image_check { image_ok, image_unreadable, image_refused };

struct image_input {
    read_window file;
    bool open;
    const char* path;
    image_format format;
    bool start_unreadable; // the first bytes, which tell the format, could not be read
    bmp_info bmp_header;
    bmp_status bmp_result;
    bmp_reader bmp;
    png_reader png;
    image_palette colors;
    input_memory* memory;
    uint16_t width;
    uint16_t height;
};

// Opens the file and tells its format; false when it cannot be opened.
bool open_image(image_input* image, const char* path, input_memory* memory);

// Reads and checks the header (a PNG's palette too).
image_check read_image_header(image_input* image);

// The picture's palette, into image->colors.
image_check read_image_palette(image_input* image);

// The bands of the picture from the top; call once per run.
band_source start_image_bands(image_input* image);

// Why the bands stopped, after a tile pass failed.
image_check image_band_failure(const image_input* image);

// A refused input's lines: what they need is gathered while the file is
// still open (a bitmap's fields, a PNG's colours counted again), and printed
// once the run has closed it.
constexpr int32_t REFUSAL_LINE_BYTES = 256;
struct image_refusal {
    const char* path;
    char line[REFUSAL_LINE_BYTES]; // the line on standard output
    image_format format;
    refusal_hint bmp_hint;
    png_reader png;
};

// After read_image_header or a band gave image_refused.
void note_image_refusal(image_input* image, image_refusal* refusal);

// The detail line on standard error, after the refusal's own line.
void print_image_refusal_detail(const image_refusal* refusal);

void close_image(image_input* image);
