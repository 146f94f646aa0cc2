// What an input file is, from its first bytes: a bitmap's header fields, or
// the signature of another kind of file. Used only to explain a refusal; the
// conversion itself trusts read_bmp_info alone.
#pragma once

#include "platform/read_window.h"

#include <cstdint>

enum input_kind {
    input_bmp,   // starts with "BM"
    input_empty, // no bytes at all
    input_jpeg,
    input_gif,
    input_tiff,
    input_webp,
    input_qoi,
    input_text,    // printable characters and line ends only
    input_unknown, // none of these
};

// Bitmap header fields as stored; zero where the file is too short.
struct input_facts {
    input_kind kind;
    int64_t length;
    uint32_t pixel_offset;   // at 10: where the pixel rows start
    uint32_t header_size;    // at 14
    int32_t width;           // at 18
    int32_t height;          // at 22
    uint16_t bits_per_pixel; // the byte at 28, as the depth test reads it
    uint32_t compression;    // at 30
    uint32_t colors_used;    // at 46
};

// Reads the first bytes of the open input; the read position afterwards does
// not matter.
void sniff_input(read_window* input, input_facts* facts);
