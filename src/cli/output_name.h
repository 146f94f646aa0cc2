// Output file names: the input path cut right after its first "." (of the
// whole path, directories included), then a three-letter suffix.
#pragma once

#include "limits/limits.h"

constexpr int OUTPUT_NAME_SIZE = OUTPUT_NAME_BYTES; // the terminating zero included

// Writes the name for `suffix` into `name` (OUTPUT_NAME_SIZE bytes). A path
// without any "." gets one added: "title" gives "title.gfx". Returns false,
// leaving `name` empty, when the name would not fit (however long the path).
bool build_output_name(const char* input_path, const char* suffix, char* name);
