// --format c and asm: PREFIX.c or PREFIX.s, and PREFIX.h (formats and names:
// pack_outputs.h, pack_names.h).
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_names.h"
#include "pack/pack_options.h"
#include "platform/output_file.h"

// The arrays of tiles, palettes and maps, as C or GNU as, for the Wonderful
// toolchain or the host (source/source_writer.h).
void write_source(const pack_options* options, const pack_memory* memory, const pack_names* names,
                  write_stream* stream);

// The header: mode, bases, counts and map sizes as defines, and each
// array's size and declaration.
void write_header(const pack_options* options, const pack_memory* memory, const pack_names* names,
                  write_stream* stream);
