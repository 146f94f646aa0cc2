// Writing: each output's bytes go to a byte sink that stores them as they
// are, or as C or assembler text, so that every format carries the same
// bytes. Every output is created before any is written, and committed
// together.
#include "pack/pack_outputs.h"

#include "pack/pack_messages.h"
#include "platform/signal_cleanup.h"
#include "tilemap/screen_entry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

struct byte_sink {
    write_stream* stream;
    pack_format format;
    int32_t column; // bytes on the current text line
};

constexpr int32_t SINK_BYTES_A_LINE = 16;

void write_text(write_stream* stream, const char* text)
{
    stream_write(stream, reinterpret_cast<const unsigned char*>(text), static_cast<int32_t>(std::strlen(text)));
}

void write_textf(write_stream* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void write_textf(write_stream* stream, const char* format, ...)
{
    char line[512];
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
    if (sink->format == format_binary) {
        stream_write(sink->stream, bytes, count);
        return;
    }
    static const char digits[] = "0123456789ABCDEF";
    for (int32_t i = 0; i < count; ++i) {
        char text[16];
        int32_t length = 0;
        if (sink->column == 0) {
            const char* start = sink->format == format_c ? "   " : "    .byte";
            for (const char* c = start; *c != '\0'; ++c) {
                text[length++] = *c;
            }
        }
        text[length++] = sink->format == format_asm && sink->column > 0 ? ',' : ' ';
        text[length++] = '0';
        text[length++] = 'x';
        text[length++] = digits[bytes[i] >> 4];
        text[length++] = digits[bytes[i] & 15];
        if (sink->format == format_c) {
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
    if (sink->format != format_binary && sink->column > 0) {
        write_text(sink->stream, "\n");
    }
    sink->column = 0;
}

int64_t graphics_size(const pack_options* options, const pack_memory* memory)
{
    return static_cast<int64_t>(memory->stored_count) * native_tile_bytes(options->mode);
}

constexpr int32_t MONO_PALETTE_FILE_BYTES = 36;

int64_t palette_size(const pack_memory* memory)
{
    return memory->palettes.mono ? MONO_PALETTE_FILE_BYTES : static_cast<int64_t>(memory->palettes.count) * 32;
}

int64_t map_size(const pack_picture* picture)
{
    return static_cast<int64_t>(picture->tiles_wide) * picture->tiles_high * 2;
}

void emit_graphics(const pack_options* options, const pack_memory* memory, byte_sink* sink)
{
    const int32_t bytes = native_tile_bytes(options->mode);
    for (int32_t n = 0; n < memory->stored_count; ++n) {
        unsigned char native[NATIVE_TILE_MOST_BYTES];
        encode_native_tile(options->mode, memory->store.slots[n].bytes, native);
        sink_bytes(sink, native, bytes);
    }
}

void emit_palettes(const pack_memory* memory, byte_sink* sink)
{
    const pack_palettes* palettes = &memory->palettes;
    if (palettes->mono) {
        uint16_t ports[PACK_PALETTES] = {};
        for (int32_t p = 0; p < palettes->count; ++p) {
            uint16_t word = 0;
            for (int32_t e = 0; e < 4; ++e) {
                word = static_cast<uint16_t>(word | (palettes->entries[p][e] & 7) << (4 * e));
            }
            ports[palettes->number[p]] = word;
        }
        unsigned char bytes[MONO_PALETTE_FILE_BYTES];
        for (int32_t p = 0; p < PACK_PALETTES; ++p) {
            bytes[2 * p] = static_cast<unsigned char>(ports[p] & 0xFF);
            bytes[2 * p + 1] = static_cast<unsigned char>(ports[p] >> 8);
        }
        for (int32_t b = 0; b < 4; ++b) {
            bytes[32 + b] = static_cast<unsigned char>(palettes->shade_levels[2 * b] | palettes->shade_levels[2 * b + 1] << 4);
        }
        sink_bytes(sink, bytes, MONO_PALETTE_FILE_BYTES);
        return;
    }
    for (int32_t p = 0; p < palettes->count; ++p) {
        unsigned char bytes[32];
        for (int32_t e = 0; e < 16; ++e) {
            bytes[2 * e] = static_cast<unsigned char>(palettes->entries[p][e] & 0xFF);
            bytes[2 * e + 1] = static_cast<unsigned char>(palettes->entries[p][e] >> 8);
        }
        sink_bytes(sink, bytes, 32);
    }
}

void emit_map(const pack_options* options, const pack_picture* picture, byte_sink* sink)
{
    const int32_t piece_width = options->split_width > 0 ? options->split_width : picture->tiles_wide;
    const int32_t piece_height = options->split_height > 0 ? options->split_height : picture->tiles_high;
    unsigned char row_bytes[2 * (PACK_LARGEST_SIDE / 8)];
    for (int32_t top = 0; top < picture->tiles_high; top += piece_height) {
        const int32_t bottom = top + piece_height < picture->tiles_high ? top + piece_height : picture->tiles_high;
        for (int32_t left = 0; left < picture->tiles_wide; left += piece_width) {
            const int32_t right = left + piece_width < picture->tiles_wide ? left + piece_width : picture->tiles_wide;
            for (int32_t row = top; row < bottom; ++row) {
                const uint16_t* entries =
                    picture->positions + static_cast<size_t>(row) * static_cast<size_t>(picture->tiles_wide);
                for (int32_t column = left; column < right; ++column) {
                    row_bytes[2 * (column - left)] = static_cast<unsigned char>(entries[column] & 0xFF);
                    row_bytes[2 * (column - left) + 1] = static_cast<unsigned char>(entries[column] >> 8);
                }
                sink_bytes(sink, row_bytes, 2 * (right - left));
            }
        }
    }
}

const char* mode_macro(tile_mode mode)
{
    switch (mode) {
    case tile_mode_wsc_packed:
        return "wsc_packed";
    case tile_mode_wsc:
        return "wsc";
    case tile_mode_wsc_2bpp:
        return "wsc_2bpp";
    case tile_mode_ws:
        return "ws";
    }
    return "wsc_packed";
}

// One array: its opening in the format, then (the caller) its bytes, then its close.
void open_array(byte_sink* sink, const char* identifier, const char* size_macro)
{
    if (sink->format == format_c) {
        write_textf(sink->stream, "\nconst uint8_t %s[%s] = {\n", identifier, size_macro);
    } else {
        write_textf(sink->stream, "\n    .global %s\n    .balign 2\n%s:\n", identifier, identifier);
    }
    sink->column = 0;
}

void close_array(byte_sink* sink)
{
    sink_end_line(sink);
    if (sink->format == format_c) {
        write_text(sink->stream, "};\n");
    }
}

void write_source(const pack_options* options, const pack_memory* memory, const pack_names* names, write_stream* stream)
{
    byte_sink sink{stream, options->format, 0};
    char identifier[PACK_IDENTIFIER_BYTES + 16];
    char size_macro[PACK_IDENTIFIER_BYTES + 16];
    const char* header_file = names->header;
    for (const char* c = names->header; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            header_file = c + 1;
        }
    }
    if (options->format == format_c) {
        write_textf(stream, "/* Made by tilvex-pack " TILVEX_VERSION " (--mode %s): the bytes of %s.gfx, .pal and .map. */\n",
                    mode_name(options->mode), names->prefix);
        write_textf(stream, "#include \"%s\"\n", header_file);
    } else {
        write_textf(stream, "/* Made by tilvex-pack " TILVEX_VERSION " (--mode %s): the bytes of %s.gfx, .pal and .map. */\n",
                    mode_name(options->mode), names->prefix);
        write_text(stream, "    .section .rodata\n");
    }
    std::snprintf(identifier, sizeof identifier, "%s_tiles", names->identifier);
    std::snprintf(size_macro, sizeof size_macro, "%s_TILES_SIZE", names->macro);
    open_array(&sink, identifier, size_macro);
    emit_graphics(options, memory, &sink);
    close_array(&sink);
    std::snprintf(identifier, sizeof identifier, "%s_palettes", names->identifier);
    std::snprintf(size_macro, sizeof size_macro, "%s_PALETTES_SIZE", names->macro);
    open_array(&sink, identifier, size_macro);
    emit_palettes(memory, &sink);
    close_array(&sink);
    for (int32_t n = 0; n < memory->picture_count; ++n) {
        std::snprintf(identifier, sizeof identifier, "%s_map", names->map_identifiers[n]);
        std::snprintf(size_macro, sizeof size_macro, "%s_MAP_SIZE", names->map_macros[n]);
        open_array(&sink, identifier, size_macro);
        emit_map(options, &memory->pictures[n], &sink);
        close_array(&sink);
    }
}

void write_header(const pack_options* options, const pack_memory* memory, const pack_names* names, write_stream* stream)
{
    const char* macro = names->macro;
    write_textf(stream, "/* Made by tilvex-pack " TILVEX_VERSION ": what %s.%s holds. */\n", names->prefix,
                options->format == format_asm ? "s" : "c");
    write_textf(stream, "#ifndef %s_H\n#define %s_H\n\n#include <stdint.h>\n\n", macro, macro);
    write_textf(stream, "#define %s_MODE \"%s\"\n", macro, mode_macro(options->mode));
    write_textf(stream, "#define %s_BITS_PER_PIXEL %d\n", macro,
                options->mode == tile_mode_wsc_packed || options->mode == tile_mode_wsc ? 4 : 2);
    write_textf(stream, "#define %s_TILE_BYTES %d\n", macro, static_cast<int>(native_tile_bytes(options->mode)));
    write_textf(stream, "#define %s_TILE_BASE %d\n", macro, static_cast<int>(options->tile_base));
    write_textf(stream, "#define %s_TILE_COUNT %d\n", macro, static_cast<int>(memory->stored_count));
    write_textf(stream, "#define %s_TILES_SIZE %lld\n", macro, static_cast<long long>(graphics_size(options, memory)));
    write_textf(stream, "#define %s_PALETTE_BASE %d\n", macro, static_cast<int>(memory->palettes.number[0]));
    write_textf(stream, "#define %s_PALETTE_COUNT %d\n", macro, static_cast<int>(memory->palettes.count));
    write_textf(stream, "#define %s_PALETTES_SIZE %lld\n", macro, static_cast<long long>(palette_size(memory)));
    for (int32_t n = 0; n < memory->picture_count; ++n) {
        const pack_picture* picture = &memory->pictures[n];
        const char* map = names->map_macros[n];
        write_textf(stream, "#define %s_MAP_WIDTH %d\n", map, static_cast<int>(picture->tiles_wide));
        write_textf(stream, "#define %s_MAP_HEIGHT %d\n", map, static_cast<int>(picture->tiles_high));
        if (options->split_width > 0) {
            write_textf(stream, "#define %s_MAP_PIECE_WIDTH %d\n", map, static_cast<int>(options->split_width));
            write_textf(stream, "#define %s_MAP_PIECE_HEIGHT %d\n", map, static_cast<int>(options->split_height));
        }
        write_textf(stream, "#define %s_MAP_SIZE %lld\n", map, static_cast<long long>(map_size(picture)));
    }
    write_text(stream, "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n");
    write_textf(stream, "extern const uint8_t %s_tiles[%s_TILES_SIZE];\n", names->identifier, macro);
    write_textf(stream, "extern const uint8_t %s_palettes[%s_PALETTES_SIZE];\n", names->identifier, macro);
    for (int32_t n = 0; n < memory->picture_count; ++n) {
        write_textf(stream, "extern const uint8_t %s_map[%s_MAP_SIZE];\n", names->map_identifiers[n], names->map_macros[n]);
    }
    write_text(stream, "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n");
}

// A make word: spaces, '#' and '$' escaped.
void write_make_word(write_stream* stream, const char* word)
{
    for (const char* c = word; *c != '\0'; ++c) {
        if (*c == ' ' || *c == '#') {
            write_text(stream, "\\");
        } else if (*c == '$') {
            write_text(stream, "$");
        }
        stream_write(stream, reinterpret_cast<const unsigned char*>(c), 1);
    }
}

void write_depfile(const pack_options* options, const pack_memory* memory, const pack_names* names, write_stream* stream)
{
    const char* targets[PACK_MOST_PICTURES + 2];
    int32_t target_count = 0;
    if (options->format == format_binary) {
        targets[target_count++] = names->graphics;
        targets[target_count++] = names->palettes;
        for (int32_t n = 0; n < memory->picture_count; ++n) {
            targets[target_count++] = names->maps[n];
        }
    } else {
        targets[target_count++] = names->source;
        targets[target_count++] = names->header;
    }
    for (int32_t t = 0; t < target_count; ++t) {
        if (t > 0) {
            write_text(stream, " ");
        }
        write_make_word(stream, targets[t]);
    }
    write_text(stream, ":");
    const char* inputs[PACK_MOST_PICTURES + 2];
    int32_t input_count = 0;
    for (int32_t n = 0; n < options->picture_count; ++n) {
        inputs[input_count++] = options->pictures[n];
    }
    if (options->tiles_path != nullptr) {
        inputs[input_count++] = options->tiles_path;
    }
    if (options->palette_path != nullptr) {
        inputs[input_count++] = options->palette_path;
    }
    for (int32_t i = 0; i < input_count; ++i) {
        write_text(stream, " ");
        write_make_word(stream, inputs[i]);
    }
    write_text(stream, "\n");
    for (int32_t i = 0; i < input_count; ++i) {
        write_text(stream, "\n");
        write_make_word(stream, inputs[i]);
        write_text(stream, ":\n");
    }
}

void give_up(pack_memory* memory)
{
    for (int32_t n = 0; n < memory->output_count; ++n) {
        output_discard(&memory->outputs[n]);
    }
    memory->output_count = 0;
}

bool create(pack_memory* memory, const char* path, write_stream** stream)
{
    const int32_t n = memory->output_count;
    *stream = &memory->outputs[n];
    if (!output_create(*stream, path, memory->output_buffers[n], PACK_OUTPUT_BUFFER_BYTES)) {
        refused("can't create '%s': %s", path, output_error_text((*stream)->error));
        output_discard(*stream);
        give_up(memory);
        return false;
    }
    memory->output_count = n + 1;
    return true;
}

} // namespace

bool write_pack_outputs(const pack_options* options, pack_memory* memory, const pack_names* names)
{
    memory->output_count = 0;
    const char* paths[PACK_MOST_OUTPUTS];
    int32_t count = 0;
    if (options->format == format_binary) {
        paths[count++] = names->graphics;
        paths[count++] = names->palettes;
        for (int32_t n = 0; n < memory->picture_count; ++n) {
            paths[count++] = names->maps[n];
        }
    } else {
        paths[count++] = names->source;
        paths[count++] = names->header;
    }
    if (options->depfile_path != nullptr) {
        paths[count++] = options->depfile_path;
    }
    write_stream* streams[PACK_MOST_OUTPUTS];
    for (int32_t n = 0; n < count; ++n) {
        if (!create(memory, paths[n], &streams[n])) {
            return false;
        }
    }
    int32_t next = 0;
    if (options->format == format_binary) {
        byte_sink sink{streams[next++], format_binary, 0};
        emit_graphics(options, memory, &sink);
        sink.stream = streams[next++];
        emit_palettes(memory, &sink);
        for (int32_t n = 0; n < memory->picture_count; ++n) {
            sink.stream = streams[next++];
            emit_map(options, &memory->pictures[n], &sink);
        }
    } else {
        write_source(options, memory, names, streams[next++]);
        write_header(options, memory, names, streams[next++]);
    }
    if (options->depfile_path != nullptr) {
        write_depfile(options, memory, names, streams[next++]);
    }
    for (int32_t n = 0; n < count; ++n) {
        if (!output_finish(streams[n])) {
            refused("can't write '%s': %s", paths[n], output_error_text(streams[n]->error));
            give_up(memory);
            return false;
        }
    }
    const int32_t committed = output_commit(streams, count, &memory->held);
    if (committed != count) {
        refused("can't write '%s': %s", paths[committed], output_error_text(streams[committed]->error));
        release_cleanup_signals(&memory->held);
        memory->output_count = 0;
        return false;
    }
    memory->output_count = 0;
    return true;
}
