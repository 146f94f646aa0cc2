// One walker serves both passes: the first runs it over every row without
// writing pixels and records where rows start, the second runs it over one
// row into the band. It trusts nothing it read in the first pass, so a file
// that changed in between is still read within bounds.
#include "picture/bitmap_rle.h"

#include "picture/picture_detail.h"

#include <cstring>

namespace {

struct rle_walk {
    int64_t position; // file offset of the next command
    uint32_t x;
    uint32_t row; // stored row, 0 first in the file
    bool ended;   // end of bitmap, or every row done
};

const char* encoding_name(const picture_reader* reader)
{
    return reader->bitmap.encoding == bitmap_rle8 ? "RLE8" : "RLE4";
}

// The picture row (from the top) of a stored row, for the messages, which
// say how it is counted.
#define ROWS_COUNTED " (rows counted from the top, from 0)"
unsigned picture_row(const picture_reader* reader, uint32_t stored_row)
{
    return reader->bitmap.top_down ? stored_row : reader->facts.height - 1 - stored_row;
}

const unsigned char* command_bytes(picture_reader* reader, rle_walk* walk, int32_t count, picture_status* status)
{
    const int64_t end = reader->bitmap.data_end;
    if (walk->position + count > end) {
        *status = refuse_picture(reader, picture_truncated,
                                 "the %s data ends at byte %lld, in row %u, before its end-of-bitmap mark" ROWS_COUNTED,
                                 encoding_name(reader), static_cast<long long>(end), picture_row(reader, walk->row));
        return nullptr;
    }
    const unsigned char* bytes = window_view(&reader->file, walk->position, count, reach_forward);
    if (bytes == nullptr) {
        *status = refuse_picture(reader, picture_cant_read, "the %s data at byte %lld could not be read",
                                 encoding_name(reader), static_cast<long long>(walk->position));
    }
    return bytes;
}

picture_status past_row(picture_reader* reader, const rle_walk& walk)
{
    return refuse_picture(reader, picture_damaged, "%s data runs past the end of row %u" ROWS_COUNTED,
                          encoding_name(reader), picture_row(reader, walk.row));
}

// Runs commands from `walk` until its row ends: an end of line, a delta to
// a later row, the end of bitmap, or (the last row's) the end of the data.
// Writes the row's pixels into `indices` when it is not null; the caller
// has set the row to index 0.
picture_status run_rle_row(picture_reader* reader, rle_walk* walk, uint8_t* indices)
{
    const uint32_t width = reader->facts.width;
    const uint32_t height = reader->facts.height;
    const bool rle4 = reader->bitmap.encoding == bitmap_rle4;
    picture_status status = picture_ok;
    for (;;) {
        const unsigned char* command = command_bytes(reader, walk, 2, &status);
        if (command == nullptr) {
            return status;
        }
        const uint32_t count = command[0];
        const uint32_t value = command[1];
        if (count > 0) {
            if (walk->x + count > width) {
                return past_row(reader, *walk);
            }
            if (indices != nullptr) {
                uint8_t* out = indices + walk->x;
                if (rle4) {
                    const uint8_t pair[2] = {static_cast<uint8_t>(value >> 4), static_cast<uint8_t>(value & 0x0F)};
                    for (uint32_t i = 0; i < count; ++i) {
                        out[i] = pair[i & 1];
                    }
                } else {
                    std::memset(out, static_cast<int>(value), count);
                }
            }
            walk->x += count;
            walk->position += 2;
            continue;
        }
        if (value == 0) { // end of line
            walk->position += 2;
            walk->row += 1;
            walk->x = 0;
            walk->ended = walk->row >= height;
            return picture_ok;
        }
        if (value == 1) { // end of bitmap
            walk->position += 2;
            walk->ended = true;
            return picture_ok;
        }
        if (value == 2) { // delta
            const unsigned char* move = command_bytes(reader, walk, 4, &status);
            if (move == nullptr) {
                return status;
            }
            const uint32_t right = move[2];
            const uint32_t up = move[3];
            if (walk->x + right > width || walk->row + up >= height) {
                return refuse_picture(reader, picture_damaged,
                                      "an %s delta of %u right and %u rows in row %u moves past the "
                                      "picture" ROWS_COUNTED,
                                      encoding_name(reader), right, up, picture_row(reader, walk->row));
            }
            walk->position += 4;
            walk->x += right;
            if (up > 0) {
                walk->row += up;
                return picture_ok;
            }
            continue;
        }
        // An absolute run of `value` pixels.
        const int32_t data_bytes = static_cast<int32_t>(rle4 ? (value + 1) / 2 : value);
        const int32_t padded = (data_bytes + 1) / 2 * 2;
        if (walk->x + value > width) {
            return past_row(reader, *walk);
        }
        const unsigned char* run = command_bytes(reader, walk, 2 + padded, &status);
        if (run == nullptr) {
            return status;
        }
        if (indices != nullptr) {
            uint8_t* out = indices + walk->x;
            for (uint32_t i = 0; i < value; ++i) {
                out[i] = rle4 ? static_cast<uint8_t>(i % 2 == 0 ? run[2 + i / 2] >> 4 : run[2 + i / 2] & 0x0F)
                              : run[2 + i];
            }
        }
        walk->x += value;
        walk->position += 2 + padded;
    }
}

} // namespace

