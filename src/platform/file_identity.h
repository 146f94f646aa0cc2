// File identity: whether two names reach one file.
#pragma once

// True when both paths name one existing file (the same file reached through
// another spelling, a link or a hard link included).
bool same_existing_file(const char* first_path, const char* second_path);

// True when both paths name one final file, whether it exists or not: each
// name's links followed to the name they reach, then the identity of its
// directory (device and file number, never the spelling) and its own name
// compared (the same file by a hard link counts too). "./s.gfx",
// "../d/s.gfx", a linked folder and a link to the file all name s.gfx.
bool same_final_file(const char* first_path, const char* second_path);
