// libspng reads the file through a callback over the caller's read window and
// decodes in its own format (SPNG_FMT_PNG: the samples as the file packs
// them); each row is then packed to 4-bit indices and checked here. A 4-bit
// row is decoded straight into its place in the band, already in the band's
// form.
#include "png/png_reader.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>

namespace {


// Bounds on what libspng keeps of a chunk other than the image data (text,
// profiles): a hostile file cannot make memory grow past them.
constexpr size_t CHUNK_LIMIT = 4u * 1024 * 1024;

const unsigned char PNG_SIGNATURE[PNG_SIGNATURE_BYTES] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Offsets in the file of the header's bit depth and colour type: after the
// signature, the chunk's length and type, width and height.
constexpr int64_t IHDR_DEPTH_OFFSET = 24;

constexpr int64_t CHUNK_FRAME_BYTES = 12; // length, type and CRC
constexpr uint32_t LONGEST_CHUNK = 0x7FFFFFFF;

struct chunk_header {
    uint32_t length;
    char type[4];
};

// The header of the chunk at `at`; false when the file has no whole header
// there (or it could not be read: then reader->read_failed).
bool read_chunk_header(png_reader* reader, int64_t at, chunk_header* header)
{
    unsigned char bytes[8];
    if (window_length(reader->file) - at < 8) {
        return false;
    }
    if (!window_read_at(reader->file, at, bytes, 8)) {
        reader->read_failed = true;
        return false;
    }
    header->length = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                     static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    std::memcpy(header->type, bytes + 4, 4);
    return true;
}

bool is_ancillary(const chunk_header& header)
{
    return (header.type[0] & 0x20) != 0;
}

bool is_type(const chunk_header& header, const char* type)
{
    return std::memcmp(header.type, type, 4) == 0;
}

// Whether the run of ancillary chunks starting at `at` goes to libspng: only
// when it lies between two IDATs, which libspng refuses ("ends early").
void decide_ancillary_run(png_reader* reader, int64_t at)
{
    const int64_t file_length = window_length(reader->file);
    chunk_header header{};
    while (read_chunk_header(reader, at, &header) && is_ancillary(header) && header.length <= LONGEST_CHUNK &&
           at + CHUNK_FRAME_BYTES + header.length <= file_length) {
        at += CHUNK_FRAME_BYTES + header.length;
    }
    reader->ancillary_decided_until = at;
    reader->keep_ancillary = reader->after_idat && read_chunk_header(reader, at, &header) && is_type(header, "IDAT");
}

// At the chunk boundary libspng has reached: leaves out the ancillary chunks
// it needs not see and notes the next boundary. False when the stream must
// stop here: a second PLTE, or a read that failed.
bool enter_chunk(png_reader* reader)
{
    const int64_t file_length = window_length(reader->file);
    for (;;) {
        chunk_header header{};
        if (!read_chunk_header(reader, reader->position, &header)) {
            reader->next_chunk = -1; // libspng finds the file cut short
            return !reader->read_failed;
        }
        const bool whole = header.length <= LONGEST_CHUNK &&
                           reader->position + CHUNK_FRAME_BYTES + header.length <= file_length;
        const int64_t end = reader->position + CHUNK_FRAME_BYTES + header.length;
        // The first chunk is IHDR, or libspng refuses it; never left out.
        if (reader->position > PNG_SIGNATURE_BYTES && is_ancillary(header) && whole) {
            if (reader->position >= reader->ancillary_decided_until) {
                decide_ancillary_run(reader, reader->position);
                if (reader->read_failed) {
                    return false;
                }
            }
            if (!reader->keep_ancillary) {
                reader->position = end;
                continue;
            }
        } else if (!is_ancillary(header)) {
            if (is_type(header, "PLTE") && ++reader->palettes > 1) {
                reader->duplicate_palette = true;
                return false;
            }
            reader->after_idat = is_type(header, "IDAT");
        }
        reader->next_chunk = header.length <= LONGEST_CHUNK ? end : -1;
        return true;
    }
}

int read_png_bytes(spng_ctx*, void* user, void* destination, size_t length)
{
    png_reader* reader = static_cast<png_reader*>(user);
    unsigned char* out = static_cast<unsigned char*>(destination);
    const int64_t file_length = window_length(reader->file);
    bool served = false;
    while (length > 0) {
        if (reader->position == reader->next_chunk && !enter_chunk(reader)) {
            return SPNG_IO_ERROR;
        }
        if (reader->position >= file_length) {
            reader->ended_at_eof = !served;
            reader->short_of_bytes = true;
            return SPNG_IO_EOF;
        }
        size_t piece = length < static_cast<size_t>(reader->file->capacity) ? length
                                                                            : static_cast<size_t>(reader->file->capacity);
        if (reader->next_chunk > reader->position && static_cast<int64_t>(piece) > reader->next_chunk - reader->position) {
            piece = static_cast<size_t>(reader->next_chunk - reader->position);
        }
        if (static_cast<int64_t>(piece) > file_length - reader->position) {
            reader->short_of_bytes = true;
            return SPNG_IO_EOF;
        }
        if (!window_read_at(reader->file, reader->position, out, static_cast<int32_t>(piece))) {
            reader->read_failed = true;
            return SPNG_IO_ERROR;
        }
        reader->position += static_cast<int64_t>(piece);
        out += piece;
        length -= piece;
        served = true;
    }
    return 0;
}

int32_t decoded_row_bytes(const png_reader* reader)
{
    return static_cast<int32_t>(static_cast<int64_t>(reader->width) * reader->bit_depth / 8);
}

// The status for a libspng error, the reader's own findings first.
png_status status_of_error(const png_reader* reader, int error)
{
    if (reader->read_failed) {
        return png_unreadable;
    }
    if (reader->duplicate_palette) {
        return png_chunk_order;
    }
    switch (error) {
    case SPNG_IO_EOF:
    case SPNG_EOF:
        return reader->ended_at_eof && reader->rows_done == reader->height ? png_no_iend : png_truncated;
    case SPNG_ECHUNK_CRC:
        return png_crc_mismatch;
    case SPNG_EZLIB:
    case SPNG_EZLIB_INIT:
    case SPNG_EIDAT_STREAM:
        return png_zlib_error;
    case SPNG_EIDAT_TOO_SHORT:
        return png_data_ends_early;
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
        return png_chunk_order;
    case SPNG_ENOPLTE:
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
        spng_row_info info{};
        int error = spng_get_row_info(reader->context, &info);
        if (error != 0) {
            return fail_with_error(reader, error);
        }
        if (info.row_num >= reader->height) {
            return fail(reader, png_damaged, SPNG_EINTERNAL);
        }
        unsigned char* row = interlaced_image + static_cast<size_t>(row_bytes) * info.row_num;
        error = spng_decode_row(reader->context, row, static_cast<size_t>(row_bytes));
        if (error == SPNG_EOI) {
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
    int error = spng_decode_chunks(reader->context);
    if (error != 0) {
        return fail_with_error(reader, error);
    }
    if (reader->short_of_bytes) {
        return fail(reader, png_truncated, SPNG_IO_EOF);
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
    return window_read_at(reader->file, PNG_SIGNATURE_BYTES + 4, type, 4) && std::memcmp(type, "IHDR", 4) == 0;
}

// A header libspng refuses for its bit depth or colour type may still be one
// of the kinds named in the refusals (16-bit indexed colour does not exist).
bool header_is_of_other_kind(png_reader* reader)
{
    unsigned char fields[2];
    if (!window_read_at(reader->file, IHDR_DEPTH_OFFSET, fields, 2)) {
        return false;
    }
    reader->bit_depth = fields[0];
    reader->color_type = fields[1];
    return fields[1] != SPNG_COLOR_TYPE_INDEXED || fields[0] == 16;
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
    return std::memcmp(start, PNG_SIGNATURE, PNG_SIGNATURE_BYTES) == 0 ? signature_png : signature_other;
}

png_status open_png(png_reader* reader, read_window* input, image_palette* colors, png_buffers* buffers)
{
    std::memset(reader, 0, sizeof *reader);
    reader->file = input;
    reader->buffers = buffers;
    reader->status = png_ok;
    reader->next_chunk = PNG_SIGNATURE_BYTES;
    reader->context = spng_ctx_new(0);
    if (reader->context == nullptr) {
        return refuse(reader, png_damaged, SPNG_EMEM);
    }
    spng_set_png_stream(reader->context, read_png_bytes, reader);
    spng_set_chunk_limits(reader->context, CHUNK_LIMIT, CHUNK_LIMIT);

    spng_ihdr header{};
    int error = spng_get_ihdr(reader->context, &header);
    if (error != 0 && !reader->read_failed && window_length(input) >= PNG_SIGNATURE_BYTES + 8 &&
        !ihdr_comes_first(reader)) {
        return refuse(reader, reader->read_failed ? png_unreadable : png_chunk_order, error);
    }
    if (error != 0) {
        if ((error == SPNG_EBIT_DEPTH || error == SPNG_ECOLOR_TYPE) && header_is_of_other_kind(reader)) {
            return refuse(reader, png_not_indexed);
        }
        return refuse(reader, status_of_error(reader, error), error);
    }
    reader->width = header.width;
    reader->height = header.height;
    reader->bit_depth = header.bit_depth;
    reader->color_type = header.color_type;
    reader->interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    if (header.color_type != SPNG_COLOR_TYPE_INDEXED || header.bit_depth > 8) {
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

    spng_plte entries{};
    error = spng_get_plte(reader->context, &entries);
    if (error == SPNG_ECHUNKAVAIL) {
        return refuse(reader, reader->read_failed ? png_unreadable : png_no_palette);
    }
    if (error != 0) {
        return refuse(reader, status_of_error(reader, error), error);
    }
    reader->palette_entries = static_cast<int32_t>(entries.n_entries);
    reader->index_limit = reader->palette_entries < PALETTE_ENTRIES ? reader->palette_entries : PALETTE_ENTRIES;
    std::memset(colors, 0, sizeof *colors);
    for (int32_t n = 0; n < reader->index_limit; ++n) {
        colors->red[n] = entries.entries[n].red;
        colors->green[n] = entries.entries[n].green;
        colors->blue[n] = entries.entries[n].blue;
    }

    error = spng_decode_image(reader->context, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE);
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
            int error = spng_decode_row(reader->context, target, static_cast<size_t>(decoded_bytes));
            if (error != 0 && error != SPNG_EOI) {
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
bool count_rows(spng_ctx* context, const spng_ihdr* header, unsigned char* decoded_row, index_census* census)
{
    const bool interlaced = header->interlace_method != SPNG_INTERLACE_NONE;
    for (;;) {
        spng_row_info info{};
        if (spng_get_row_info(context, &info) != 0 || info.pass < 0 || info.pass > 6) {
            return false;
        }
        int error = spng_decode_row(context, decoded_row, header->width);
        if (error != 0 && error != SPNG_EOI) {
            return false;
        }
        if (interlaced) {
            for (uint32_t x = ADAM7_FIRST_COLUMN[info.pass]; x < header->width; x += ADAM7_COLUMN_STEP[info.pass]) {
                census_add(census, decoded_row + x, 1);
            }
        } else {
            census_add(census, decoded_row, header->width);
        }
        if (error == SPNG_EOI) {
            return true;
        }
    }
}

} // namespace

void count_png_indices(png_reader* reader)
{
    std::memset(&reader->census, 0, sizeof reader->census);
    reader->fault_transparent = false;
    png_reader again;
    std::memset(&again, 0, sizeof again);
    again.file = reader->file;
    spng_ctx* context = spng_ctx_new(0);
    if (context == nullptr) {
        return;
    }
    spng_set_png_stream(context, read_png_bytes, &again);
    spng_set_chunk_limits(context, CHUNK_LIMIT, CHUNK_LIMIT);
    spng_ihdr header{};
    if (spng_get_ihdr(context, &header) == 0 && header.color_type == SPNG_COLOR_TYPE_INDEXED &&
        header.bit_depth == 8 && header.width <= PNG_LARGEST_SIDE) {
        spng_trns transparency{};
        if (spng_get_trns(context, &transparency) == 0 && reader->fault_index < transparency.n_type3_entries) {
            reader->fault_transparent = transparency.type3_alpha[reader->fault_index] == 0;
        }
        if (spng_decode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) == 0) {
            reader->census.counted = count_rows(context, &header, reader->buffers->decoded_row, &reader->census);
        }
    }
    spng_ctx_free(context);
}

void close_png(png_reader* reader)
{
    std::free(reader->interlaced_image);
    reader->interlaced_image = nullptr;
    if (reader->context != nullptr) {
        spng_ctx_free(reader->context);
        reader->context = nullptr;
    }
}
