// 64-bit file positions and file kinds, per system.
#include "platform/file_facts.h"

#include <sys/stat.h>

// Puts each system's 64-bit calls behind one signature. A position of -1 means failure, and the
// two kind checks answer false both for another kind of file and when the stat itself fails.
bool seek_file(std::FILE* file, int64_t offset, int whence)
{
#if defined(_WIN32)
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

int64_t tell_file(std::FILE* file)
{
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return static_cast<int64_t>(ftello(file));
#endif
}

bool open_file_is_regular(std::FILE* file)
{
#if defined(_WIN32)
    struct _stat64 info;
    return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    // Asks about the open descriptor, so renaming the path meanwhile changes nothing.
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

bool path_is_regular_file(const char* path)
{
#if defined(_WIN32)
    struct _stat64 info;
    return _stat64(path, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
#endif
}
