// libspng (through formats/png_codec) reads the file through the chunk walk
// over the caller's read window and decodes rows as the file packs them;
// each row is then packed to 4-bit indices and checked here. A 4-bit row is
// decoded straight into its place in the band, already in the band's form.
#include "png/png_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

// tilvex steps over every ancillary chunk, its CRC unchecked.
constexpr png_stream_rules TILVEX_PNG_RULES = {true, false, false};

int32_t decoded_row_bytes(const png_reader* reader)
{
    return static_cast<int32_t>(static_cast<int64_t>(reader->width) * reader->bit_depth / 8);
}

// The status for a libspng error, the reader's own findings first.
png_status status_of_error(const png_reader* reader, int error)
{
    if (reader->stream.read_failed) {
        return png_unreadable;
    }
    if (reader->stream.second_palette) {
        return png_chunk_order;
    }
    switch (png_code_kind_of(error)) {
    case png_code_ended:
        return reader->stream.ended_at_eof && reader->rows_done == reader->height ? png_no_iend : png_truncated;
    case png_code_crc:
        return png_crc_mismatch;
    case png_code_zlib:
        return png_zlib_error;
    case png_code_data_too_short:
        return png_data_ends_early;
    case png_code_chunk_order:
        return png_chunk_order;
    case png_code_no_palette:
        return png_no_palette;
    default:
        return png_damaged;
    }
}

bool fail(png_reader* reader, png_status status, int error = 0)
{
    reader->status = status;
    reader->spng_error = error;
    return false;
}

bool fail_with_error(png_reader* reader, int error)
{
    return fail(reader, status_of_error(reader, error), error);
}

// Packs a decoded row of 1, 2 or 8 bits a pixel to 4-bit indices.
void pack_row(const unsigned char* decoded, int depth, uint32_t width, unsigned char* out)
{
    switch (depth) {
    case 8:
        for (uint32_t x = 0; x < width; x += 2) {
            out[x / 2] = static_cast<unsigned char>(decoded[x] << 4 | (decoded[x + 1] & 0x0F));
        }
        break;
    case 2:
        for (uint32_t i = 0; i < width / 4; ++i) {
            const unsigned byte = decoded[i];
            out[2 * i] = static_cast<unsigned char>((byte >> 6) << 4 | ((byte >> 4) & 3));
            out[2 * i + 1] = static_cast<unsigned char>(((byte >> 2) & 3) << 4 | (byte & 3));
        }
        break;
    case 1:
        for (uint32_t i = 0; i < width / 8; ++i) {
            const unsigned byte = decoded[i];
            for (int k = 0; k < 4; ++k) {
                const unsigned pair = byte >> (6 - 2 * k);
                out[4 * i + k] = static_cast<unsigned char>(((pair >> 1) & 1) << 4 | (pair & 1));
            }
        }
        break;
    default:
        break;
    }
}

// The first pixel of a decoded 8-bit row whose index reaches `limit`, or -1.
int64_t first_high_byte(const unsigned char* decoded, uint32_t width, int32_t limit)
{
    unsigned over = 0;
    for (uint32_t x = 0; x < width; ++x) {
        over |= decoded[x] >= limit ? 1u : 0u;
    }
    if (over == 0) {
        return -1;
    }
    for (uint32_t x = 0; x < width; ++x) {
        if (decoded[x] >= limit) {
            return x;
        }
    }
    return -1;
}

// The first pixel of a packed 4-bit row whose index reaches `limit`, or -1.
int64_t first_high_nibble(const unsigned char* packed, uint32_t width, int32_t limit)
{
    if (limit >= 16) {
        return -1;
    }
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned index = x % 2 == 0 ? packed[x / 2] >> 4 : packed[x / 2] & 0x0F;
        if (index >= static_cast<unsigned>(limit)) {
            return x;
        }
    }
    return -1;
}

bool refuse_index(png_reader* reader, uint32_t x, uint32_t y, unsigned index)
{
    reader->fault_x = x;
    reader->fault_y = y;
    reader->fault_index = index;
    return fail(reader, index >= 16 ? png_index_too_high : png_index_beyond_palette);
}

