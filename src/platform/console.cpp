// Console output through the C library's standard output.
#include "platform/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

// Prints through stdout's buffer without checking results; a failed write stays in the stream's
// error flag, which console_flush_error reads.
void console_line(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void console_printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

void console_flush()
{
    std::fflush(stdout);
}

int console_flush_error()
{
    // Cleared first, so a leftover errno is not taken for the flush's reason.
    errno = 0;
    if (std::fflush(stdout) != 0) {
        return errno != 0 ? errno : EIO;
    }
    return std::ferror(stdout) ? EIO : 0;
}
