// File identity and removal: the questions about files that are not byte
// streams.
#pragma once

// True when both paths name one existing file (the same file reached through
// another spelling, a link or a hard link included).
bool same_existing_file(const char* first_path, const char* second_path);

// Deletes a file this run created and could not complete.
void remove_file(const char* path);
