// The compression step: each output's raw bytes made once more, into memory,
// exactly as the writers make them (pack_bytes.h), then compressed.
#include "pack/pack_compress.h"

#include "pack/pack_bytes.h"
#include "pack/pack_messages.h"
#include "platform/console.h"
#include "source/byte_sink.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Rounds up to a multiple of 64 by adding 63 and clearing the low six bits: 0 stays 0, 64 stays
// 64, and 100 becomes 163, then 128. The parts of the one allocation below therefore start at
// multiples of 64 bytes from its start.
size_t aligned(size_t bytes)
{
    return (bytes + 63) & ~size_t{63};
}

// The output as the user knows it: its file, or its array in the C or asm file.
void describe_output(const pack_options* options, const pack_names* names, int32_t output, char* text, size_t size)
{
    // Output 0 is the tiles and output n the map of picture n - 1; the arrays of `compressed` use
    // the same numbering.
    if (options->format == format_binary) {
        std::snprintf(text, size, "%s", output == 0 ? names->graphics : names->maps[output - 1]);
    } else {
        std::snprintf(text, size, "%s_%s in %s", output == 0 ? names->symbol : names->map_symbols[output - 1],
                      output == 0 ? "tiles" : "map", names->source);
    }
}

// The tiles, and each picture's map (sprites have none; --raw-maps keeps them raw).
int32_t output_count(const pack_options* options, const pack_memory* memory)
{
    // With three pictures and maps to compress this gives 4, outputs 0 to 3.
    return packs_sprites(options) || options->raw_maps ? 1 : 1 + memory->input.picture_count;
}

// The words fit into the refusal's sentence between "but" and "at most".
const char* largest_input_reason(compress_format format)
{
    return format == compress_format::lzsa1 || format == compress_format::lzsa2 ? "a raw LZSA block holds"
                                                                                : "the console's decompressors write "
                                                                                  "one 64 KiB segment:";
}

} // namespace

