// The key wait after the usage text on Windows: at a console the command
// processor's "PAUSE" holds the tool until a key arrives; without a console
// (a pipe, a file, the null device) the tool never waits, even with input
// left open.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The console test needs this text to stand before the prompt on the screen.
const std::string USAGE_END = "(for wonderswan mono)";

// The cursor's row on the console: where the tool's text will begin.
SHORT cursor_row()
{
    // "CONOUT$" names the attached console's screen buffer even when the test's own standard
    // output goes to a file or pipe.
    HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    // Row 0 is the fallback when no console can be read, so a later console_screen() would start
    // at the top of the buffer.
    SHORT row = 0;
    if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
        row = info.dwCursorPosition.Y;
    }
    if (out != INVALID_HANDLE_VALUE) {
        CloseHandle(out);
    }
    return row;
}

// What the console shows from row `first` to the cursor, rows joined by "\n".
std::string console_screen(SHORT first)
{
    HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        return "";
    }
    std::string shown;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info)) {
        // The cursor's own row is included because a prompt that ends without a line break leaves
        // the cursor on its row.
        for (SHORT y = first; y <= info.dwCursorPosition.Y; ++y) {
            std::string row(static_cast<size_t>(info.dwSize.X), ' ');
            DWORD got = 0;
            ReadConsoleOutputCharacterA(out, &row[0], static_cast<DWORD>(row.size()), COORD{0, y}, &got);
            row.resize(got);
            // Console rows are padded with blanks, so the tail is cut: "ab" followed by spaces has
            // its last non-blank at 1 and keeps 2 characters. On a blank row find_last_not_of
            // gives npos, npos + 1 wraps to 0, and only "\n" is added.
            shown += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        }
    }
    CloseHandle(out);
    return shown;
}

// Opening "CONIN$" needs an attached console, and GetConsoleMode succeeds only on a console
// handle; both must work before the console counts as usable.
bool console_answers()
{
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    bool answers = in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode);
    if (in != INVALID_HANDLE_VALUE) {
        CloseHandle(in);
    }
    return answers;
}

// Puts the key into the console's input buffer as two records, down (i = 0) and up (i = 1), so a
// process reading the same console receives it as if typed.
void press_key(char key)
{
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD strokes[2] = {};
    for (int i = 0; i < 2; ++i) {
        strokes[i].EventType = KEY_EVENT;
        strokes[i].Event.KeyEvent.bKeyDown = i == 0;
        strokes[i].Event.KeyEvent.wRepeatCount = 1;
        // VkKeyScanA keeps the virtual key in the low byte and the shift state in the high byte;
        // the mask leaves just the key.
        strokes[i].Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(VkKeyScanA(key) & 0xFF);
        strokes[i].Event.KeyEvent.uChar.AsciiChar = key;
    }
    DWORD written = 0;
    WriteConsoleInputA(in, strokes, 2, &written);
    CloseHandle(in);
}

// Makes the path absolute against the test's current directory, since the tool is started with a
// scratch directory as its own.
std::string tool_path()
{
    char buffer[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(TILVEX_BINARY, static_cast<DWORD>(sizeof buffer), buffer, nullptr);
    return std::string(buffer, length);
}

// A console of this test's own, which the tool shares, as when a person
// types the bare command at a prompt.
class own_console {
public:
    own_console()
    {
        // Saved before any console call, because AllocConsole replaces the process's standard
        // handles.
        for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            saved_.push_back(GetStdHandle(which));
        }
        // Run from a console already: share that one.
        ready_ = console_answers();
        if (!ready_) {
            FreeConsole();
            // Set before AllocConsole is tried, so the destructor puts the saved handles back even
            // if no console could be made.
            allocated_ = true;
            ready_ = AllocConsole() && console_answers();
        }
    }
    ~own_console()
    {
        // A console that was already there is left attached and its handles untouched.
        if (allocated_) {
            FreeConsole();
            SetStdHandle(STD_INPUT_HANDLE, saved_[0]);
            SetStdHandle(STD_OUTPUT_HANDLE, saved_[1]);
            SetStdHandle(STD_ERROR_HANDLE, saved_[2]);
        }
    }
    // A copy would free the console and restore the handles a second time.
    own_console(const own_console&) = delete;
    own_console& operator=(const own_console&) = delete;
    bool ready() const { return ready_; }

private:
    // Input, output, error, in that order; the destructor relies on these positions.
    std::vector<HANDLE> saved_;
    bool ready_ = false;
    bool allocated_ = false;
};

