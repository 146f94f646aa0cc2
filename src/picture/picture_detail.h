// The readers' refusals: a status and its detail text, written into the
// reader, and the size check every format shares.
#pragma once

#include "picture/picture_reader.h"

#include <cstdint>

// Sets the reader's status and detail (printf-style) and returns the status.
picture_status refuse_picture(picture_reader* reader, picture_status status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// picture_damaged: the pixel at (x, y) has an index with no palette entry.
picture_status refuse_index(picture_reader* reader, uint32_t x, uint32_t y, unsigned index);

// picture_ok when both sides are multiples of 8, not zero and at most
// PICTURE_LARGEST_SIDE; else picture_bad_size with the nearest sizes that
// would do ("70 x 46 pixels, not multiples of 8: crop to 64 x 40 or pad to
// 72 x 48").
picture_status check_picture_size(picture_reader* reader, int64_t width, int64_t height);
