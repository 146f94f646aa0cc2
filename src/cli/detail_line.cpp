// Detail lines through the platform's error console, with the tool's prefix.
#include "cli/detail_line.h"

#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::FILE* detail_stream = nullptr; // standard error

} // namespace

void send_detail_lines_to(std::FILE* stream)
{
    detail_stream = stream;
}

void detail_line(const char* format, ...)
{
    // Standard output first: a detail belongs after the line it explains,
    // also when both streams go to one terminal or file.
    console_flush();
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::FILE* stream = detail_stream != nullptr ? detail_stream : stderr;
    std::fprintf(stream, "tilvex: %s\n", text);
    std::fflush(stream);
}
