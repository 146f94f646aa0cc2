// Refusal texts. Sizes are printed as the file gives them; the suggestions
// name only sizes that are themselves readable.
#include "picture/picture_detail.h"

#include <cstdarg>
#include <cstdio>

// A text longer than the detail buffer is cut to fit and still ends in a null. The status is
// returned so that a caller can refuse in one return statement, and it stays in the reader, where
// read_picture_band finds it.
picture_status refuse_picture(picture_reader* reader, picture_status status, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(reader->detail, sizeof reader->detail, format, arguments);
    va_end(arguments);
    reader->status = status;
    return status;
}

picture_status refuse_index(picture_reader* reader, uint32_t x, uint32_t y, unsigned index)
{
    // Takes the palette size from the reader's facts, so these must be filled before a row is
    // checked.
    return refuse_picture(reader, picture_damaged, "the pixel at x %u, y %u has index %u; the palette has %d entries",
                          static_cast<unsigned>(x), static_cast<unsigned>(y), index,
                          static_cast<int>(reader->facts.palette_size));
}

namespace {

constexpr int64_t SIDE_STEP = PICTURE_BAND_ROWS;

// 70 gives 64; a side below 8 gives 0.
int64_t round_down(int64_t side)
{
    return side / SIDE_STEP * SIDE_STEP;
}

// 70 gives 72; a multiple of 8 stays as it is.
int64_t round_up(int64_t side)
{
    return (side + SIDE_STEP - 1) / SIDE_STEP * SIDE_STEP;
}

} // namespace

picture_status check_picture_size(picture_reader* reader, int64_t width, int64_t height)
{
    const long long w = width;
    const long long h = height;
    // Tested first, so the rounding below works on positive sides only.
    if (width <= 0 || height <= 0) {
        return refuse_picture(reader, picture_bad_size, "%lld x %lld pixels: the picture is empty", w, h);
    }
    const int64_t largest = PICTURE_LARGEST_SIDE;
    if (width > largest || height > largest) {
        return refuse_picture(reader, picture_bad_size, "%lld x %lld pixels: a side may be %lld pixels at most", w, h,
                              static_cast<long long>(largest));
    }
    if (width % SIDE_STEP == 0 && height % SIDE_STEP == 0) {
        return picture_ok;
    }
    const long long crop_w = round_down(width);
    const long long crop_h = round_down(height);
    const long long pad_w = round_up(width);
    const long long pad_h = round_up(height);
    // A side within the limit rounds up within it too (the limit is a multiple of 8).
    if (crop_w > 0 && crop_h > 0) {
        // Cropping is offered only when both sides keep at least 8 pixels.
        return refuse_picture(reader, picture_bad_size,
                              "%lld x %lld pixels, not multiples of 8: crop to %lld x %lld or pad to %lld x %lld", w, h,
                              crop_w, crop_h, pad_w, pad_h);
    }
    // 100 x 5 would crop to 96 x 0, an empty picture, so only padding to 104 x 8 is named.
    return refuse_picture(reader, picture_bad_size, "%lld x %lld pixels, not multiples of 8: pad to %lld x %lld", w, h,
                          pad_w, pad_h);
}
