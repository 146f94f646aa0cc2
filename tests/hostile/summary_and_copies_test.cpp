// The end of a run through the built tools: tilvex-pack's summary goes out
// before anything is put in place (a full device fails the run, a reader
// gone ends it by SIGPIPE, both with every earlier file as it was), and a
// hidden copy of an earlier file that the commit cannot remove is named in a
// warning by each of the three programs (commit_fault_shim.cpp).
#include "hostile/hostile_support.h"
#include "hostile/process_control.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string PACK = TILVEX_PACK_BINARY;
const std::string VIEW = TILVEX_VIEW_BINARY;

enum class summary_to { full_device, closed_pipe };

struct pack_end {
    int status = -1000; // exit status, or -1000
    int signal = 0;
    std::string errors;
};

// tilvex-pack in `directory` with its standard output on /dev/full, or on a
// pipe whose reading end is closed before it starts.
pack_end run_pack_to(const std::string& directory, const std::vector<std::string>& args, summary_to where,
                     const std::string& errors_path)
{
    int pipe_ends[2] = {-1, -1};
    if (where == summary_to::closed_pipe && pipe(pipe_ends) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = where == summary_to::full_device ? open("/dev/full", O_WRONLY) : pipe_ends[1];
        const int err = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null_in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || null_in < 0 || chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        if (pipe_ends[0] >= 0) {
            close(pipe_ends[0]);
        }
        signal(SIGPIPE, SIG_DFL);
        dup2(null_in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(PACK.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(PACK.c_str(), argv.data());
        _exit(127);
    }
    if (pipe_ends[0] >= 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    pack_end end;
    if (WIFEXITED(raw)) {
        end.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        end.signal = WTERMSIG(raw);
    }
    std::ifstream in(errors_path);
    std::ostringstream text;
    text << in.rdbuf();
    end.errors = text.str();
    return end;
}

TEST(pack_summary, unwritten_or_unread_changes_no_file)
{
    struct stat info{};
    if (stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    for (summary_to where : {summary_to::full_device, summary_to::closed_pipe}) {
        const bool full = where == summary_to::full_device;
        SCOPED_TRACE(full ? "/dev/full" : "a pipe nobody reads");
        scratch_dir dir;
        scratch_dir logs;
        dir.write("art.png", make_png(random_picture(32, 16, 4)));
        dir.write("art.gfx", bytes(100, 1));
        dir.write("art.pal", bytes(10, 2));
        dir.write("art.map", bytes(7, 3));
        const disk_snapshot before = snapshot(dir.path());
        const pack_end end = run_pack_to(dir.path(), {"art.png"}, where, logs.file("errors"));
        if (full) {
            EXPECT_EQ(1, end.status);
            EXPECT_EQ("tilvex-pack: can't write the summary to standard output: No space left on device; no file was "
                      "changed\n",
                      end.errors);
        } else {
            EXPECT_EQ(SIGPIPE, end.signal) << end.status << " " << end.errors;
        }
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    }
}

std::vector<std::string> hidden_copies(const scratch_dir& dir)
{
    std::vector<std::string> names;
    for (const std::string& name : dir.listing()) {
        if (name.find(".tilvex-old-") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

struct left_copy_case {
    const char* program;
    std::string binary;
    std::vector<std::string> args;
    const char* output; // whose earlier copy stays
    const char* prefix; // the warning's start
};

// The outputs are in place and the run succeeds; the copy is named, so
// that it can be removed by hand.
TEST(left_copies, are_named_by_each_program)
{
    const left_copy_case cases[] = {
        {"tilvex", TILVEX_BINARY, {"t.bmp", "-map"}, "t.gfx", "tilvex: 't.gfx'"},
        {"tilvex-view", VIEW, {"t.gfx", "--width", "8", "-o", "t.bmp"}, "t.bmp", "tilvex-view: 't.bmp'"},
        {"tilvex-pack", PACK, {"t.bmp"}, "t.map", "tilvex-pack: 't.map'"},
    };
    for (const left_copy_case& c : cases) {
        SCOPED_TRACE(c.program);
        scratch_dir dir;
        scratch_dir logs;
        const picture image = random_picture(64, 32, 6);
        dir.write("t.bmp", make_bmp(image));
        dir.write("t.gfx", expected_color_tiles(image));
        dir.write("t.pal", bytes(32, 0));
        dir.write("t.map", bytes(64, 0));
        started_tool tool = start_tool(dir.path(), c.args,
                                       commit_faults({{"TILVEX_COMMIT_FAULT", "unlink"},
                                                      {"TILVEX_COMMIT_FAULT_NAME", "." + std::string(c.output) + ".tilvex-old-"},
                                                      {"TILVEX_COMMIT_FAULT_ERRNO", "EPERM"}}),
                                       logs.path(), "run", c.binary);
        const ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(0, run.status) << run.errors;
        const std::vector<std::string> left = hidden_copies(dir);
        ASSERT_EQ(1u, left.size());
        const std::string warning = std::string(c.prefix) + " is in place, but the earlier file's hidden copy '" +
                                    left[0] + "' could not be removed (Operation not permitted): remove it by hand\n";
        EXPECT_NE(std::string::npos, run.errors.find(warning)) << run.errors;
    }
}

} // namespace
