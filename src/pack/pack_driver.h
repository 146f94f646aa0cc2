// The tilvex-pack run, top to bottom: options, pictures, colour zero, colour
// sets, palettes, index tiles, stored tiles and entries, outputs written,
// the summary, then the outputs put in place.
#pragma once

// The exit status: 0 when every output is written, 1 otherwise.
int run_pack(int argc, char** argv);
