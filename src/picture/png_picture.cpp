// libspng reads the file through a callback over the reader's window and
// decodes rows as stored (SPNG_FMT_RAW); png_samples makes pixels of them.
// An interlaced picture comes out in its final row order only after its last
// pass, so it is decoded whole into reader->held at open, and the rest of
// its file read then too.
#include "picture/png_picture.h"

#include "picture/picture_detail.h"
#include "picture/png_samples.h"

#include <spng.h>

#include <cstdio>
#include <cstring>

const unsigned char PNG_PICTURE_SIGNATURE[PNG_PICTURE_SIGNATURE_BYTES] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

// What libspng keeps of a chunk other than the image data (text, profiles):
// a hostile file cannot make memory grow past it.
constexpr size_t CHUNK_LIMIT = 4u * 1024 * 1024;
constexpr int32_t IHDR_DEPTH_OFFSET = 24; // after the signature, the chunk's length and type, width and height

constexpr int64_t CHUNK_FRAME_BYTES = 12; // length, type and CRC
constexpr uint32_t LONGEST_CHUNK = 0x7FFFFFFF;
constexpr int64_t SIGNATURE_BYTES = 8;

struct chunk_header {
    uint32_t length;
    char type[4];
};

// False when the file holds no whole chunk header at `at` (or the read
// failed: then png->read_failed).
bool chunk_header_at(picture_reader* reader, int64_t at, chunk_header* header)
{
    unsigned char bytes[8];
    if (window_length(&reader->file) - at < 8) {
        return false;
    }
    if (!window_read_at(&reader->file, at, bytes, 8)) {
        reader->png.read_failed = true;
        return false;
    }
    header->length = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                     static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    std::memcpy(header->type, bytes + 4, 4);
    return true;
}

bool chunk_is(const chunk_header& header, const char* type)
{
    return std::memcmp(header.type, type, 4) == 0;
}

// Whether libspng needs the chunk: the critical ones, and tRNS (the
// transparent entries or sample). Text, profiles, Exif and the rest are
// stepped over, so that their number and size never reach libspng's limits.
bool chunk_is_skipped(const chunk_header& header)
{
    return (header.type[0] & 0x20) != 0 && !chunk_is(header, "tRNS");
}

bool chunk_is_whole(const picture_reader* reader, int64_t at, const chunk_header& header)
{
    return header.length <= LONGEST_CHUNK && at + CHUNK_FRAME_BYTES + header.length <= window_length(&reader->file);
}

// PNG's CRC-32 (reflected, polynomial 0xEDB88320), carried on over `bytes`.
uint32_t crc_over(uint32_t crc, const unsigned char* bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int32_t bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc;
}

// Whether the chunk at `at` matches its CRC (over its type and data), read
// a piece at a time: a chunk stepped over is still checked, never held.
bool chunk_crc_holds(picture_reader* reader, int64_t at, const chunk_header& header)
{
    unsigned char piece[4096];
    uint32_t crc = 0xFFFFFFFFu;
    int64_t from = at + 4;
    int64_t left = 4 + static_cast<int64_t>(header.length);
    while (left > 0) {
        const int32_t bytes = static_cast<int32_t>(left < static_cast<int64_t>(sizeof piece) ? left : sizeof piece);
        if (!window_read_at(&reader->file, from, piece, bytes)) {
            reader->png.read_failed = true;
            return false;
        }
        crc = crc_over(crc, piece, bytes);
        from += bytes;
        left -= bytes;
    }
    unsigned char stored[4];
    if (!window_read_at(&reader->file, from, stored, 4)) {
        reader->png.read_failed = true;
        return false;
    }
    const uint32_t expected = static_cast<uint32_t>(stored[0]) << 24 | static_cast<uint32_t>(stored[1]) << 16 |
                              static_cast<uint32_t>(stored[2]) << 8 | stored[3];
    return (crc ^ 0xFFFFFFFFu) == expected;
}

// A run of chunks to step over goes to libspng only when it lies between two
// IDATs, which libspng refuses, as tilvex does.
void decide_skipped_run(picture_reader* reader, int64_t at)
{
    png_state* png = &reader->png;
    chunk_header header{};
    while (chunk_header_at(reader, at, &header) && chunk_is_skipped(header) && chunk_is_whole(reader, at, header)) {
        at += CHUNK_FRAME_BYTES + header.length;
    }
    png->ancillary_until = at;
    png->keep_ancillary = png->after_idat && chunk_header_at(reader, at, &header) && chunk_is(header, "IDAT");
}

