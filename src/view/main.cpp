// Process entry of tilvex-view: the arguments as the platform gives them; the
// driver's result becomes the exit status.
#include "platform/standard_streams.h"
#include "view/view_driver.h"

int main(int argc, char** argv)
{
    guard_standard_streams();
    return run_view(argc, argv);
}
