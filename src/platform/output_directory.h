// Names in an output's directory: the temporary and hidden files made,
// linked, renamed and removed through the directory's descriptor (POSIX:
// openat, linkat, renameat, unlinkat), so that a directory re-pointed during
// the run changes nothing; on Windows through the whole path.
#pragma once

#include "platform/output_file.h"

// The name of the final file within its directory.
inline const char* final_name(const write_stream* stream)
{
    return stream->target + stream->name_offset;
}

// "." + the final file's name (its first 200 bytes) + `mark` + 6 random
// letters or digits; false when that does not fit.
bool make_hidden_name(const write_stream* stream, const char* mark, char* name);

// Creates `name`, which must not exist, for writing; the descriptor, or -1
// with errno set.
int create_in_directory(const write_stream* stream, const char* name, int mode);

// Each returns 0 or the system's error (an errno value).
int regular_file_in_directory(const write_stream* stream, const char* name); // EISDIR etc. when not one
int link_in_directory(const write_stream* stream, const char* existing, const char* new_name);
int rename_in_directory(const write_stream* stream, const char* from, const char* to); // replaces `to`
int remove_in_directory(const write_stream* stream, const char* name);
