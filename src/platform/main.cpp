// Process entry: the platform's start-up arguments handed to the driver, whose
// result (0 or -1) becomes the exit status.
#include "cli/driver.h"
#include "platform/startup_args.h"

#if defined(_WIN32)
// MinGW's C runtime expands wildcards in the arguments before main when this
// is set, as the console's start-up code does for Windows programs.
int _dowildcard = -1;
#endif

int main(int argc, char** argv)
{
    return run_with_expanded_args(argc, argv, run_tilvex);
}
