// The pixel rows of the rendered bitmap, bottom row first as the file stores
// them: one band of 8 pixel rows (a row of tiles) at a time, from the last
// band up, so memory holds one band and one enlarged row whatever the size.
#pragma once

#include "platform/output_file.h"
#include "view/view_inputs.h"
#include "view/view_options.h"

// Writes every pixel row of the picture that the checked inputs describe.
// False when an input could not be read after all; `unreadable` then names it.
bool render_rows(view_inputs* inputs, const view_options* options, write_stream* output, const char** unreadable);