// At the chunk boundary libspng has reached: steps over the chunks it needs
// not see and notes the next boundary. False when the stream stops here: a
// second PLTE (tilvex refuses it), or a read that failed.
bool enter_chunk(picture_reader* reader)
{
    png_state* png = &reader->png;
    for (;;) {
        chunk_header header{};
        if (!chunk_header_at(reader, png->position, &header)) {
            png->next_chunk = -1; // libspng finds the file cut short
            return !png->read_failed;
        }
        const int64_t end = png->position + CHUNK_FRAME_BYTES + header.length;
        // The first chunk is IHDR, or libspng refuses it; never stepped over.
        if (png->position > SIGNATURE_BYTES && chunk_is_skipped(header) && chunk_is_whole(reader, png->position, header)) {
            if (png->position >= png->ancillary_until) {
                decide_skipped_run(reader, png->position);
                if (png->read_failed) {
                    return false;
                }
            }
            if (!png->keep_ancillary) {
                if (!chunk_crc_holds(reader, png->position, header)) {
                    png->skipped_crc_bad = !png->read_failed;
                    png->position = end;
                    return false;
                }
                png->position = end;
                continue;
            }
        } else if ((header.type[0] & 0x20) == 0) {
            if (chunk_is(header, "PLTE") && ++png->palettes > 1) {
                png->second_palette = true;
                return false;
            }
            png->after_idat = chunk_is(header, "IDAT");
        }
        png->next_chunk = header.length <= LONGEST_CHUNK ? end : -1;
        return true;
    }
}

int read_png_bytes(spng_ctx*, void* user, void* destination, size_t length)
{
    picture_reader* reader = static_cast<picture_reader*>(user);
    png_state* png = &reader->png;
    unsigned char* out = static_cast<unsigned char*>(destination);
    const int64_t file_length = window_length(&reader->file);
    while (length > 0) {
        if (png->position == png->next_chunk && !enter_chunk(reader)) {
            return SPNG_IO_ERROR;
        }
        size_t capacity = static_cast<size_t>(reader->file.capacity);
        if (png->next_chunk > png->position && static_cast<int64_t>(capacity) > png->next_chunk - png->position) {
            capacity = static_cast<size_t>(png->next_chunk - png->position);
        }
        const int32_t piece = static_cast<int32_t>(length < capacity ? length : capacity);
        if (piece > file_length - png->position) {
            png->short_of_bytes = true;
            return SPNG_IO_EOF;
        }
        if (!window_read_at(&reader->file, png->position, out, piece)) {
            png->read_failed = true;
            return SPNG_IO_ERROR;
        }
        png->position += piece;
        out += piece;
        length -= static_cast<size_t>(piece);
    }
    return 0;
}

const char* color_type_name(uint8_t color_type)
{
    switch (color_type) {
    case 0:
        return "greyscale";
    case 2:
        return "RGB";
    case 3:
        return "indexed";
    case 4:
        return "greyscale+alpha";
    case 6:
        return "RGBA";
    default:
        return "unknown";
    }
}

// The refusal for a libspng error, the reader's own findings first.
picture_status refuse_error(picture_reader* reader, int error)
{
    const png_state& png = reader->png;
    const long long length = window_length(&reader->file);
    if (png.second_palette) {
        return refuse_picture(reader, picture_damaged, "a second palette (PLTE chunk): its chunks are out of order");
    }
    if (png.skipped_crc_bad) {
        error = SPNG_ECHUNK_CRC;
    }
    if (png.read_failed) {
        return refuse_picture(reader, picture_cant_read, "a read at byte %lld failed: the file changed or the system "
                              "refused it", static_cast<long long>(png.position));
    }
    switch (error) {
    case SPNG_IO_EOF:
    case SPNG_EOF:
        if (!png.decoding) {
            return refuse_picture(reader, picture_truncated, "the file ends at byte %lld, before the picture's first row",
                                  length);
        }
        if (png.interlaced && png.rows_done == 0) {
            return refuse_picture(reader, picture_truncated, "the file ends at byte %lld, inside its interlaced image data",
                                  length);
        }
        if (png.rows_done < reader->facts.height) {
            return refuse_picture(reader, picture_truncated,
                                  "the file ends at byte %lld, with %u of the picture's %u rows decoded", length,
                                  static_cast<unsigned>(png.rows_done), static_cast<unsigned>(reader->facts.height));
        }
        return refuse_picture(reader, picture_truncated, "the file ends at byte %lld, before its IEND chunk", length);
    case SPNG_ECHUNK_CRC:
        return refuse_picture(reader, picture_damaged, "a chunk's CRC does not match its bytes (found by byte %lld)",
                              static_cast<long long>(png.position));
    case SPNG_EZLIB:
    case SPNG_EZLIB_INIT:
    case SPNG_EIDAT_STREAM:
        return refuse_picture(reader, picture_damaged, "the image data does not decompress: %s", spng_strerror(error));
    case SPNG_ENOPLTE:
        return refuse_picture(reader, picture_damaged, "an indexed PNG without a palette (PLTE chunk)");
    case SPNG_EIDAT_TOO_SHORT:
        return refuse_picture(reader, picture_damaged, "the image data ends early: decoding stopped at row %u of %u",
                              static_cast<unsigned>(png.rows_done), static_cast<unsigned>(reader->facts.height));
    default:
        return refuse_picture(reader, picture_damaged, "libspng finds it damaged: %s", spng_strerror(error));
    }
}

