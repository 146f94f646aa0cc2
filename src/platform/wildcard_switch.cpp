// Windows start-up: MinGW's C runtime expands wildcards in the arguments
// before main when this is set, as the console's start-up code does for
// Windows programs. Linked into tilvex alone, never into the test programs,
// whose arguments are gtest filters.
int _dowildcard = -1;