picture_status scan_rle_stream(picture_reader* reader)
{
    const int64_t start = reader->bitmap.pixel_offset;
    const int64_t end = reader->bitmap.data_end;
    if (end - start > int64_t{UINT32_MAX}) {
        return refuse_picture(reader, picture_unsupported, "%s data of %lld bytes: at most 4 GiB is read",
                              encoding_name(reader), static_cast<long long>(end - start));
    }
    rle_row_start* rows = reader->held.rle_rows;
    const uint32_t height = reader->facts.height;
    rle_walk walk{start, 0, 0, false};
    uint32_t next_unrecorded = 0;
    while (!walk.ended) {
        const uint32_t row = walk.row;
        for (; next_unrecorded < row; ++next_unrecorded) {
            rows[next_unrecorded] = rle_row_start{0, 0, 0, 1}; // passed over by a delta
        }
        rows[row] = rle_row_start{static_cast<uint32_t>(walk.position - start), 0, static_cast<uint16_t>(walk.x), 0};
        next_unrecorded = row + 1;
        const picture_status status = run_rle_row(reader, &walk, nullptr);
        if (status != picture_ok) {
            return status;
        }
        rows[row].end = static_cast<uint32_t>(walk.position - start);
    }
    for (; next_unrecorded < height; ++next_unrecorded) {
        rows[next_unrecorded] = rle_row_start{0, 0, 0, 1}; // after the end of bitmap
    }
    return picture_ok;
}

void preload_rle_rows(picture_reader* reader, uint32_t first_stored, uint32_t last_stored)
{
    const rle_row_start* rows = reader->held.rle_rows;
    int64_t low = -1;
    int64_t high = -1;
    for (uint32_t s = first_stored; s <= last_stored; ++s) {
        if (rows[s].empty != 0) {
            continue;
        }
        low = low < 0 || rows[s].offset < low ? rows[s].offset : low;
        high = rows[s].end > high ? rows[s].end : high;
    }
    const int64_t span = high - low;
    if (low < 0 || span <= 0 || span > reader->file.capacity) {
        return;
    }
    // The rows are met from the last stored one back to the first: the
    // window ends with the band and reaches back towards the file's start,
    // where the next band's rows lie. A failure here shows in the decoding.
    window_view(&reader->file, reader->bitmap.pixel_offset + low, static_cast<int32_t>(span), reach_backward);
}

picture_status decode_rle_row(picture_reader* reader, uint32_t stored_row, uint8_t* indices)
{
    const uint32_t width = reader->facts.width;
    std::memset(indices, 0, width);
    const rle_row_start& start = reader->held.rle_rows[stored_row];
    if (start.empty != 0) {
        return picture_ok;
    }
    rle_walk walk{reader->bitmap.pixel_offset + start.offset, start.column, stored_row, false};
    return run_rle_row(reader, &walk, indices);
}