// Works in two passes: the first checks and measures each output, so that a size refusal comes
// before any memory is taken; the second makes the raw bytes and compresses them inside a single
// allocation.
bool compress_pack_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                           pack_compressed* compressed)
{
    if (!options->compressed) {
        return true;
    }
    const compress_format format = options->compression;
    const int32_t count = output_count(options, memory);
    int64_t largest = 0;
    size_t streams_bytes = 0;
    for (int32_t output = 0; output < count; ++output) {
        const int64_t raw = output == 0 ? graphics_size(options, memory)
                                        : map_size(&memory->input.pictures[output - 1]);
        char name[PACK_NAME_BYTES + SYMBOL_BYTES + 16];
        describe_output(options, names, output, name, sizeof name);
        if (raw > static_cast<int64_t>(compress_largest_input(format))) {
            return refused("can't compress %s: it holds %lld bytes, but %s at most %lld (%s)", name,
                           static_cast<long long>(raw), largest_input_reason(format),
                           static_cast<long long>(compress_largest_input(format)), compress_format_name(format));
        }
        if (raw == 0 && !compress_takes_empty_input(format)) {
            return refused("can't compress %s: it is empty, and a %s stream holds at least one byte", name,
                           compress_format_name(format));
        }
        compressed->raw_sizes[output] = raw;
        largest = raw > largest ? raw : largest;
        // Reserves the worst case for each stream, rounded just as the second pass advances
        // `place`; the two sums must stay equal or the last stream would run past the block.
        streams_bytes += aligned(compress_output_bound(static_cast<size_t>(raw)));
    }
    // The workspace and the raw buffer are sized for the largest output, because the outputs use
    // them in turn.
    const size_t workspace_bytes = compress_workspace_bytes(static_cast<size_t>(largest));
    // The terms follow the order in which `place` is cut up below. The added byte keeps the raw
    // buffer from being zero bytes long when each output is empty.
    const size_t total = aligned(sizeof(write_stream)) + aligned(workspace_bytes) +
                         aligned(static_cast<size_t>(largest) + 1) + streams_bytes;
    unsigned char* place = static_cast<unsigned char*>(std::malloc(total));
    if (place == nullptr) {
        return refused("not enough memory to compress the outputs (%lld bytes)", static_cast<long long>(total));
    }
    // Recorded before the second pass can refuse, so that release_pack_compressed frees the block
    // after a failure too.
    compressed->allocation = place;
    // A stream whose buffer holds the whole output: it never reaches a file.
    write_stream* capture = reinterpret_cast<write_stream*>(place);
    place += aligned(sizeof(write_stream));
    void* workspace = place;
    place += aligned(workspace_bytes);
    unsigned char* raw_bytes = place;
    place += aligned(static_cast<size_t>(largest) + 1);

    for (int32_t output = 0; output < count; ++output) {
        const int64_t raw = compressed->raw_sizes[output];
        *capture = write_stream{};
        // Each output starts a fresh stream over the same raw buffer; the bytes of the one before
        // are already compressed.
        capture->descriptor = -1;
        capture->slot = -1;
        capture->directory = -1;
        capture->buffer = raw_bytes;
        // The first pass has held `raw` to the format's largest input before it is narrowed here.
        capture->capacity = static_cast<int32_t>(raw);
        byte_sink sink{capture, sink_binary, 0};
        if (output == 0) {
            emit_graphics(options, memory, &sink);
        } else {
            emit_map(options, &memory->input.pictures[output - 1], &sink);
        }
        // A failed read of the scratch file shows only in this field, so it is checked before the
        // bytes are compressed.
        if (memory->input.maps.error != 0) {
            return refused("can't read back the maps' scratch file: %s", output_error_text(memory->input.maps.error));
        }
        const size_t bound = compress_output_bound(static_cast<size_t>(raw));
        const compress_result result = compress_bytes(format, raw_bytes, static_cast<size_t>(capture->pending), place,
                                                      bound, workspace, workspace_bytes);
        // The bytes captured must also number exactly `raw`, the size recorded in the first pass
        // and shown in the summary.
        if (result.status != compress_status::ok || capture->pending != raw) {
            char name[PACK_NAME_BYTES + SYMBOL_BYTES + 16];
            describe_output(options, names, output, name, sizeof name);
            return refused("can't compress %s: its %lld bytes hold no repeat to end a run of literals at 65,535 "
                           "bytes, which %s cannot count past",
                           name, static_cast<long long>(raw), compress_format_name(format));
        }
        // Points into the shared block: a stream is never freed by itself.
        compressed->streams[output] = place;
        compressed->sizes[output] = static_cast<int64_t>(result.size);
        // Advances by the bound, not the stream's real size: with a bound of 100 and a stream of
        // 40 bytes, the next one starts 128 bytes on.
        place += aligned(bound);
    }
    return true;
}

// Reads the sizes kept in `memory`, so it must run after compress_pack_outputs has succeeded and
// before the release.
void print_compressed_summary(const pack_options* options, const pack_memory* memory, const pack_names* names)
{
    if (!options->compressed) {
        return;
    }
    for (int32_t output = 0; output < output_count(options, memory); ++output) {
        char name[PACK_NAME_BYTES + SYMBOL_BYTES + 16];
        describe_output(options, names, output, name, sizeof name);
        console_printf("%s: %lld bytes, %lld compressed (%s)\n", name,
                       static_cast<long long>(memory->compressed.raw_sizes[output]),
                       static_cast<long long>(memory->compressed.sizes[output]),
                       compress_format_name(options->compression));
    }
}

void release_pack_compressed(pack_compressed* compressed)
{
    // Freeing null does nothing, so this also serves a run that compressed nothing. Resetting the
    // record then drops the stream pointers into the freed block.
    std::free(compressed->allocation);
    *compressed = pack_compressed{};
}
