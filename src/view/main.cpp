// Process entry of tilvex-view: the arguments as the platform gives them; the
// driver's result becomes the exit status.
#include "view/view_driver.h"

int main(int argc, char** argv)
{
    return run_view(argc, argv);
}