// A header libspng refuses: an impossible bit depth for its colour type
// (16-bit indexed, 4-bit RGB) is named as stored.
picture_status refuse_header(picture_reader* reader, int error)
{
    unsigned char fields[2];
    if ((error == SPNG_EBIT_DEPTH || error == SPNG_ECOLOR_TYPE) &&
        window_read_at(&reader->file, IHDR_DEPTH_OFFSET, fields, 2)) {
        return refuse_picture(reader, picture_damaged, "a bit depth of %u with colour type %u (%s) is not a PNG kind",
                              fields[0], fields[1], color_type_name(fields[1]));
    }
    return refuse_error(reader, error);
}

picture_status read_palette(picture_reader* reader)
{
    spng_plte entries{};
    int error = spng_get_plte(reader->png.context, &entries);
    if (error == SPNG_ECHUNKAVAIL && !reader->png.read_failed) {
        return refuse_picture(reader, picture_damaged, "an indexed PNG without a palette (PLTE chunk)");
    }
    if (error != 0) {
        return refuse_error(reader, error);
    }
    spng_trns transparency{};
    error = spng_get_trns(reader->png.context, &transparency);
    if (error == SPNG_ECHUNKAVAIL) {
        transparency.n_type3_entries = 0;
    } else if (error != 0) {
        return refuse_error(reader, error);
    }
    reader->facts.palette_size = static_cast<int32_t>(entries.n_entries);
    for (uint32_t n = 0; n < entries.n_entries; ++n) {
        const spng_plte_entry& entry = entries.entries[n];
        const bool clear = n < transparency.n_type3_entries && transparency.type3_alpha[n] == 0;
        const uint16_t colour = static_cast<uint16_t>((entry.red >> 4) << 8 | (entry.green >> 4) << 4 | (entry.blue >> 4));
        reader->facts.palette[n] = clear ? PICTURE_TRANSPARENT : colour;
        if (n < 16) {
            reader->facts.palette_words[n] = colour;
        }
    }
    return picture_ok;
}

picture_status read_key(picture_reader* reader)
{
    png_state* png = &reader->png;
    spng_trns transparency{};
    const int error = spng_get_trns(png->context, &transparency);
    if (error == SPNG_ECHUNKAVAIL) {
        return picture_ok;
    }
    if (error != 0) {
        return refuse_error(reader, error);
    }
    png->has_key = true;
    png->key_grey = transparency.gray;
    png->key_red = transparency.red;
    png->key_green = transparency.green;
    png->key_blue = transparency.blue;
    return picture_ok;
}

// Every pass into reader->held, each row in its final place. libspng merges
// a pass's pixels into what a row holds, so the rows start out zero.
picture_status decode_interlaced(picture_reader* reader)
{
    png_state* png = &reader->png;
    const size_t row_bytes = static_cast<size_t>(png->sample_row_bytes);
    std::memset(reader->held.interlaced_rows, 0, row_bytes * reader->facts.height);
    for (;;) {
        spng_row_info info{};
        int error = spng_get_row_info(png->context, &info);
        if (error != 0) {
            return refuse_error(reader, error);
        }
        if (info.row_num >= reader->facts.height) {
            return refuse_error(reader, SPNG_EINTERNAL);
        }
        error = spng_decode_row(png->context, reader->held.interlaced_rows + row_bytes * info.row_num, row_bytes);
        if (error == SPNG_EOI) {
            break;
        }
        if (error != 0) {
            return refuse_error(reader, error);
        }
    }
    png->rows_done = reader->facts.height;
    return picture_ok;
}

// After the last row: the chunks that follow the image data, up to IEND.
// libspng takes an IEND cut short, or missing, as the end; the file is
// truncated all the same.
picture_status read_to_end(picture_reader* reader)
{
    const int error = spng_decode_chunks(reader->png.context);
    if (error != 0) {
        return refuse_error(reader, error);
    }
    if (reader->png.short_of_bytes) {
        return refuse_error(reader, SPNG_IO_EOF);
    }
    return picture_ok;
}

} // namespace

