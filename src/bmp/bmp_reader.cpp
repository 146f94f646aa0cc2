// Bands are viewed from their bottom row's first byte to the end of their top
// row; the window reloads to end with a band and reach as far down the file
// as it holds, since the bands walk the file from its end: every band costs at
// most one file read, most none.
#include "bmp/bmp_reader.h"

#include "bmp/pixel_rows.h"

bool read_bmp_palette(read_window* input, const bmp_info* info, image_palette* colors)
{
    unsigned char entries[4 * PALETTE_ENTRIES] = {};
    // A colour table may be shorter than 16 entries (GIMP writes only the
    // colours a picture uses): bytes inside the pixel rows, found from the
    // end of the file as the rows are, are no palette data and stay 0, as
    // bytes past the end of the file do.
    int64_t file_end = window_length(input);
    int64_t palette_end = file_end - static_cast<int64_t>(info->row_bytes) * info->height;
    palette_end = palette_end < file_end ? palette_end : file_end;
    int64_t present = palette_end - info->palette_offset;
    present = present < 0 ? 0 : (present > 4 * PALETTE_ENTRIES ? 4 * PALETTE_ENTRIES : present);
    if (!window_read_at(input, info->palette_offset, entries, static_cast<int32_t>(present))) {
        return false;
    }
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        colors->blue[n] = entries[4 * n];
        colors->green[n] = entries[4 * n + 1];
        colors->red[n] = entries[4 * n + 2];
    }
    return true;
}

void start_bmp_bands(bmp_reader* reader, read_window* input, const bmp_info* info)
{
    reader->file = input;
    reader->info = *info;
    reader->next_top_row = 0;
}

bool next_bmp_band(void* opaque, pixel_band* band)
{
    bmp_reader* reader = static_cast<bmp_reader*>(opaque);
    const bmp_info* info = &reader->info;
    const uint32_t top_row = reader->next_top_row;
    reader->next_top_row = static_cast<uint16_t>(top_row + TILE_SIDE);
    band->stride = -static_cast<ptrdiff_t>(info->row_bytes);
    band->row_bytes = info->row_bytes;
    band->top_row = nullptr;
    if (info->row_bytes == 0) {
        return true; // an image without columns: nothing to read
    }
    const int32_t band_bytes = TILE_SIDE * info->row_bytes;
    const int64_t band_start = pixel_row_offset(info, top_row + TILE_SIDE - 1, 0);
    const unsigned char* bottom_row = window_view(reader->file, band_start, band_bytes, reach_backward);
    if (bottom_row == nullptr) {
        return false;
    }
    band->top_row = bottom_row + static_cast<ptrdiff_t>(info->row_bytes) * (TILE_SIDE - 1);
    return true;
}
