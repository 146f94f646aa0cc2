// Windows runs the command processor's own "PAUSE" when standard input and
// output are the console; elsewhere the same prompt is shown and one key read
// in raw terminal mode.
#include "platform/key_wait.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)

#include <windows.h>

namespace {

// Only a console answers GetConsoleMode: a pipe, a file or the null device
// does not (the C runtime's _isatty would also count NUL as a terminal).
bool is_console(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

void wait_for_key()
{
    std::fflush(stdout);
    if (!is_console(STD_INPUT_HANDLE) || !is_console(STD_OUTPUT_HANDLE)) {
        return;
    }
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