// Checks and packs decoded row `y` into `out`; `decoded` may be `out` itself
// for a 4-bit row.
bool take_row(png_reader* reader, const unsigned char* decoded, uint32_t y, unsigned char* out)
{
    if (reader->bit_depth == 8) {
        int64_t bad = first_high_byte(decoded, reader->width, reader->index_limit);
        if (bad >= 0) {
            return refuse_index(reader, static_cast<uint32_t>(bad), y, decoded[bad]);
        }
        pack_row(decoded, 8, reader->width, out);
        return true;
    }
    if (reader->bit_depth != 4) {
        pack_row(decoded, reader->bit_depth, reader->width, out);
    } else if (decoded != out) {
        std::memcpy(out, decoded, static_cast<size_t>(reader->width / 2));
    }
    int64_t bad = first_high_nibble(out, reader->width, reader->index_limit);
    if (bad >= 0) {
        const unsigned index = bad % 2 == 0 ? out[bad / 2] >> 4 : out[bad / 2] & 0x0F;
        return refuse_index(reader, static_cast<uint32_t>(bad), y, index);
    }
    return true;
}

// Decodes every pass of an interlaced image into interlaced_image, each row
// in its final place. libspng merges a pass's pixels into what the row holds,
// so the rows start out zero.
bool decode_interlaced(png_reader* reader)
{
    const int32_t row_bytes = decoded_row_bytes(reader);
    unsigned char* interlaced_image = reader->interlaced_image;
    std::memset(interlaced_image, 0, static_cast<size_t>(row_bytes) * reader->height);
    for (;;) {
        png_row_place place{};
        int error = next_png_row_place(&reader->decoder, &place);
        if (error != 0) {
            return fail_with_error(reader, error);
        }
        if (place.row >= reader->height) {
            return fail(reader, png_damaged, PNG_CODE_INTERNAL);
        }
        unsigned char* row = interlaced_image + static_cast<size_t>(row_bytes) * place.row;
        error = decode_png_row(&reader->decoder, row, static_cast<size_t>(row_bytes));
        if (png_code_kind_of(error) == png_code_end_of_image) {
            break;
        }
        if (error != 0) {
            return fail_with_error(reader, error);
        }
    }
    reader->rows_done = reader->height;
    return true;
}

// After the last row: the chunks that follow the image data, up to IEND.
// libspng takes an IEND whose CRC is cut short, or missing, as the end; the
// file is truncated all the same.
bool read_to_end(png_reader* reader)
{
    int error = read_png_rest(&reader->decoder);
    if (error != 0) {
        return fail_with_error(reader, error);
    }
    if (reader->stream.short_of_bytes) {
        return fail(reader, png_truncated, PNG_CODE_ENDED);
    }
    return true;
}

png_status refuse(png_reader* reader, png_status status, int error = 0)
{
    fail(reader, status, error);
    close_png(reader);
    return status;
}

// The first chunk must be IHDR; libspng reads whatever comes first as one.
bool ihdr_comes_first(png_reader* reader)
{
    unsigned char type[4];
    return window_read_at(reader->file, PNG_FIRST_CHUNK_TYPE_OFFSET, type, 4) && std::memcmp(type, "IHDR", 4) == 0;
}

// A header libspng refuses for its bit depth or colour type may still be one
// of the kinds named in the refusals (16-bit indexed colour does not exist).
bool header_is_of_other_kind(png_reader* reader)
{
    unsigned char fields[2];
    if (!window_read_at(reader->file, PNG_IHDR_DEPTH_OFFSET, fields, 2)) {
        return false;
    }
    reader->bit_depth = fields[0];
    reader->color_type = fields[1];
    return fields[1] != PNG_INDEXED || fields[0] == 16;
}

} // namespace

