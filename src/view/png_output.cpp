// The rendered picture's colours handed to the front end's encoder, which
// writes into the output's write stream, so that the stream's buffer and its
// write-failure tracking serve PNG and BMP alike.
#include "view/png_output.h"

bool png_begin(png_output* png, write_stream* stream, uint32_t width, uint32_t height, int32_t bits,
               const rgb_color* colors)
{
    png_colour colours[256];
    const int32_t count = 1 << bits;
    for (int32_t n = 0; n < count && n < 256; ++n) {
        colours[n].red = colors[n].red;
        colours[n].green = colors[n].green;
        colours[n].blue = colors[n].blue;
    }
    return open_png_encoder(&png->encoder, stream, width, height, bits, colours);
}

bool png_put_row(void* png, const unsigned char* row, int32_t bytes)
{
    return encode_png_row(&static_cast<png_output*>(png)->encoder, row, static_cast<size_t>(bytes));
}

void png_end(png_output* png)
{
    close_png_encoder(&png->encoder);
}
