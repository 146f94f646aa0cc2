// Error lines through the C library's standard error.
#include "platform/error_console.h"

#include <cstdarg>
#include <cstdio>

void error_line(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
