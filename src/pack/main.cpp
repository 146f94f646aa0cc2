// Process entry of tilvex-pack: the arguments as the platform gives them; the
// driver's result becomes the exit status.
#include "pack/pack_driver.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    guard_standard_streams();
    return run_pack(argc, argv);
}
