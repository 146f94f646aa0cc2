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

int read_png_bytes(spng_ctx*, void* user, void* destination, size_t length)
{
    picture_reader* reader = static_cast<picture_reader*>(user);
    png_state* png = &reader->png;
    unsigned char* out = static_cast<unsigned char*>(destination);
    const int64_t file_length = window_length(&reader->file);
    if (static_cast<int64_t>(length) > file_length - png->position) {
        png->short_of_bytes = true;
        return SPNG_IO_EOF;
    }
    while (length > 0) {
        const size_t capacity = static_cast<size_t>(reader->file.capacity);
        const int32_t piece = static_cast<int32_t>(length < capacity ? length : capacity);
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
