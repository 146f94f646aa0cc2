// The commit of a run's outputs: every directory's lock, then, with the
// signals held, each earlier file kept under a hidden name, every temporary
// file renamed in, and the kept names removed; a failure at any step puts
// every earlier file back and removes this run's files.
//
// Example, a map run over earlier files in one directory (names as the
// commit makes them, in this order):
//   link   art.gfx -> .art.gfx.tilvex-old-Qa81Zt   (and .pal, .map alike)
//   rename .art.gfx.tilvex-k3Zq9B -> art.gfx       (and .pal, .map alike)
//   unlink .art.gfx.tilvex-old-Qa81Zt              (and .pal, .map alike)
// Should the rename of the .map fail, art.gfx and art.pal get their kept
// names renamed back over them, .art.map.tilvex-old-... is unlinked (art.map
// was never replaced) and so is the .map's temporary file.
#include "platform/output_file.h"

#include "platform/directory_lock.h"
#include "platform/output_directory.h"

#include <cerrno>
#include <cstdio>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

const char KEPT_MARK[] = ".tilvex-old-";

void set_error(write_stream* stream, int error)
{
    if (stream->error == 0) {
        stream->error = error;
    }
}

bool has_directory(const write_stream* stream)
{
    return stream->placement == placed_via_temporary;
}

// The directories of a run to lock: the first stream of each, in the order
// every run takes them.
struct commit_locks {
    int leaders[OUTPUT_MAX_OPEN];
    intptr_t tokens[OUTPUT_MAX_OPEN];
    int count;
};

void take_locks(write_stream* const* streams, int count, commit_locks* locks)
{
    locks->count = 0;
    for (int i = 0; i < count && locks->count < OUTPUT_MAX_OPEN; ++i) {
        if (!has_directory(streams[i])) {
            continue;
        }
        const directory_identity& identity = streams[i]->directory_id;
        int at = locks->count;
        bool known = false;
        for (int k = 0; k < locks->count; ++k) {
            if (same_directory(streams[locks->leaders[k]]->directory_id, identity)) {
                known = true;
                break;
            }
        }
        if (known) {
            continue;
        }
        while (at > 0 && locks_before(identity, streams[locks->leaders[at - 1]]->directory_id)) {
            locks->leaders[at] = locks->leaders[at - 1];
            --at;
        }
        locks->leaders[at] = i;
        ++locks->count;
    }
    for (int k = 0; k < locks->count; ++k) {
        const write_stream* leader = streams[locks->leaders[k]];
        locks->tokens[k] = take_directory_lock(leader->directory, leader->directory_id);
    }
}

void release_locks(write_stream* const* streams, const commit_locks* locks)
{
    for (int k = locks->count - 1; k >= 0; --k) {
        release_directory_lock(streams[locks->leaders[k]]->directory, locks->tokens[k]);
    }
}

// Keeps the earlier file at the final name reachable under a hidden name: a
// hard link, or where the file system has none, the file renamed aside. 0
// also when there is no earlier file; else the system's reason.
int keep_earlier_file(write_stream* stream)
{
    stream->kept = kept_nothing;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!make_hidden_name(stream, KEPT_MARK, stream->kept_name)) {
            return ENAMETOOLONG;
        }
        int error = link_in_directory(stream, final_name(stream), stream->kept_name);
        if (error == 0) {
            stream->kept = kept_by_link;
            return 0;
        }
        if (error == EEXIST) {
            continue;
        }
        if (error == ENOENT) {
            return 0;
        }
        // Only a file is renamed aside: a directory put at the name since the
        // run began stays where it is and stops the commit.
        error = regular_file_in_directory(stream, final_name(stream));
        if (error != 0) {
            return error == ENOENT ? 0 : error; // no earlier file (Windows makes no links to tell)
        }
        error = rename_in_directory(stream, final_name(stream), stream->kept_name);
        if (error == 0) {
            stream->kept = kept_by_rename;
            return 0;
        }
        return error == ENOENT ? 0 : error;
    }
    return EEXIST;
}

// The stream is done with: off the clean-up list, its directory closed.
void settle(write_stream* stream)
{
    drop_cleanup_path(stream->slot);
    stream->slot = -1;
    stream->live = false;
#if !defined(_WIN32)
    if (stream->directory >= 0) {
        close(stream->directory);
    }
#endif
    stream->directory = -1;
}

// Puts every earlier file back: the first `renamed` outputs are at their
// final names, the others still in their temporary files.
void roll_back(write_stream* const* streams, int count, int renamed)
{
    for (int i = 0; i < count; ++i) {
        write_stream* stream = streams[i];
        if (!has_directory(stream)) {
            continue;
        }
        if (i < renamed) {
            if (stream->kept != kept_nothing) {
                rename_in_directory(stream, stream->kept_name, final_name(stream));
            } else {
                remove_in_directory(stream, final_name(stream));
            }
        } else {
            if (stream->kept == kept_by_link) {
                remove_in_directory(stream, stream->kept_name);
            } else if (stream->kept == kept_by_rename) {
                rename_in_directory(stream, stream->kept_name, final_name(stream));
            }
            remove_in_directory(stream, stream->temporary);
        }
        stream->kept = kept_nothing;
    }
}

} // namespace

int output_commit(write_stream* const* streams, int count, held_signals* held)
{
    for (int i = 0; i < count; ++i) {
        if (!output_close(streams[i])) {
            for (int k = 0; k < count; ++k) {
                output_discard(streams[k]);
            }
            hold_cleanup_signals(held);
            return i;
        }
    }
    commit_locks locks;
    take_locks(streams, count, &locks);
    hold_cleanup_signals(held);
    int failed = count;
    for (int i = 0; i < count && failed == count; ++i) {
        write_stream* stream = streams[i];
        if (stream->error != 0) {
            failed = i;
        } else if (has_directory(stream)) {
            int error = keep_earlier_file(stream);
            if (error != 0) {
                set_error(stream, error);
                failed = i;
            }
        }
    }
    int renamed = 0;
    for (int i = 0; i < count && failed == count; ++i) {
        write_stream* stream = streams[i];
        if (has_directory(stream)) {
            int error = rename_in_directory(stream, stream->temporary, final_name(stream));
            if (error != 0) {
                set_error(stream, error);
                failed = i;
                break;
            }
        }
        renamed = i + 1;
    }
    if (failed != count) {
        roll_back(streams, count, renamed);
    } else {
        for (int i = 0; i < count; ++i) {
            if (streams[i]->kept != kept_nothing) {
                // Every output is in place: a copy left only costs room,
                // and the program names it.
                streams[i]->kept_left = remove_in_directory(streams[i], streams[i]->kept_name);
                streams[i]->kept = kept_nothing;
            }
        }
    }
    release_locks(streams, &locks);
    for (int i = 0; i < count; ++i) {
        settle(streams[i]);
    }
    return failed;
}

bool output_left_copy_warning(const write_stream* stream, char* line, int32_t room)
{
    if (stream->kept_left == 0 || room <= 0) {
        return false;
    }
    std::snprintf(line, static_cast<size_t>(room),
                  "the earlier file's hidden copy '%.*s%s' could not be removed (%s): remove it by hand",
                  static_cast<int>(stream->name_offset), stream->target, stream->kept_name,
                  output_error_text(stream->kept_left));
    return true;
}
