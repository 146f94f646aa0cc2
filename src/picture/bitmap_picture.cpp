// A bitmap's bands: each of its 8 rows viewed in the read window (plain
// rows) or decoded from the RLE stream, picture rows from the top.
#include "picture/bitmap_picture.h"
#include "picture/truecolour_rows.h"

#include "picture/bitmap_header.h"
#include "picture/bitmap_rle.h"
#include "picture/bitmap_rows.h"
#include "picture/picture_detail.h"

#include <cstring>

namespace {

// The mapping is its own inverse, so it turns a picture row into a stored one and back. With a
// height of 8 stored bottom-up, picture row 0 is stored row 7. `y` must be below the height, since
// the unsigned subtraction would otherwise wrap to a huge row.
uint32_t stored_row_of(const picture_reader* reader, uint32_t y)
{
    return reader->bitmap.top_down ? y : reader->facts.height - 1 - y;
}

// Returns a pointer to the row's bytes, padding included, or null, which callers turn into
// refuse_unreadable_row.
const unsigned char* view_stored_row(picture_reader* reader, uint32_t y)
{
    const bitmap_state& bitmap = reader->bitmap;
    // In a 16 x 8 picture of 8 bits with pixels at 62 and a stride of 16, the top row of a
    // bottom-up file lies at 62 + 16 * 7 = 174 and ends at byte 190.
    const int64_t offset = bitmap.pixel_offset + bitmap.row_stride * stored_row_of(reader, y);
    // The walk goes from the top down: towards the file's end when the rows
    // are stored top-down, towards its start when bottom-up.
    return window_view(&reader->file, offset, static_cast<int32_t>(bitmap.row_stride),
                       bitmap.top_down ? reach_forward : reach_backward);
}

picture_status refuse_unreadable_row(picture_reader* reader, uint32_t y)
{
    return refuse_picture(reader, picture_cant_read, "row %u could not be read: the file changed or a read failed",
                          static_cast<unsigned>(y));
}

// A picture whose alpha channel is 0 everywhere was written by a tool that
// fills the fourth byte with nothing: it is opaque, not invisible.
picture_status settle_alpha(picture_reader* reader)
{
    const uint32_t width = reader->facts.width;
    // Stops at the first row with a non-zero alpha bit, so the whole picture is read only when its
    // alpha is 0 up to the last row.
    for (uint32_t y = 0; y < reader->facts.height; ++y) {
        const unsigned char* row = view_stored_row(reader, y);
        if (row == nullptr) {
            return refuse_unreadable_row(reader, y);
        }
        if (bitmap_row_has_alpha(reader->bitmap, row, width)) {
            return picture_ok;
        }
    }
    // With the flag cleared, decode_bitmap_row gives these pixels their colours; left set, each of
    // them would become PICTURE_TRANSPARENT.
    reader->bitmap.alpha = false;
    return picture_ok;
}

} // namespace

// Each step runs only while the status is still picture_ok, so the first refusal is the one
// returned. The header comes first because the later steps read the bitmap state and facts it
// fills. Naming the kind comes last, since settle_alpha may still clear the alpha flag.
picture_status open_bitmap(picture_reader* reader)
{
    picture_status status = read_bitmap_header(reader);
    if (status == picture_ok && reader->facts.indexed) {
        build_index_table(&reader->indexed, reader->bitmap.bits, reader->facts.palette, reader->facts.palette_size);
    }
    if (status == picture_ok && reader->bitmap.alpha) {
        status = settle_alpha(reader);
    }
    if (status == picture_ok && reader->bitmap.encoding != bitmap_plain) {
        // The row starts recorded here are what preload_rle_rows and decode_rle_row look up, so no
        // RLE band can be read before this pass.
        status = scan_rle_stream(reader);
    }
    if (status == picture_ok) {
        describe_bitmap_kind(reader);
    }
    return status;
}

// Fills one band starting at reader->next_row, which it leaves for the caller to advance. There is
// no short last band: next_row + PICTURE_BAND_ROWS must not exceed the height. A refusal returns
// at once, with the rows above it already written to the band buffers.
picture_status read_bitmap_band(picture_reader* reader)
{
    const uint32_t width = reader->facts.width;
    const uint32_t top = reader->next_row;
    const bool rle = reader->bitmap.encoding != bitmap_plain;
    if (rle) {
        const uint32_t a = stored_row_of(reader, top);
        const uint32_t b = stored_row_of(reader, top + PICTURE_BAND_ROWS - 1);
        // The preload wants the lower stored row first. Bottom-up, with a height of 64 and 8 rows
        // a band, the first band's `a` is 63 and `b` is 56, so the two are swapped; top-down they
        // already rise.
        preload_rle_rows(reader, a < b ? a : b, a < b ? b : a);
    }
    for (int32_t r = 0; r < PICTURE_BAND_ROWS; ++r) {
        const uint32_t y = top + static_cast<uint32_t>(r);
        uint16_t* colors = reader->band_colors + static_cast<size_t>(r) * width;
        uint8_t* indices = reader->band_indices + static_cast<size_t>(r) * width;
        unsigned char* packed = reader->band_packed + static_cast<size_t>(r) * (width / 2);
        picture_status status;
        if (rle) {
            // An RLE row is always expanded to one index a byte first, then packed, checked or
            // coloured from there. Packing takes precedence when both packed_wanted and
            // indices_only are set.
            status = decode_rle_row(reader, stored_row_of(reader, y), indices);
            if (status == picture_ok) {
                status = reader->packed_wanted  ? pack_indexed_row(reader, indices, y, packed)
                         : reader->indices_only ? check_indexed_row(reader, indices, y)
                                                : color_indexed_row(reader, indices, y, colors);
            }
            if (status == picture_ok && reader->truecolour_wanted) {
                // An RLE row has no stored pixel bytes to hand over, hence the null row; the
                // indices stand in for them.
                bitmap_truecolour_row(reader, nullptr, indices, colors,
                                      reader->band_truecolour + static_cast<size_t>(r) * width);
            }
        } else if (reader->packed_wanted) {
            const unsigned char* row = view_stored_row(reader, y);
            if (row == nullptr) {
                return refuse_unreadable_row(reader, y);
            }
            // A negative result means that every index has a palette entry; otherwise it is the
            // column to refuse. This path never fills `indices`, so the offending value is read
            // back out of the packed row.
            const int64_t beyond = pack_index_row(reader->indexed, row, width, packed);
            status = beyond < 0 ? picture_ok
                                : refuse_index(reader, static_cast<uint32_t>(beyond), y,
                                               packed_index_at(packed, static_cast<uint32_t>(beyond)));
        } else if (reader->indices_only) {
            const unsigned char* row = view_stored_row(reader, y);
            if (row == nullptr) {
                return refuse_unreadable_row(reader, y);
            }
            // Takes `width` bytes as one index each, which holds only for rows stored at 8 bits a
            // pixel.
            std::memcpy(indices, row, width);
            status = check_indexed_row(reader, indices, y);
        } else {
            const unsigned char* row = view_stored_row(reader, y);
            if (row == nullptr) {
                return refuse_unreadable_row(reader, y);
            }
            status = decode_bitmap_row(reader, row, y, colors, indices);
            if (status == picture_ok && reader->truecolour_wanted) {
                bitmap_truecolour_row(reader, row, indices, colors,
                                      reader->band_truecolour + static_cast<size_t>(r) * width);
            }
        }
        if (status != picture_ok) {
            return status;
        }
    }
    return picture_ok;
}
