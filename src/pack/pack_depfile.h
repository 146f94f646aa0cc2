// --depfile FILE: a make rule listing every input of the pack (format:
// pack_outputs.h).
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_names.h"
#include "pack/pack_options.h"
#include "platform/output_file.h"

// Whether GNU make reads every name of the rule back as it is; false after
// the refusal's line naming the name and its byte.
bool check_depfile_names(const pack_options* options, const pack_memory* memory, const pack_names* names);

void write_depfile(const pack_options* options, const pack_memory* memory, const pack_names* names,
                   write_stream* stream);
