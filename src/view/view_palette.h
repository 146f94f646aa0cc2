// The 16 colours of the rendered bitmap: a palette file's, a grey ramp, or
// the four shades of mono tiles.
#pragma once

#include "encode/palette_decode.h"

// The colours of a 32-byte palette file.
void palette_from_file(const unsigned char* palette_bytes, rgb_color* colors);

// Index n shown as the grey n x 17: black to white.
void grey_ramp_palette(rgb_color* colors);

// Mono values from lightest (0) to darkest (3); index n shows value n AND 3,
// as the converter reads a pixel's value.
void mono_shade_palette(rgb_color* colors);
