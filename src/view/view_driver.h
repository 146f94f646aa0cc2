// The run sequence of tilvex-view: from the arguments to the exit status.
#pragma once

// Renders the bitmap that argv asks for; 0 when it is written (or after
// --help and --version), VIEW_FAILED after any error, with one line on
// standard error and no bitmap left behind.
int run_view(int argc, char** argv);
