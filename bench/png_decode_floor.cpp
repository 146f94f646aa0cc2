// The floor of a PNG reader: libspng decodes the file row by row, as a
// converter that reads PNG with it at best could, and nothing is done with
// the rows. The file comes in 256 KiB reads through one buffer, the way
// tilvex's streams read; CRCs are checked and the file is read to IEND, as
// a reader that trusts nothing must.
//
//   png_decode_floor IN
#include <spng.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

unsigned char buffer[256 * 1024];

struct file_source {
    std::FILE* file;
    size_t start; // buffer[start] is the next byte to hand out
    size_t end;   // bytes of the buffer filled
};

int read_from_file(spng_ctx*, void* user, void* destination, size_t length)
{
    file_source* source = static_cast<file_source*>(user);
    unsigned char* out = static_cast<unsigned char*>(destination);
    while (length > 0) {
        if (source->start == source->end) {
            source->start = 0;
            source->end = std::fread(buffer, 1, sizeof buffer, source->file);
            if (source->end == 0) {
                return SPNG_IO_EOF;
            }
        }
        size_t piece = source->end - source->start < length ? source->end - source->start : length;
        std::memcpy(out, buffer + source->start, piece);
        source->start += piece;
        out += piece;
        length -= piece;
    }
    return 0;
}

int fail(const char* path, const char* step, int error)
{
    std::fprintf(stderr, "%s: %s: %s\n", path, step, spng_strerror(error));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_decode_floor IN\n");
        return 2;
    }
    file_source source{std::fopen(argv[1], "rb"), 0, 0};
    if (source.file == nullptr) {
        std::fprintf(stderr, "can't open %s\n", argv[1]);
        return 1;
    }
    std::setvbuf(source.file, nullptr, _IONBF, 0);
    spng_ctx* decoder = spng_ctx_new(0);
    int error = spng_set_png_stream(decoder, read_from_file, &source);
    size_t image_bytes = 0;
    spng_ihdr header;
    if (error == 0) {
        error = spng_get_ihdr(decoder, &header);
    }
    if (error == 0) {
        error = spng_decoded_image_size(decoder, SPNG_FMT_PNG, &image_bytes);
    }
    if (error == 0) {
        error = spng_decode_image(decoder, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE);
    }
    if (error != 0) {
        return fail(argv[1], "header", error);
    }
    std::vector<unsigned char> row(image_bytes / header.height);
    do {
        error = spng_decode_row(decoder, row.data(), row.size());
    } while (error == 0);
    if (error != SPNG_EOI) {
        return fail(argv[1], "image data", error);
    }
    error = spng_decode_chunks(decoder);
    if (error != 0) {
        return fail(argv[1], "after the image data", error);
    }
    spng_ctx_free(decoder);
    std::fclose(source.file);
    return 0;
}
