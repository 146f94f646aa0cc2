// The C and assembler outputs: every array with the binary files' bytes,
// and the header that declares them and says what they hold.
#include "pack/pack_source.h"

#include "pack/pack_bytes.h"

#include <cstdio>
#include <cstring>

namespace {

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

} // namespace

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
    write_textf(stream, "#define %s_MODE \"%s\"\n", macro, mode_facts(options->mode).identifier);
    write_textf(stream, "#define %s_BITS_PER_PIXEL %d\n", macro,
                static_cast<int>(mode_facts(options->mode).bits_per_pixel));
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
