// libspng writes through a callback into the output's write stream, so that
// the stream's buffer and its write-failure tracking serve PNG and BMP alike.
#include "view/png_output.h"

#include <spng.h>

namespace {

int write_to_stream(spng_ctx*, void* user, void* source, size_t length)
{
    write_stream* stream = static_cast<write_stream*>(user);
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    while (length > 0) {
        int32_t piece = length < static_cast<size_t>(stream->capacity) ? static_cast<int32_t>(length)
                                                                        : stream->capacity;
        stream_write(stream, bytes, piece);
        bytes += piece;
        length -= static_cast<size_t>(piece);
    }
    return stream->error != 0 ? SPNG_IO_ERROR : 0;
}

} // namespace

bool png_begin(png_output* png, write_stream* stream, uint32_t width, uint32_t height, int32_t bits,
               const rgb_color* colors)
{
    png->stream = stream;
    png->encoder = spng_ctx_new(SPNG_CTX_ENCODER);
    if (png->encoder == nullptr) {
        return false;
    }
    spng_ihdr header = {};
    header.width = width;
    header.height = height;
    header.bit_depth = static_cast<uint8_t>(bits);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte palette = {};
    palette.n_entries = 1u << bits;
    for (uint32_t n = 0; n < palette.n_entries; ++n) {
        palette.entries[n].red = colors[n].red;
        palette.entries[n].green = colors[n].green;
        palette.entries[n].blue = colors[n].blue;
    }
    return spng_set_png_stream(png->encoder, write_to_stream, stream) == 0 &&
           spng_set_ihdr(png->encoder, &header) == 0 && spng_set_plte(png->encoder, &palette) == 0 &&
           spng_encode_image(png->encoder, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) ==
               0;
}

bool png_put_row(void* png, const unsigned char* row, int32_t bytes)
{
    png_output* output = static_cast<png_output*>(png);
    int result = spng_encode_row(output->encoder, row, static_cast<size_t>(bytes));
    // The last row ends the image: libspng then finishes IDAT and writes IEND.
    return (result == 0 || result == SPNG_EOI) && output->stream->error == 0;
}

void png_end(png_output* png)
{
    spng_ctx_free(png->encoder);
    png->encoder = nullptr;
}
