// The commit lock of an output directory: runs whose outputs share a
// directory put their sets in place one at a time, so that a set always comes
// from one run. flock on the directory's descriptor (POSIX); a named mutex
// for the directory's volume serial and file index (Windows). Released by
// the system when the process ends, however it ends.
#pragma once

#include <cstdint>

// A directory by identity: device and inode (POSIX), volume serial and file
// index (Windows). Two spellings of one directory have one identity.
struct directory_identity {
    uint64_t device;
    uint64_t inode;
};

inline bool same_directory(const directory_identity& a, const directory_identity& b)
{
    return a.device == b.device && a.inode == b.inode;
}

// The order in which a run takes its directories' locks, the same in every
// run, so that two runs never wait for each other crosswise.
inline bool locks_before(const directory_identity& a, const directory_identity& b)
{
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

// Waits for the lock of the directory (POSIX: open at `descriptor`); the
// token to release it with, or -1 when the system offers no lock there (the
// commit then goes on unlocked).
intptr_t take_directory_lock(int descriptor, const directory_identity& identity);
void release_directory_lock(int descriptor, intptr_t token);

#if defined(_WIN32)
// The identity of the directory `path` ("" is the current one); false when
// it cannot be opened.
bool directory_identity_at(const char* path, directory_identity* identity);
#endif
