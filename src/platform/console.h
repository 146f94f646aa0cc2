// Console output: every line the tool prints goes to standard output here.
#pragma once

// Prints `text` followed by a line end.
void console_line(const char* text);

// Prints formatted text as it stands; the format is always one of the
// program's own, never outside input.
void console_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Pushes everything printed so far to the console.
void console_flush();

// Pushes everything printed so far to the console and says whether all of
// it went out: 0, or the system's error number (EIO when an earlier write
// failed and its reason is gone).
int console_flush_error();
