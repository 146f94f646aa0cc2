// The bytes of the pack's outputs (formats: pack_outputs.h) and the byte sink
// that carries them into a file as they are, or as C or GNU as text.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"
#include "platform/output_file.h"

#include <cstdint>

struct byte_sink {
    write_stream* stream;
    pack_format format;
    int32_t column; // bytes on the current text line
};

// Text as it stands, and formatted text (the program's own formats).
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

int64_t graphics_size(const pack_options* options, const pack_memory* memory);
int64_t palette_size(const pack_memory* memory);
int64_t map_size(const pack_picture* picture);

void emit_graphics(const pack_options* options, const pack_memory* memory, byte_sink* sink);
void emit_palettes(const pack_memory* memory, byte_sink* sink);
void emit_map(const pack_options* options, const pack_picture* picture, byte_sink* sink);
