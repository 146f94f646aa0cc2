// One view of the read window a row: a refused file's rows are read once,
// front to back, and nothing is kept but the census.
#include "bmp/bmp_census.h"

#include "bmp/bmp_info.h"

#include <cstring>

void count_bmp8_indices(read_window* input, const input_facts* facts, index_census* census)
{
    std::memset(census, 0, sizeof *census);
    if (facts->kind != input_bmp || facts->bits_per_pixel != 8 || facts->compression != 0 || facts->width <= 0 ||
        facts->height == 0 || facts->height == INT32_MIN) {
        return;
    }
    const int64_t width = facts->width;
    const int64_t rows = facts->height < 0 ? -static_cast<int64_t>(facts->height) : facts->height;
    const int64_t stride = (width + 3) / 4 * 4;
    // Rows that would start inside the headers are no rows.
    const int64_t headers_end = BMP_FILE_HEADER_BYTES + static_cast<int64_t>(facts->header_size);
    if (width > input->capacity || facts->pixel_offset < headers_end ||
        facts->pixel_offset + stride * rows > window_length(input)) {
        return;
    }
    for (int64_t row = 0; row < rows; ++row) {
        const unsigned char* bytes =
            window_view(input, facts->pixel_offset + stride * row, static_cast<int32_t>(width), reach_forward);
        if (bytes == nullptr) {
            return;
        }
        census_add(census, bytes, width);
    }
    census->counted = true;
}
