// Writing: every output is created before any is written, each written
// through the byte sink, finished, and all committed together.
#include "pack/pack_outputs.h"

#include "pack/pack_bytes.h"
#include "pack/pack_depfile.h"
#include "pack/pack_messages.h"
#include "pack/pack_source.h"
#include "platform/signal_cleanup.h"

namespace {

// Setting the count back to zero makes a second call find nothing to discard, so a failing step
// can give the set up and its caller may still do so again.
void give_up(pack_output_set* out)
{
    for (int32_t n = 0; n < out->count; ++n) {
        output_discard(&out->streams[n]);
    }
    out->count = 0;
}

// Takes the next free slot of the set, a stream and the buffer of the same number. On failure the
// set has already been given up, so a caller only returns false.
bool create(pack_output_set* out, const char* path, write_stream** stream)
{
    const int32_t n = out->count;
    *stream = &out->streams[n];
    if (!output_create(*stream, path, out->buffers[n], PACK_OUTPUT_BUFFER_BYTES)) {
        // The refusal comes first because it reads the stream's error. The failed stream is
        // discarded by itself, since the count does not yet include it and give_up would pass it
        // over.
        refused("can't create '%s': %s", path, output_error_text((*stream)->error));
        output_discard(*stream);
        give_up(out);
        return false;
    }
    // Counted only once it exists: give_up discards exactly the streams below the count.
    out->count = n + 1;
    return true;
}

// Finishes every stream of the set (each write's result checked) and keeps
// their names for the commit; the first that fails gives the set up.
bool finish_all(const char* const* paths, write_stream* const* streams, int32_t count, pack_output_set* out)
{
    for (int32_t n = 0; n < count; ++n) {
        if (!output_finish(streams[n])) {
            refused("can't write '%s': %s", paths[n], output_error_text(streams[n]->error));
            give_up(out);
            return false;
        }
    }
    // Only the pointers are kept, and commit_pack_outputs names files by them, so the path strings
    // must outlive the commit. The caller's array of pointers need not.
    for (int32_t n = 0; n < count; ++n) {
        out->paths[n] = paths[n];
    }
    return true;
}

} // namespace

bool write_pack_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                        pack_output_set* out)
{
    out->count = 0;
    const char* paths[PACK_MOST_OUTPUTS];
    // The order of this list is the order in which the streams are taken below, so a change to one
    // needs the same change to the other. The depfile goes last, and the arrays of
    // PACK_MOST_OUTPUTS must have room for it too.
    int32_t count = list_pack_outputs(options, memory, names, paths);
    if (options->depfile_path != nullptr) {
        paths[count++] = options->depfile_path;
    }
    write_stream* streams[PACK_MOST_OUTPUTS];
    for (int32_t n = 0; n < count; ++n) {
        if (!create(out, paths[n], &streams[n])) {
            return false;
        }
    }
    // Index of the next stream to write. Example: ws, binary, two pictures and a depfile take 0
    // for the tiles, 1 for the palettes, 2 for the shades, 3 and 4 for the maps and 5 for the
    // depfile.
    int32_t next = 0;
    if (options->format == format_binary) {
        byte_sink sink{streams[next++], sink_binary, 0};
        // Slot 0 holds the compressed tiles and slot 1 + n the map of picture n; a null slot means
        // that output is written raw.
        const pack_compressed* compressed = &memory->compressed;
        if (compressed->streams[0] != nullptr) {
            sink_bytes(&sink, compressed->streams[0], static_cast<int32_t>(compressed->sizes[0]));
        } else {
            emit_graphics(options, memory, &sink);
        }
        sink.stream = streams[next++];
        emit_palettes(options, memory, &sink);
        if (options->mode == tile_mode_ws) {
            sink.stream = streams[next++];
            emit_shades(memory, &sink);
        }
        for (int32_t n = 0; n < memory->input.picture_count; ++n) {
            sink.stream = streams[next++];
            if (compressed->streams[1 + n] != nullptr) {
                sink_bytes(&sink, compressed->streams[1 + n], static_cast<int32_t>(compressed->sizes[1 + n]));
            } else {
                emit_map(options, &memory->input.pictures[n], &sink);
            }
        }
    } else {
        write_source(options, memory, names, streams[next++]);
        write_header(options, memory, names, streams[next++]);
    }
    if (options->depfile_path != nullptr) {
        write_depfile(options, memory, names, streams[next++]);
    }
    // Reading the maps back can fail while the output streams themselves are in order, so
    // finish_all would not notice it. The error is looked at once, after everything that may read
    // the maps.
    if (memory->input.maps.error != 0) {
        refused("can't read back the maps' scratch file: %s", output_error_text(memory->input.maps.error));
        give_up(out);
        return false;
    }
    return finish_all(paths, streams, count, out);
}

