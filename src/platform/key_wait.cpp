// Windows runs the command processor's own "PAUSE"; elsewhere the same prompt
// is shown and one key read in raw terminal mode.
#include "platform/key_wait.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)

void wait_for_key()
{
    std::fflush(stdout);
    int ignored = std::system("PAUSE");
    (void)ignored;
}

#else

#include <termios.h>
#include <unistd.h>

void wait_for_key()
{
    std::fflush(stdout);
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        return;
    }
    std::fputs("Press any key to continue . . .", stdout);
    std::fflush(stdout);
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        unsigned char key;
        ssize_t ignored = read(STDIN_FILENO, &key, 1);
        (void)ignored;
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

#endif
