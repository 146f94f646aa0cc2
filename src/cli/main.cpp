// Process entry: the platform's start-up arguments handed to the driver, whose
// result (0 or -1) becomes the exit status.
#include "cli/driver.h"
#include "platform/standard_streams.h"
#include "platform/startup_args.h"

int main(int argc, char** argv)
{
    guard_standard_streams();
    return run_with_expanded_args(argc, argv, run_tilvex);
}
