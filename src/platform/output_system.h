// What the output streams need of the system, one file for each kind
// chosen by the build (output_prepare_posix.cpp, output_prepare_windows.cpp):
// descriptors, the clean-up list's entry for a new file, and the preparation
// of a final name (which refuses what cannot be replaced and makes the
// temporary file through open_temporary).
#pragma once

#include "platform/output_file.h"

#include <cstddef>

int open_for_writing(const char* path);
int close_file(int descriptor);
long write_some(int descriptor, const unsigned char* bytes, size_t count);

// The mode of a new temporary file (less the umask where there is one).
int new_file_mode();

// Lists the file `name` just made in the stream's directory for removal
// should a signal end the run; the clean-up slot.
int list_for_cleanup(const write_stream* stream, const char* name);

// Closes the stream's directory, where it holds one open.
void close_directory(write_stream* stream);

// Checks the final name `path`, follows its links and makes the temporary
// file (or opens a device in place): 0, an errno value or an OUTPUT_ code.
int prepare_output(write_stream* stream, const char* path);

// Makes the temporary file beside the final file, listed for clean-up; the
// system's reason when the directory takes no new file, or 0 (output_file.cpp).
int open_temporary(write_stream* stream);

// Records the stream's first failure (output_stream.cpp).
void note_failure(write_stream* stream, int error);
