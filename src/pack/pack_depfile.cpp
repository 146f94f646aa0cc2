// The depfile: one make rule from the outputs to every input, and an empty
// rule for each input, so that make goes on when one is removed.
#include "pack/pack_depfile.h"

#include "pack/pack_bytes.h"

namespace {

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

} // namespace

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
