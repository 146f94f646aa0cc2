// Header reading: the depth and multiple-of-8 tests first, in that order, then
// the faults the row addressing cannot survive.
#include "bmp/bmp_info.h"

namespace {

// A file ending right here can still be judged on its depth and size.
constexpr int64_t BMP_SHORTEST_HEADER = BMP_BITS_AT + 1; // through the bits-per-pixel byte
constexpr int64_t BMP_LARGEST_FILE = INT32_MAX;

// The header fields the tests read all lie before the image size; a file
// shorter than that gives 0 for the bytes it does not have.
constexpr int32_t HEADER_BYTES_READ = BMP_IMAGE_SIZE_AT;

// Dropping the high bits does not disturb the multiple-of-8 test, which needs the low three. A
// width of 65540 becomes 4 and fails that test; 65544 becomes 8, passes it, and is refused as too
// large in check_layout.
uint16_t low_half(uint32_t field)
{
    return static_cast<uint16_t>(field & 0xFFFFu);
}

bool is_negative(uint32_t field)
{
    return (field & 0x80000000u) != 0;
}

bmp_status check_layout(const unsigned char* header, int64_t length, bmp_info* info, uint32_t width_field,
                        uint32_t height_field)
{
    if (bmp_u32_at(header, BMP_COMPRESSION_AT) != BMP_BI_RGB) {
        return bmp_compressed;
    }
    // Must precede the size test: a negative height read as unsigned exceeds 0xFFFF and would be
    // reported as too large.
    if (is_negative(height_field)) {
        return bmp_top_down;
    }
    // Once past this, info->width and info->height hold the full header values, and the row
    // arithmetic below can rely on them.
    if (is_negative(width_field) || width_field > 0xFFFFu || height_field > 0xFFFFu) {
        return bmp_too_large;
    }
    uint32_t header_size = bmp_u32_at(header, BMP_INFO_SIZE_AT);
    if (header_size < static_cast<uint32_t>(BMP_MIN_INFO_HEADER_BYTES)) {
        return bmp_bad_header_size;
    }
    // Computed in 64 bits because the header size is an arbitrary 32-bit value from the file.
    int64_t pixel_bytes = static_cast<int64_t>(info->row_bytes) * info->height;
    int64_t headers_end = BMP_FILE_HEADER_BYTES + static_cast<int64_t>(header_size);
    if (length < headers_end + pixel_bytes) {
        return bmp_truncated;
    }
    if (length > BMP_LARGEST_FILE) {
        return bmp_file_too_large;
    }
    // The narrowing fits, as headers_end is at most the length, which was just held to INT32_MAX.
    info->palette_offset = static_cast<int32_t>(headers_end);
    return bmp_ok;
}

} // namespace

// The fields of `info` are filled before the depth and size tests, so they are set for those
// refusals too; bmp_too_short and bmp_unreadable leave `info` untouched.
bmp_status read_bmp_info(read_window* input, bmp_info* info)
{
    int64_t length = window_length(input);
    if (length < BMP_SHORTEST_HEADER) {
        return bmp_too_short;
    }
    unsigned char header[HEADER_BYTES_READ] = {};
    int32_t present = static_cast<int32_t>(length < HEADER_BYTES_READ ? length : HEADER_BYTES_READ);
    if (!window_read_at(input, 0, header, present)) {
        return bmp_unreadable;
    }
    // Clamped, since an oversized file is refused last and may first fail another test with this
    // field already set.
    info->file_size = static_cast<int32_t>(length > BMP_LARGEST_FILE ? BMP_LARGEST_FILE : length);
    uint32_t width_field = bmp_u32_at(header, BMP_WIDTH_AT);
    uint32_t height_field = bmp_u32_at(header, BMP_HEIGHT_AT);
    info->width = low_half(width_field);
    info->height = low_half(height_field);
    info->bits_per_pixel = header[BMP_BITS_AT];
    info->row_bytes = static_cast<uint16_t>(info->width / 2);
    info->palette_offset = BMP_PALETTE_OFFSET;

    if (info->bits_per_pixel != 4) {
        return bmp_bad_depth;
    }
    if ((info->width & 7u) != 0 || (info->height & 7u) != 0) {
        return bmp_bad_size;
    }
    return check_layout(header, length, info, width_field, height_field);
}
