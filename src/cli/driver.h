// The command-line driver: one run from the arguments to the exit status.
#pragma once

enum output_mode { mode_color, mode_color_map, mode_mono };

// Selects the mode from argument 2: "-4col", "-map", or anything else.
output_mode select_output_mode(int argc, char** argv);

// Converts the bitmap named by argv[1]; returns 0 after a completed run, the
// usage text or the answer to --help, -h or --version (when no file has that
// name), -1 after any failure.
int run_tilvex(int argc, char** argv);
