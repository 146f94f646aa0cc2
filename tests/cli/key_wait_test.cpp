// The key wait after the usage text, at a terminal: the prompt appears after
// the usage text, one key ends the wait, and the terminal is restored.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads what the terminal shows until `wanted` appears or a few seconds pass.
std::string read_until(int terminal, const std::string& wanted)
{
    std::string shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd = {terminal, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            char buffer[4096];
            ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            shown.append(buffer, static_cast<size_t>(got));
        }
    }
    return shown;
}

TEST(key_wait, at_a_terminal_one_key_ends_the_wait)
{
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(TILVEX_BINARY, TILVEX_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown = read_until(terminal, "Press any key to continue . . .");
    EXPECT_NE(std::string::npos, shown.find(USAGE_TEXT.substr(0, USAGE_TEXT.find('\n'))));
    size_t usage_end = shown.find("(for wonderswan mono)");
    size_t prompt = shown.find("Press any key to continue . . .");
    ASSERT_NE(std::string::npos, prompt) << shown;
    EXPECT_LT(usage_end, prompt);

    // Still waiting: no key yet.
    int status = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(0, waitpid(child, &status, WNOHANG));

    ASSERT_EQ(1, write(terminal, "x", 1)); // one key, no Enter
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        read_until(terminal, "\x01"); // keep the terminal drained
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the tool still waits after a key";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));

    // The terminal is back in line mode with echo.
    termios mode;
    ASSERT_EQ(0, tcgetattr(terminal, &mode));
    EXPECT_NE(0u, mode.c_lflag & ICANON);
    EXPECT_NE(0u, mode.c_lflag & ECHO);
    close(terminal);
}

// Asked for, the usage text comes without a wait, at a terminal too.
TEST(key_wait, at_a_terminal_help_does_not_wait)
{
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(TILVEX_BINARY, TILVEX_BINARY, "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown = read_until(terminal, "(for wonderswan mono)");
    EXPECT_NE(std::string::npos, shown.find("(for wonderswan mono)")) << shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        shown += read_until(terminal, "\x01");
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "tilvex --help waits for a key";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(std::string::npos, shown.find("Press any key")) << shown;
    close(terminal);
}

} // namespace
