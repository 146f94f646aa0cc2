// File identity: whether two names reach one file.
#pragma once

// True when both paths name one existing file (the same file reached through
// another spelling, a link or a hard link included).
bool same_existing_file(const char* first_path, const char* second_path);
