// Prints the banner and the usage text that tilvex shows without arguments,
// line ends as "\n": the expected text for checks written as scripts, taken
// from the one copy in console_text.h.
#include "support/console_text.h"

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main()
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY); // "\n" as it stands, no CR added
#endif
    std::string text = BANNER_TEXT + USAGE_TEXT;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
