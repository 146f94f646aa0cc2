/*
 * Wraps libspng's decoder and encoder behind plain structs and passes its result codes on.
 * Decoding pulls bytes through read_from_stream; after opening, a caller reads the header and
 * tables, begins the rows, then alternates next_png_row_place and decode_png_row. Encoding pushes
 * bytes through write_to_stream; opening sets up the whole indexed image, and the rows then follow
 * from the top. Both contexts are freed by their close function, which is also needed when opening
 * the encoder fails halfway.
 */
#include "formats/png_codec.h"

#include <spng.h>

#include <cstring>

namespace {

// What libspng keeps of a chunk other than the image data (text, profiles):
// a hostile file cannot make memory grow past it.
constexpr size_t CHUNK_LIMIT = 4u * 1024 * 1024;

int read_from_stream(spng_ctx*, void* user, void* destination, size_t length)
{
    switch (read_png_stream(static_cast<png_stream*>(user), static_cast<unsigned char*>(destination), length)) {
    case png_stream_served:
        return 0;
    case png_stream_ended:
        return SPNG_IO_EOF;
    // The reason for the stop stays in the png_stream (a failed read, a second palette, a bad
    // CRC); libspng learns only that its input failed.
    case png_stream_stopped:
        break;
    }
    return SPNG_IO_ERROR;
}

int write_to_stream(spng_ctx*, void* user, void* source, size_t length)
{
    write_stream* stream = static_cast<write_stream*>(user);
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    while (length > 0) {
        // A piece is at most the stream's capacity, and the comparison is made in size_t so that
        // the length is narrowed only once it fits. With a capacity of 4096, 10000 bytes go out as
        // 4096, 4096 and 1808.
        int32_t piece = length < static_cast<size_t>(stream->capacity) ? static_cast<int32_t>(length)
                                                                       : stream->capacity;
        stream_write(stream, bytes, piece);
        bytes += piece;
        length -= static_cast<size_t>(piece);
    }
    return stream->error != 0 ? SPNG_IO_ERROR : 0;
}

} // namespace

const int PNG_CODE_ENDED = SPNG_IO_EOF;
const int PNG_CODE_CRC = SPNG_ECHUNK_CRC;
const int PNG_CODE_NO_MEMORY = SPNG_EMEM;
const int PNG_CODE_INTERNAL = SPNG_EINTERNAL;

png_code_kind png_code_kind_of(int code)
{
    switch (code) {
    case 0:
        return png_code_ok;
    // Not a failure, though the code is not 0: it marks the last row.
    case SPNG_EOI:
        return png_code_end_of_image;
    // The first is what read_from_stream returns at the end of the file, the second is libspng's
    // own code.
    case SPNG_IO_EOF:
    case SPNG_EOF:
        return png_code_ended;
    case SPNG_IO_ERROR:
        return png_code_stopped;
    case SPNG_ECHUNK_CRC:
        return png_code_crc;
    case SPNG_EZLIB:
    case SPNG_EZLIB_INIT:
    case SPNG_EIDAT_STREAM:
        return png_code_zlib;
    case SPNG_EIDAT_TOO_SHORT:
        return png_code_data_too_short;
    case SPNG_ECHUNK_POS:
    case SPNG_ENOIHDR:
    case SPNG_EDUP_PLTE:
    case SPNG_EDUP_CHRM:
    case SPNG_EDUP_GAMA:
    case SPNG_EDUP_ICCP:
    case SPNG_EDUP_SBIT:
    case SPNG_EDUP_SRGB:
    case SPNG_EDUP_BKGD:
    case SPNG_EDUP_HIST:
    case SPNG_EDUP_TRNS:
    case SPNG_EDUP_PHYS:
    case SPNG_EDUP_TIME:
    case SPNG_EDUP_OFFS:
    case SPNG_EDUP_EXIF:
        return png_code_chunk_order;
    case SPNG_ENOPLTE:
        return png_code_no_palette;
    case SPNG_ECHUNKAVAIL:
        return png_code_not_in_file;
    case SPNG_EBIT_DEPTH:
    case SPNG_ECOLOR_TYPE:
        return png_code_depth_or_type;
    case SPNG_EMEM:
        return png_code_no_memory;
    // Codes not listed above still get a kind, so a caller can fall back on png_code_words for the
    // detail.
    default:
        return png_code_other;
    }
}

const char* png_code_words(int code)
{
    return spng_strerror(code);
}

