// The sink writes each byte as two hexadecimal digits, so that every form
// carries the same bytes.
#include "source/byte_sink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t SINK_BYTES_A_LINE = 16;

} // namespace

void write_text(write_stream* stream, const char* text)
{
    stream_write(stream, reinterpret_cast<const unsigned char*>(text), static_cast<int32_t>(std::strlen(text)));
}

void write_textf(write_stream* stream, const char* format, ...)
{
    // vsnprintf returns the length the whole text would have had, so text too long for the buffer
    // is cut to its first 4095 bytes. A format error gives a negative length and writes nothing.
    char line[SINK_LINE_BYTES];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0) {
        stream_write(stream, reinterpret_cast<const unsigned char*>(line),
                     length < static_cast<int>(sizeof line) ? length : static_cast<int>(sizeof line) - 1);
    }
}

void sink_bytes(byte_sink* sink, const unsigned char* bytes, int32_t count)
{
    // The column stays untouched here, so sink_end_line adds no newline to binary output.
    if (sink->form == sink_binary) {
        stream_write(sink->stream, bytes, count);
        return;
    }
    static const char digits[] = "0123456789ABCDEF";
    for (int32_t i = 0; i < count; ++i) {
        // The longest piece is 14 bytes: the assembler's 9-byte line start, a space and four
        // characters of value.
        char text[16];
        int32_t length = 0;
        // The column lives in the sink, so a text line begun by one call is continued by the next.
        if (sink->column == 0) {
            const char* start = sink->form == sink_c ? "   " : "    .byte";
            for (const char* c = start; *c != '\0'; ++c) {
                text[length++] = *c;
            }
        }
        // Assembler commas go before each value but the line's first, so no line ends in one: "
        // .byte 0x1F,0x02". C puts its comma after each value, as an initialiser may end in one.
        text[length++] = sink->form == sink_asm && sink->column > 0 ? ',' : ' ';
        text[length++] = '0';
        text[length++] = 'x';
        text[length++] = digits[bytes[i] >> 4];
        text[length++] = digits[bytes[i] & 15];
        if (sink->form == sink_c) {
            text[length++] = ',';
        }
        sink->column += 1;
        if (sink->column == SINK_BYTES_A_LINE) {
            text[length++] = '\n';
            sink->column = 0;
        }
        stream_write(sink->stream, reinterpret_cast<const unsigned char*>(text), length);
    }
}

void sink_end_line(byte_sink* sink)
{
    // A full line has already had its newline and set the column to 0, so no blank line follows
    // it.
    if (sink->form != sink_binary && sink->column > 0) {
        write_text(sink->stream, "\n");
    }
    sink->column = 0;
}
