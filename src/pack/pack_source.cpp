// The C and assembler outputs: every array with the binary files' bytes,
// handed to the source writer with the defines that say what they hold.
#include "pack/pack_source.h"

#include "pack/pack_bytes.h"
#include "modes/tile_modes.h"
#include "source/source_writer.h"

#include <cstdio>

namespace {

// What each array's bytes are made of.
struct array_context {
    const pack_options* options;
    const pack_memory* memory;
    // Read only by emit_map_array; the other arrays are given 0.
    int32_t picture;
};

// A stream, where there is one, takes the place of the raw tiles. The size describe_pack gives for
// the array has to match the branch taken here.
void emit_tiles_array(const void* context, byte_sink* sink)
{
    const array_context* from = static_cast<const array_context*>(context);
    const pack_compressed* compressed = &from->memory->compressed;
    if (compressed->streams[0] != nullptr) {
        sink_bytes(sink, compressed->streams[0], static_cast<int32_t>(compressed->sizes[0]));
    } else {
        emit_graphics(from->options, from->memory, sink);
    }
}

// Palettes are written raw even when the pack is compressed.
void emit_palette_array(const void* context, byte_sink* sink)
{
    const array_context* from = static_cast<const array_context*>(context);
    emit_palettes(from->options, from->memory, sink);
}

void emit_shade_array(const void* context, byte_sink* sink)
{
    emit_shades(static_cast<const array_context*>(context)->memory, sink);
}

// Stream 0 is the tiles', so picture n has stream n + 1: the first picture's map is stream 1. A
// null stream means the map is written raw.
void emit_map_array(const void* context, byte_sink* sink)
{
    const array_context* from = static_cast<const array_context*>(context);
    const pack_compressed* compressed = &from->memory->compressed;
    if (compressed->streams[1 + from->picture] != nullptr) {
        sink_bytes(sink, compressed->streams[1 + from->picture],
                   static_cast<int32_t>(compressed->sizes[1 + from->picture]));
    } else {
        emit_map(from->options, &from->memory->input.pictures[from->picture], sink);
    }
}

// Every array and define of the pack, in the order the files list them.
struct pack_source {
    // Room for one map a picture and the three arrays of the whole pack: tiles, palette and, in
    // ws, shade.
    array_context contexts[PACK_MOST_PICTURES + 3];
    source_array arrays[PACK_MOST_PICTURES + 3];
    // A picture adds at most five defines: width, height, the two piece sizes and the raw size.
    // The pack itself adds seven, and two more when compressed, which the ten cover.
    source_define defines[10 + 5 * PACK_MOST_PICTURES];
    char made_by[96];
    source_file file;
};

// Appends at the current count without a bounds check, so a new define in describe_pack must fit
// the room in pack_source. The parentheses keep a negative value whole inside a larger expression:
// -1 is written (-1).
void add_define(pack_source* source, const char* base, const char* word, long long value)
{
    source_define* define = &source->defines[source->file.define_count++];
    define->base = base;
    define->word = word;
    std::snprintf(define->value, sizeof define->value, "(%lld)", value);
}

// Fills `source` in place. Its file points to the arrays, defines and text in the same record, and
// each array to its context there, so the record must not be copied or moved once described.
void describe_pack(const pack_options* options, const pack_memory* memory, const pack_names* names, pack_source* source)
{
    source_file* file = &source->file;
    *file = source_file{};
    file->form = options->format == format_asm ? sink_asm : sink_c;
    file->target = options->target_host ? target_host : target_wonderful;
    file->bank = options->bank;
    std::snprintf(source->made_by, sizeof source->made_by, "tilvex-pack " TILVEX_VERSION " --mode %s",
                  mode_facts(options->mode).typed);
    file->made_by = source->made_by;
    file->guard = names->symbol;
    file->arrays = source->arrays;
    file->defines = source->defines;
    const char* symbol = names->symbol;
    // Filled by hand because add_define writes only numbers, and this value is a quoted string.
    source_define* mode = &source->defines[file->define_count++];
    mode->base = symbol;
    mode->word = "mode";
    const tile_mode_facts& facts = mode_facts(options->mode);
    std::snprintf(mode->value, sizeof mode->value, "\"%s\"", facts.identifier);
    add_define(source, symbol, "bits_per_pixel", facts.bits_per_pixel);
    add_define(source, symbol, "tile_bytes", facts.tile_bytes);
    add_define(source, symbol, "tile_base", options->tile_base);
    add_define(source, symbol, "tile_count", memory->stored.count);
    // The palette file starts at the base (in ws the palettes used may start
    // later in their group).
    add_define(source, symbol, "palette_base", options->palette_base);
    add_define(source, symbol, "palette_count", memory->palettes.count);
    for (int32_t n = 0; n < memory->input.picture_count; ++n) {
        const pack_picture* picture = &memory->input.pictures[n];
        const char* map = names->map_symbols[n];
        add_define(source, map, "map_width", picture->tiles_wide);
        add_define(source, map, "map_height", picture->tiles_high);
        // The piece sizes are defined only when the maps are split.
        if (options->split_width > 0) {
            add_define(source, map, "map_piece_width", options->split_width);
            add_define(source, map, "map_piece_height", options->split_height);
        }
    }
    // An array and its context share one index. Nothing is emitted here: the writer gets the
    // function and context to call, so `size` must already equal the number of bytes that function
    // will give.
    const auto add_array = [&](const char* base, const char* word, int64_t size, void (*emit)(const void*, byte_sink*),
                               int32_t picture) {
        const int32_t n = file->array_count++;
        source->contexts[n] = array_context{options, memory, picture};
        source->arrays[n] = source_array{base, word, size, emit, &source->contexts[n]};
    };
    // --compress: the arrays hold the streams; their raw sizes stand beside.
    const pack_compressed* compressed = &memory->compressed;
    if (options->compressed) {
        source_define* format = &source->defines[file->define_count++];
        format->base = symbol;
        format->word = "compression";
        std::snprintf(format->value, sizeof format->value, "\"%s\"", compress_format_name(options->compression));
        add_define(source, symbol, "tiles_raw_size", compressed->raw_sizes[0]);
        // With raw maps the loop ends before its first turn, since a map's raw size is then simply
        // its array's size.
        for (int32_t n = 0; n < memory->input.picture_count && !options->raw_maps; ++n) {
            add_define(source, names->map_symbols[n], "map_raw_size", compressed->raw_sizes[1 + n]);
        }
    }
    add_array(symbol, "tiles", options->compressed ? compressed->sizes[0] : graphics_size(options, memory),
              emit_tiles_array, 0);
    add_array(symbol, "palette", palette_size(options, memory), emit_palette_array, 0);
    if (options->mode == tile_mode_ws) {
        add_array(symbol, "shade", shade_size(), emit_shade_array, 0);
    }
    // Maps come last, in picture order: a ws pack of two pictures has tiles, palette and shade as
    // arrays 0 to 2 and the maps as 3 and 4.
    for (int32_t n = 0; n < memory->input.picture_count; ++n) {
        add_array(names->map_symbols[n], "map",
                  options->compressed && !options->raw_maps ? compressed->sizes[1 + n]
                                                            : map_size(&memory->input.pictures[n]),
                  emit_map_array, n);
    }
}

} // namespace

// The description lives on the stack, which is enough because the writer uses it only during this
// call.
void write_source(const pack_options* options, const pack_memory* memory, const pack_names* names, write_stream* stream)
{
    pack_source source;
    describe_pack(options, memory, names, &source);
    write_source_data(&source.file, stream);
}

// Builds its description with the same function as write_source, so the sizes and names declared
// agree with the data when both are given the same pack.
void write_header(const pack_options* options, const pack_memory* memory, const pack_names* names, write_stream* stream)
{
    pack_source source;
    describe_pack(options, memory, names, &source);
    write_source_header(&source.file, stream);
}