bool write_sprite_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                          const char* const* extra_paths, const unsigned char* const* extra_bytes,
                          const int32_t* extra_sizes, int32_t extra_count, pack_output_set* out)
{
    out->count = 0;
    const char* paths[PACK_MOST_OUTPUTS];
    int32_t count = 0;
    // The tiles and palettes have the fixed places 0 and 1, so extra file n is at 2 + n; the
    // writing loop subtracts that 2 again.
    paths[count++] = names->graphics;
    paths[count++] = names->palettes;
    for (int32_t n = 0; n < extra_count && count < PACK_MOST_OUTPUTS; ++n) {
        paths[count++] = extra_paths[n];
    }
    write_stream* streams[PACK_MOST_OUTPUTS];
    for (int32_t n = 0; n < count; ++n) {
        if (!create(out, paths[n], &streams[n])) {
            return false;
        }
    }
    byte_sink sink{streams[0], sink_binary, 0};
    if (memory->compressed.streams[0] != nullptr) {
        sink_bytes(&sink, memory->compressed.streams[0], static_cast<int32_t>(memory->compressed.sizes[0]));
    } else {
        emit_graphics(options, memory, &sink);
    }
    sink.stream = streams[1];
    emit_palettes(options, memory, &sink);
    for (int32_t n = 2; n < count; ++n) {
        sink.stream = streams[n];
        sink_bytes(&sink, extra_bytes[n - 2], extra_sizes[n - 2]);
    }
    return finish_all(paths, streams, count, out);
}

// Stream 0 is the source and stream 1 the header, in the order of `paths`; both are created before
// either is written.
bool write_sprite_source_outputs(const pack_names* names, const source_file* file, pack_output_set* out)
{
    out->count = 0;
    const char* paths[] = {names->source, names->header};
    write_stream* streams[2];
    for (int32_t n = 0; n < 2; ++n) {
        if (!create(out, paths[n], &streams[n])) {
            return false;
        }
    }
    write_source_data(file, streams[0]);
    write_source_header(file, streams[1]);
    return finish_all(paths, streams, 2, out);
}

// Does nothing after a failed write or after a commit, since both leave the count at zero.
void give_up_pack_outputs(pack_output_set* out)
{
    give_up(out);
}

bool commit_pack_outputs(pack_output_set* out)
{
    const int32_t count = out->count;
    write_stream* streams[PACK_MOST_OUTPUTS];
    for (int32_t n = 0; n < count; ++n) {
        streams[n] = &out->streams[n];
    }
    // The set is emptied before the commit, so a later give_up_pack_outputs cannot discard streams
    // that have been handed over. The loops below use the saved count.
    out->count = 0;
    // Equal to the count when all went well, otherwise the index of the output that failed, which
    // picks both its path and its error.
    const int32_t committed = output_commit(streams, count, &out->held);
    if (committed != count) {
        refused("can't write '%s': %s", out->paths[committed], output_error_text(streams[committed]->error));
        return false;
    }
    // A copy left behind does not undo the commit: it is noted and the result stays true.
    for (int32_t n = 0; n < count; ++n) {
        char warning[OUTPUT_PATH_BYTES + 200];
        if (output_left_copy_warning(streams[n], warning, static_cast<int32_t>(sizeof warning))) {
            pack_note("'%s' is in place, but %s", out->paths[n], warning);
        }
    }
    return true;
}
