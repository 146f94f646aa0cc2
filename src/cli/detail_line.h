// Detail lines: what a run found and what to do about it, on standard error,
// each starting with "tilvex: ". Standard output keeps only the console text
// that scripts read; these lines come after it.
#pragma once

#include <cstdio>

// Prints "tilvex: ", the formatted text and a line end on standard error.
// The format is always one of the program's own, never outside input.
void detail_line(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Sends the detail lines to `stream` instead of standard error, for a caller
// that runs the driver in its own process and reads them (the fuzz harness).
void send_detail_lines_to(std::FILE* stream);