// The TRUE lets a child started with handle inheritance use this handle; the caller closes it.
HANDLE open_inheritable(const char* name)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
}

TEST(key_wait, at_a_terminal_one_key_ends_the_wait)
{
    // Must come before cursor_row() and the opens of "CONIN$" and "CONOUT$", which all refer to
    // the attached console.
    own_console console;
    if (!console.ready()) {
        GTEST_SKIP() << "no console to be had here (Wine without a display or terminal gives none; "
                        "windows.key_wait_at_a_wine_console checks the wait through a pseudo-terminal)";
    }
    scratch_dir dir;
    std::string program = tool_path();
    std::string command_line = "\"" + program + "\"";
    // Taken before the tool starts, so text already on a shared console is not mistaken for its
    // output.
    SHORT first_row = cursor_row();
    HANDLE in = open_inheritable("CONIN$");
    HANDLE out = open_inheritable("CONOUT$");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  dir.path().c_str(), &startup, &process);
    // The child has its own inherited copies by now. Closing before the assertion releases these
    // even when the start failed.
    CloseHandle(in);
    CloseHandle(out);
    ASSERT_TRUE(started);

    std::string shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown.find("Press any key") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        Sleep(20);
        shown = console_screen(first_row);
    }
    EXPECT_NE(std::string::npos, shown.find(USAGE_TEXT.substr(0, USAGE_TEXT.find('\n')))) << shown;
    size_t prompt = shown.find("Press any key");
    EXPECT_NE(std::string::npos, prompt) << shown;
    // If the usage text is missing, find gives npos, the largest size_t, which is never less than
    // the prompt's position, so this fails too.
    EXPECT_LT(shown.find(USAGE_END), prompt) << shown;

    // Still waiting: no key yet.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.hProcess, 300));
    press_key('x');
    DWORD ended = WaitForSingleObject(process.hProcess, 10000);
    // A stuck tool is ended here, but `ended` keeps the first wait's result, so the assertion
    // below still reports it.
    if (ended != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    // Starts at 1 so that a failed GetExitCodeProcess cannot pass for a successful exit.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ended) << "the tool still waits after a key";
    EXPECT_EQ(0u, code);
}

TEST(key_wait, input_from_an_open_pipe_is_no_console_and_never_waited_for)
{
    // A pipe that is never written nor closed: "PAUSE" would hang on it.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
    ASSERT_TRUE(CreatePipe(&in_read, &in_write, &inherit, 0));
    ASSERT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0));
    // Both pipes were created inheritable at both ends; the test's own ends are taken back so the
    // child gets just the ends it uses.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    scratch_dir dir;
    std::string program = tool_path();
    std::string command_line = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = out_write;
    // A job, so that a command processor left waiting ends with the tool.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    ASSERT_NE(nullptr, job);
    PROCESS_INFORMATION process = {};
    // Started suspended so that it joins the job before running any code; processes it then starts
    // belong to the job as well.
    ASSERT_TRUE(CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                               nullptr, dir.path().c_str(), &startup, &process));
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(in_read);
    // The read loop below ends when no write end is left open, so the test must give up its own
    // copy.
    CloseHandle(out_write);
    DWORD ended = WaitForSingleObject(process.hProcess, 10000);
    if (ended != WAIT_OBJECT_0) {
        // Ending the whole job also closes output handles held by the tool's children, which would
        // otherwise keep the read loop blocked.
        TerminateJobObject(job, 1);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(out_read, buffer, static_cast<DWORD>(sizeof buffer), &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    CloseHandle(out_read);
    // Kept open until now on purpose: closing it earlier would give the tool an end of input, and
    // a wait on the pipe could end by itself unnoticed.
    CloseHandle(in_write);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(job);
    // Asserted after the cleanup, because a failed ASSERT returns from the test at once and would
    // leave the handles open.
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ended) << "the tool waited on a pipe";
    EXPECT_EQ(0u, code);
    // The console's text mode ends every line with CR LF; nothing follows the usage text.
    EXPECT_EQ(crlf(BANNER_TEXT + USAGE_TEXT), output);
}

} // namespace
