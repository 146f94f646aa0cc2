// The pixel rows of the rendered picture, one band of 8 pixel rows (a row of
// tiles) at a time, in the order the output stores them: a bitmap from the
// bottom row up, a PNG from the top down. Memory holds one band and one
// output row whatever the picture's size.
#pragma once

#include "view/view_inputs.h"
#include "view/view_memory.h"
#include "view/view_options.h"

#include <cstdint>

enum row_order { rows_bottom_up, rows_top_down };

// Where the rows go: put_row(target, row, bytes) takes one pixel row, left
// pixel first: width / 2 bytes at 4 bits a pixel (the left pixel in the high
// nibble), width bytes at 8; false stops the render.
struct row_sink {
    bool (*put_row)(void* target, const unsigned char* row, int32_t bytes);
    void* target;
};

enum render_outcome {
    render_done,
    render_input_unreadable, // an input could not be read after all
    render_output_failed,    // the sink refused a row
};

// Bits a pixel of the picture: 4 for tilvex's formats, 8 for the console's,
// whose index 16 s + i is colour i of palette slot s.
int32_t picture_bits(const view_options* options);

// Hands every pixel row of the picture that the checked inputs describe to
// `sink`, in `order`. On render_input_unreadable, `unreadable` names the input.
render_outcome render_rows(view_inputs* inputs, view_memory* memory, const view_options* options, row_order order,
                           const row_sink* sink, const char** unreadable);
