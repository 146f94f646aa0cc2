// Error lines on standard error, for tools whose standard output may carry
// data or is read by scripts (tilvex-view). tilvex itself prints its errors
// through console.h.
#pragma once

// Prints formatted text followed by a line end on standard error; the format
// is always one of the program's own, never outside input.
void error_line(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
