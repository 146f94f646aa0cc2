// Everything a view run holds, in one record that the driver owns: the
// memory it hands each step, the inputs open on it and the picture being
// written. Nothing else in tilvex-view keeps state between calls.
#pragma once

#include "platform/output_file.h"
#include "view/view_inputs.h"
#include "view/view_memory.h"

struct view_run {
    view_memory memory;  // the input windows, the addressed tiles, a band, the output buffer
    view_inputs inputs;  // the graphics, palette and map files, open
    write_stream output; // the picture, written beside its final name until the commit
};