bool open_png_decoder(png_decoder* decoder, png_stream* stream, bool ancillary_crc_refused)
{
    decoder->stream = stream;
    decoder->context = spng_ctx_new(0);
    if (decoder->context == nullptr) {
        return false;
    }
    spng_set_png_stream(decoder->context, read_from_stream, stream);
    // The first limit bounds a single chunk, the second all the chunk data libspng keeps together.
    spng_set_chunk_limits(decoder->context, CHUNK_LIMIT, CHUNK_LIMIT);
    if (ancillary_crc_refused) {
        // The first action is for critical chunks, where an error is the default anyway; the
        // second changes the treatment of ancillary ones.
        spng_set_crc_action(decoder->context, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    }
    return true;
}

void close_png_decoder(png_decoder* decoder)
{
    if (decoder->context != nullptr) {
        spng_ctx_free(decoder->context);
        // Clearing the pointer makes a second close do nothing instead of freeing the context
        // twice.
        decoder->context = nullptr;
    }
}

int read_png_header(png_decoder* decoder, png_header* header)
{
    spng_ihdr fields{};
    // The fields are copied whatever the code says, so the header means something only when the
    // code is 0.
    const int code = spng_get_ihdr(decoder->context, &fields);
    header->width = fields.width;
    header->height = fields.height;
    header->bit_depth = fields.bit_depth;
    header->color_type = fields.color_type;
    header->interlaced = fields.interlace_method != SPNG_INTERLACE_NONE;
    return code;
}

int read_png_palette(png_decoder* decoder, png_palette* palette)
{
    spng_plte entries{};
    const int code = spng_get_plte(decoder->context, &entries);
    // On failure the count is 0 and the loop copies nothing; entries past the count keep whatever
    // they held.
    palette->count = code == 0 ? entries.n_entries : 0;
    for (uint32_t n = 0; n < palette->count; ++n) {
        palette->entries[n].red = entries.entries[n].red;
        palette->entries[n].green = entries.entries[n].green;
        palette->entries[n].blue = entries.entries[n].blue;
    }
    return code;
}

int read_png_transparency(png_decoder* decoder, png_transparency* transparency)
{
    spng_trns chunk{};
    const int code = spng_get_trns(decoder->context, &chunk);
    // Counts alpha entries of indexed images only, so a 0 here does not mean that tRNS is absent;
    // the returned code tells that.
    transparency->entries = code == 0 ? chunk.n_type3_entries : 0;
    std::memcpy(transparency->alpha, chunk.type3_alpha, sizeof transparency->alpha);
    transparency->grey = chunk.gray;
    transparency->red = chunk.red;
    transparency->green = chunk.green;
    transparency->blue = chunk.blue;
    return code;
}

int begin_png_rows(png_decoder* decoder, png_row_order order)
{
    // With no buffer and the progressive flag this call only prepares decoding; the pixels come
    // from decode_png_row.
    return spng_decode_image(decoder->context, nullptr, 0, order == png_rows_host ? SPNG_FMT_PNG : SPNG_FMT_RAW,
                             SPNG_DECODE_PROGRESSIVE);
}

int next_png_row_place(png_decoder* decoder, png_row_place* place)
{
    spng_row_info info{};
    // Ask before decoding the row, since spng_decode_row moves on to the next one. An interlaced
    // image comes back to the same row in several passes.
    const int code = spng_get_row_info(decoder->context, &info);
    place->row = info.row_num;
    place->pass = info.pass;
    return code;
}

int decode_png_row(png_decoder* decoder, unsigned char* row, size_t bytes)
{
    return spng_decode_row(decoder->context, row, bytes);
}

int read_png_rest(png_decoder* decoder)
{
    return spng_decode_chunks(decoder->context);
}

bool open_png_encoder(png_encoder* encoder, write_stream* stream, uint32_t width, uint32_t height, int32_t bits,
                      const png_colour* colours)
{
    encoder->stream = stream;
    encoder->context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (encoder->context == nullptr) {
        return false;
    }
    // Zeroed fields select the standard compression and filter methods and no interlacing.
    spng_ihdr header = {};
    header.width = width;
    header.height = height;
    header.bit_depth = static_cast<uint8_t>(bits);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte palette = {};
    // 4 bits give 16 entries and 8 give 256, which is all spng_plte has room for; `colours` must
    // hold as many.
    palette.n_entries = 1u << bits;
    for (uint32_t n = 0; n < palette.n_entries; ++n) {
        palette.entries[n].red = colours[n].red;
        palette.entries[n].green = colours[n].green;
        palette.entries[n].blue = colours[n].blue;
    }
    // The chain stops at the first refusal. SPNG_ENCODE_FINALIZE makes the last row complete the
    // file, so no separate finishing call exists.
    return spng_set_png_stream(encoder->context, write_to_stream, stream) == 0 &&
           spng_set_ihdr(encoder->context, &header) == 0 && spng_set_plte(encoder->context, &palette) == 0 &&
           spng_encode_image(encoder->context, nullptr, 0, SPNG_FMT_PNG,
                             SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) == 0;
}

bool encode_png_row(png_encoder* encoder, const unsigned char* row, size_t bytes)
{
    const int code = spng_encode_row(encoder->context, row, bytes);
    // The last row ends the image: libspng then finishes IDAT and writes IEND.
    return (code == 0 || code == SPNG_EOI) && encoder->stream->error == 0;
}

void close_png_encoder(png_encoder* encoder)
{
    if (encoder->context != nullptr) {
        spng_ctx_free(encoder->context);
        encoder->context = nullptr;
    }
}
