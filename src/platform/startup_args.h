// Start-up arguments: the wildcard expansion that the Windows console's
// start-up code does, so that quoted patterns and shell-less starts behave
// the same everywhere.
#pragma once

// Runs `entry` with the expanded arguments and returns its result. An
// argument naming an existing file is kept as typed; one holding `*` or `?`
// stands for the matching names, sorted, or stays as typed when none match.
int run_with_expanded_args(int argc, char** argv, int (*entry)(int, char**));
