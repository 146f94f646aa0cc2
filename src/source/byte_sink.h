// The byte sink: bytes into a file as they are, or as C or GNU as text, and
// the text writes the generated files are made of.
#pragma once

#include "platform/output_file.h"

#include <cstdint>

enum sink_form { sink_binary, sink_c, sink_asm };

struct byte_sink {
    write_stream* stream;
    sink_form form;
    int32_t column; // bytes on the current text line
};

// Text as it stands, and formatted text (the program's own formats; a line
// of at most SINK_LINE_BYTES).
constexpr int32_t SINK_LINE_BYTES = 4096;
void write_text(write_stream* stream, const char* text);
void write_textf(write_stream* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Bytes through the sink: as they are, or as C ("0x12,") or assembler
// (".byte 0x12") text, 16 a line.
void sink_bytes(byte_sink* sink, const unsigned char* bytes, int32_t count);

// Ends a text line left open.
void sink_end_line(byte_sink* sink);
