// A scratch file: bytes a run sets aside on disk while it works (the maps of
// tilvex-pack, whose size follows the pictures', not the console's), read
// back at any offset. It lives in the system's temporary directory with no
// name left behind: removed as soon as it is made on POSIX, deleted when
// closed on Windows; a run that ends any way leaves nothing.
#pragma once

#include <cstdint>

struct scratch_file {
    intptr_t handle; // a descriptor (POSIX) or a HANDLE (Windows); -1 when not open
    int error;       // the system's error number of the first failure, 0 if none
};

// False, with file->error set, when no scratch file can be made.
bool scratch_open(scratch_file* file);

// Writes or reads `count` bytes at `offset`; false (file->error set) when
// not all of them went through.
bool scratch_write_at(scratch_file* file, int64_t offset, const void* bytes, int64_t count);
bool scratch_read_at(scratch_file* file, int64_t offset, void* bytes, int64_t count);

// Closes (and so removes) the file; safe on one never opened.
void scratch_close(scratch_file* file);
