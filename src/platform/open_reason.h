// Why a file could not be opened for reading, in the system's words: asked
// after the open failed, to explain it.
#pragma once

// The reason ("No such file or directory", "Permission denied", "a directory,
// not a file", ...), or an empty text when the file now opens.
const char* open_failure_reason(const char* path);

// True when `path` names anything that exists (links not followed).
bool path_exists(const char* path);
