// Skipping, by name and with the reason, a test whose premise does not exist
// on the platform under test (POSIX permissions, symbolic links, /dev/full).
#pragma once

#include <gtest/gtest.h>

// True in the Windows build of the tests (defined in tool_run_windows.cpp).
bool running_on_windows();

#define SKIP_ON_WINDOWS(reason)                      \
    do {                                             \
        if (running_on_windows()) {                  \
            GTEST_SKIP() << "not on Windows: " << (reason); \
        }                                            \
    } while (false)