png_signature_check check_png_signature(read_window* input)
{
    unsigned char start[PNG_SIGNATURE_BYTES];
    if (window_length(input) < PNG_SIGNATURE_BYTES) {
        return signature_other;
    }
    if (!window_read_at(input, 0, start, PNG_SIGNATURE_BYTES)) {
        return signature_unreadable;
    }
    return starts_png_signature(start, PNG_SIGNATURE_BYTES) ? signature_png : signature_other;
}

png_status open_png(png_reader* reader, read_window* input, image_palette* colors, png_buffers* buffers)
{
    std::memset(reader, 0, sizeof *reader);
    reader->file = input;
    reader->buffers = buffers;
    reader->status = png_ok;
    start_png_stream(&reader->stream, input, TILVEX_PNG_RULES);
    if (!open_png_decoder(&reader->decoder, &reader->stream, false)) {
        return refuse(reader, png_damaged, PNG_CODE_NO_MEMORY);
    }

    png_header header{};
    int error = read_png_header(&reader->decoder, &header);
    if (error != 0 && !reader->stream.read_failed && window_length(input) >= PNG_SIGNATURE_BYTES + 8 &&
        !ihdr_comes_first(reader)) {
        return refuse(reader, reader->stream.read_failed ? png_unreadable : png_chunk_order, error);
    }
    if (error != 0) {
        if (png_code_kind_of(error) == png_code_depth_or_type && header_is_of_other_kind(reader)) {
            return refuse(reader, png_not_indexed);
        }
        return refuse(reader, status_of_error(reader, error), error);
    }
    reader->width = header.width;
    reader->height = header.height;
    reader->bit_depth = header.bit_depth;
    reader->color_type = header.color_type;
    reader->interlaced = header.interlaced;
    if (header.color_type != PNG_INDEXED || header.bit_depth > 8) {
        return refuse(reader, png_not_indexed);
    }
    if (header.width % TILE_SIDE != 0 || header.height % TILE_SIDE != 0) {
        return refuse(reader, png_bad_size);
    }
    if (header.width > PNG_LARGEST_SIDE || header.height > PNG_LARGEST_SIDE) {
        return refuse(reader, png_too_large);
    }
    if (reader->interlaced && static_cast<int64_t>(header.width) * header.height > PNG_INTERLACED_MOST_PIXELS) {
        return refuse(reader, png_interlaced_too_large);
    }

    png_palette entries;
    error = read_png_palette(&reader->decoder, &entries);
    if (png_code_kind_of(error) == png_code_not_in_file) {
        return refuse(reader, reader->stream.read_failed ? png_unreadable : png_no_palette);
    }
    if (error != 0) {
        return refuse(reader, status_of_error(reader, error), error);
    }
    reader->palette_entries = static_cast<int32_t>(entries.count);
    reader->index_limit = reader->palette_entries < PALETTE_ENTRIES ? reader->palette_entries : PALETTE_ENTRIES;
    std::memset(colors, 0, sizeof *colors);
    for (int32_t n = 0; n < reader->index_limit; ++n) {
        colors->red[n] = entries.entries[n].red;
        colors->green[n] = entries.entries[n].green;
        colors->blue[n] = entries.entries[n].blue;
    }

    error = begin_png_rows(&reader->decoder, png_rows_host);
    if (error != 0) {
        return refuse(reader, status_of_error(reader, error), error);
    }
    if (reader->interlaced) {
        reader->interlaced_image =
            static_cast<unsigned char*>(std::malloc(static_cast<size_t>(decoded_row_bytes(reader)) * reader->height));
        if (reader->interlaced_image == nullptr) {
            return refuse(reader, png_no_memory);
        }
    }
    return png_ok;
}