picture_status open_png_picture(picture_reader* reader)
{
    png_state* png = &reader->png;
    png->next_chunk = SIGNATURE_BYTES;
    png->context = spng_ctx_new(0);
    if (png->context == nullptr) {
        return refuse_picture(reader, picture_cant_read, "libspng has no memory for it");
    }
    spng_set_png_stream(png->context, read_png_bytes, reader);
    spng_set_chunk_limits(png->context, CHUNK_LIMIT, CHUNK_LIMIT);
    spng_set_crc_action(png->context, SPNG_CRC_ERROR, SPNG_CRC_ERROR);

    spng_ihdr header{};
    int error = spng_get_ihdr(png->context, &header);
    if (error != 0) {
        return refuse_header(reader, error);
    }
    png->bit_depth = header.bit_depth;
    png->color_type = header.color_type;
    png->interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    std::snprintf(reader->facts.kind, sizeof reader->facts.kind, "%s PNG (%u-bit)%s", color_type_name(header.color_type),
                  static_cast<unsigned>(header.bit_depth), png->interlaced ? ", interlaced" : "");
    picture_status status = check_picture_size(reader, header.width, header.height);
    if (status != picture_ok) {
        return status;
    }
    reader->facts.width = header.width;
    reader->facts.height = header.height;
    reader->facts.indexed = header.color_type == SPNG_COLOR_TYPE_INDEXED;
    png->sample_row_bytes = static_cast<int32_t>(static_cast<int64_t>(header.width) *
                                                 png_channels(header.color_type) * header.bit_depth / 8);
    const int64_t whole = static_cast<int64_t>(png->sample_row_bytes) * header.height;
    if (png->interlaced && whole > PICTURE_INTERLACED_MOST_BYTES) {
        return refuse_picture(reader, picture_unsupported,
                              "%u x %u pixels, %s: an interlaced picture is held whole, here %lld bytes of rows, %lld "
                              "at most; save it without interlacing",
                              header.width, header.height, reader->facts.kind, static_cast<long long>(whole),
                              static_cast<long long>(PICTURE_INTERLACED_MOST_BYTES));
    }
    status = reader->facts.indexed ? read_palette(reader) : read_key(reader);
    if (status != picture_ok) {
        return status;
    }
    prepare_png_samples(reader);
    png->decoding = true;
    error = spng_decode_image(png->context, nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE);
    if (error != 0) {
        return refuse_error(reader, error);
    }
    if (png->interlaced) {
        status = decode_interlaced(reader);
        return status == picture_ok ? read_to_end(reader) : status;
    }
    return picture_ok;
}

picture_status read_png_picture_band(picture_reader* reader)
{
    png_state* png = &reader->png;
    const uint32_t width = reader->facts.width;
    const uint32_t top = reader->next_row;
    const size_t row_bytes = static_cast<size_t>(png->sample_row_bytes);
    for (int32_t r = 0; r < PICTURE_BAND_ROWS; ++r) {
        const uint32_t y = top + static_cast<uint32_t>(r);
        const unsigned char* samples;
        if (png->interlaced) {
            samples = reader->held.interlaced_rows + row_bytes * y;
        } else {
            const int error = spng_decode_row(png->context, reader->sample_row, row_bytes);
            if (error != 0 && error != SPNG_EOI) {
                return refuse_error(reader, error);
            }
            png->rows_done += 1;
            samples = reader->sample_row;
        }
        picture_status status;
        if (reader->packed_wanted) {
            unsigned char* packed = reader->band_packed + static_cast<size_t>(r) * (width / 2);
            const int64_t beyond = pack_index_row(reader->indexed, samples, width, packed);
            status = beyond < 0 ? picture_ok
                                : refuse_index(reader, static_cast<uint32_t>(beyond), y,
                                               packed_index_at(packed, static_cast<uint32_t>(beyond)));
        } else {
            status = convert_png_row(reader, samples, y, reader->band_colors + static_cast<size_t>(r) * width,
                                     reader->band_indices + static_cast<size_t>(r) * width);
        }
        if (status != picture_ok) {
            return status;
        }
    }
    if (!png->interlaced && top + PICTURE_BAND_ROWS >= reader->facts.height) {
        return read_to_end(reader);
    }
    return picture_ok;
}

void close_png_picture(picture_reader* reader)
{
    if (reader->png.context != nullptr) {
        spng_ctx_free(reader->png.context);
        reader->png.context = nullptr;
    }
}