bool next_png_band(void* opaque, pixel_band* band)
{
    png_reader* reader = static_cast<png_reader*>(opaque);
    if (reader->status != png_ok || reader->next_top_row >= reader->height) {
        return false;
    }
    if (reader->interlaced && reader->rows_done == 0 && !decode_interlaced(reader)) {
        return false;
    }
    const int32_t row_bytes = static_cast<int32_t>(reader->width / 2);
    const int32_t decoded_bytes = decoded_row_bytes(reader);
    const uint32_t top = reader->next_top_row;
    // An interlaced 4-bit image is already in the band's form where it lies.
    unsigned char* interlaced_image = reader->interlaced_image;
    unsigned char* rows = reader->interlaced && reader->bit_depth == 4
                              ? interlaced_image + static_cast<size_t>(row_bytes) * top
                              : reader->buffers->band;
    band->row_bytes = row_bytes;
    band->stride = row_bytes;
    band->top_row = rows;
    for (int r = 0; r < TILE_SIDE; ++r) {
        const uint32_t y = top + static_cast<uint32_t>(r);
        unsigned char* out = rows + static_cast<size_t>(row_bytes) * r;
        const unsigned char* decoded;
        if (reader->interlaced) {
            decoded = interlaced_image + static_cast<size_t>(decoded_bytes) * y;
        } else {
            unsigned char* target = reader->bit_depth == 4 ? out : reader->buffers->decoded_row;
            int error = decode_png_row(&reader->decoder, target, static_cast<size_t>(decoded_bytes));
            if (error != 0 && png_code_kind_of(error) != png_code_end_of_image) {
                return fail_with_error(reader, error);
            }
            reader->rows_done += 1;
            decoded = target;
        }
        if (!take_row(reader, decoded, y, out)) {
            return false;
        }
    }
    reader->next_top_row = top + TILE_SIDE;
    if (reader->next_top_row >= reader->height) {
        return read_to_end(reader);
    }
    return true;
}

namespace {

// Adam7: the first column and the column step of each pass.
const uint32_t ADAM7_FIRST_COLUMN[7] = {0, 4, 0, 2, 0, 1, 0};
const uint32_t ADAM7_COLUMN_STEP[7] = {8, 8, 4, 4, 2, 2, 1};

// The rows of a progressive decode, counted as they come. A pass's row
// leaves the columns of other passes as they were, so only its own count.
bool count_rows(png_decoder* decoder, const png_header* header, unsigned char* decoded_row, index_census* census)
{
    for (;;) {
        png_row_place place{};
        if (next_png_row_place(decoder, &place) != 0 || place.pass < 0 || place.pass > 6) {
            return false;
        }
        const int error = decode_png_row(decoder, decoded_row, header->width);
        const bool last = png_code_kind_of(error) == png_code_end_of_image;
        if (error != 0 && !last) {
            return false;
        }
        if (header->interlaced) {
            for (uint32_t x = ADAM7_FIRST_COLUMN[place.pass]; x < header->width; x += ADAM7_COLUMN_STEP[place.pass]) {
                census_add(census, decoded_row + x, 1);
            }
        } else {
            census_add(census, decoded_row, header->width);
        }
        if (last) {
            return true;
        }
    }
}

} // namespace

void count_png_indices(png_reader* reader)
{
    std::memset(&reader->census, 0, sizeof reader->census);
    reader->fault_transparent = false;
    // The file as it is, every chunk seen: tRNS is wanted here.
    png_stream again;
    start_png_stream(&again, reader->file, png_stream_rules{false, false, false});
    png_decoder decoder{};
    if (!open_png_decoder(&decoder, &again, false)) {
        return;
    }
    png_header header{};
    if (read_png_header(&decoder, &header) == 0 && header.color_type == PNG_INDEXED && header.bit_depth == 8 &&
        header.width <= PNG_LARGEST_SIDE) {
        png_transparency transparency;
        if (read_png_transparency(&decoder, &transparency) == 0 && reader->fault_index < transparency.entries) {
            reader->fault_transparent = transparency.alpha[reader->fault_index] == 0;
        }
        if (begin_png_rows(&decoder, png_rows_host) == 0) {
            reader->census.counted = count_rows(&decoder, &header, reader->buffers->decoded_row, &reader->census);
        }
    }
    close_png_decoder(&decoder);
}

void close_png(png_reader* reader)
{
    std::free(reader->interlaced_image);
    reader->interlaced_image = nullptr;
    close_png_decoder(&reader->decoder);
}
