// The commit of a run's outputs through the built tools, watched and broken by
// a preloaded library (see commit_fault_shim.cpp): a rename that fails at any
// position puts every earlier file back, a link that fails falls back to
// renaming the earlier file aside or fails the run whole, a signal at any
// step of the commit is delivered only after "done...", a SIGKILL there
// leaves every earlier file reachable, and no run forces anything to the disk.
#include "hostile/hostile_support.h"
#include "hostile/process_control.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string VIEW = TILVEX_VIEW_BINARY;

// The console text of a run up to the end of its passes.
std::string pass_output(int width, int height, run_mode mode)
{
    return banner_text() + size_lines(width, height) + (mode == run_mode::mono ? MONO_LINES : COLOR_LINES);
}

bytes counting(size_t length, uint8_t seed)
{
    bytes content(length);
    for (size_t i = 0; i < length; ++i) {
        content[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return content;
}

std::vector<std::string> log_lines(const std::string& log)
{
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.compare(0, start.size(), start) == 0) {
            found.push_back(line.substr(start.size()));
        }
    }
    return found;
}

// Earlier files of the names in `names`, each with bytes of its own.
std::map<std::string, bytes> lay_earlier(const scratch_dir& dir, const std::vector<std::string>& names)
{
    std::map<std::string, bytes> earlier;
    uint8_t seed = 1;
    for (const std::string& name : names) {
        earlier[name] = counting(name.size() * 500 + seed, seed);
        dir.write(name, earlier[name]);
        ++seed;
    }
    return earlier;
}

// The bytes a completed run leaves, from a run in a directory of its own.
std::map<std::string, bytes> reference_outputs(const bytes& bitmap, run_mode mode)
{
    scratch_dir reference;
    reference.write("t.bmp", bitmap);
    EXPECT_EQ(0, run_tool(reference.path(), mode_args("t.bmp", mode)).status);
    std::map<std::string, bytes> outputs;
    for (const std::string& name : mode_outputs("t.", mode)) {
        outputs[name] = reference.read(name);
    }
    return outputs;
}

// ---- a rename that fails, at each position

struct rename_fault_case {
    const char* what;
    run_mode mode;
    const char* failing;                // the output whose rename into place fails
    const char* error;                  // its errno's name
    const char* reason;                 // and the system's words for it
    std::vector<std::string> earlier;   // the names that hold an earlier file
};

void PrintTo(const rename_fault_case& c, std::ostream* os)
{
    *os << c.what;
}

class rename_faults : public testing::TestWithParam<rename_fault_case> {};

// "can't write" for that output, status -1, the system's reason on standard
// error, and the disk as it was: every earlier file byte for byte, the
// outputs renamed before the failure put back, no new name and no hidden file.
TEST_P(rename_faults, put_every_earlier_file_back)
{
    const rename_fault_case& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.bmp", make_bmp(random_picture(128, 64, 9)));
    const std::map<std::string, bytes> earlier = lay_earlier(dir, c.earlier);
    const disk_snapshot before = snapshot(dir.path());
    const std::string log = logs.file("calls");
    started_tool tool = start_tool(dir.path(), mode_args("t.bmp", c.mode),
                                   commit_faults({{"TILVEX_COMMIT_FAULT", "rename"},
                                                  {"TILVEX_COMMIT_FAULT_NAME", c.failing},
                                                  {"TILVEX_COMMIT_FAULT_ERRNO", c.error},
                                                  {"TILVEX_COMMIT_LOG", log}}),
                                   logs.path(), "run", TILVEX_BINARY);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(pass_output(128, 64, c.mode) + cant_write_line(c.failing) + "\n", run.output);
    EXPECT_EQ("tilvex: '" + std::string(c.failing) + "': " + c.reason + "\n", run.errors);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())))
        << "an earlier file changed, or a file of the run was left";
    const std::vector<std::string> calls = log_lines(log);
    EXPECT_EQ(1u, lines_starting(calls, "failed rename ").size()) << "the fault never hit";
    EXPECT_EQ(std::vector<std::string>{}, lines_starting(calls, "sync "));
}

const std::vector<std::string> ALL_THREE = {"t.gfx", "t.pal", "t.map"};

INSTANTIATE_TEST_SUITE_P(
    positions, rename_faults,
    testing::Values(
        rename_fault_case{"colour, first of 2, EIO", run_mode::color, "t.gfx", "EIO", "Input/output error", ALL_THREE},
        rename_fault_case{"colour, second of 2, EXDEV", run_mode::color, "t.pal", "EXDEV", "Invalid cross-device link",
                          ALL_THREE},
        rename_fault_case{"map, first of 3, EIO", run_mode::map, "t.gfx", "EIO", "Input/output error", ALL_THREE},
        rename_fault_case{"map, second of 3, EPERM", run_mode::map, "t.pal", "EPERM", "Operation not permitted",
                          ALL_THREE},
        rename_fault_case{"map, third of 3, EIO", run_mode::map, "t.map", "EIO", "Input/output error", ALL_THREE},
        rename_fault_case{"map, third of 3, EXDEV", run_mode::map, "t.map", "EXDEV", "Invalid cross-device link",
                          ALL_THREE},
        rename_fault_case{"map, third of 3, no earlier files", run_mode::map, "t.map", "EIO", "Input/output error",
                          {}},
        rename_fault_case{"map, third of 3, only an earlier graphics file", run_mode::map, "t.map", "EPERM",
                          "Operation not permitted", {"t.gfx"}},
        rename_fault_case{"map, second of 3, earlier palette and map only", run_mode::map, "t.pal", "EIO",
                          "Input/output error", {"t.pal", "t.map"}},
        rename_fault_case{"mono, the only output", run_mode::mono, "t.gfx", "ENOSPC", "No space left on device",
                          ALL_THREE}));

// tilvex-view's one output: the earlier picture stays.
TEST(rename_faults, view_keeps_the_earlier_picture)
{
    for (const char* output : {"out.bmp", "out.png"}) {
        scratch_dir dir;
        scratch_dir logs;
        dir.write("a.gfx", expected_color_tiles(random_picture(64, 64, 3)));
        dir.write(output, counting(3000, 4));
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), {"a.gfx", "--width", "8", "-o", output},
                                       commit_faults({{"TILVEX_COMMIT_FAULT", "rename"},
                                                      {"TILVEX_COMMIT_FAULT_NAME", output},
                                                      {"TILVEX_COMMIT_LOG", log}}),
                                       logs.path(), "view", VIEW);
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(1, run.status) << output;
        EXPECT_EQ("", run.output);
        EXPECT_EQ("tilvex-view: can't write '" + std::string(output) + "'\n", run.errors);
        EXPECT_EQ(counting(3000, 4), dir.read(output));
        EXPECT_EQ((std::vector<std::string>{"a.gfx", output}), dir.listing());
        EXPECT_EQ(1u, lines_starting(log_lines(log), "failed rename ").size()) << "the fault never hit";
    }
}

// ---- a close that fails

// A file system that reports a lost write only at the close (NFS): "can't
// write" for that output, before anything is put in place.
TEST(close_faults, fail_the_run_before_the_commit)
{
    const struct {
        run_mode mode;
        const char* failing;
    } cases[] = {{run_mode::color, "t.pal"}, {run_mode::map, "t.gfx"}, {run_mode::map, "t.map"}, {run_mode::mono, "t.gfx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(mode_name(c.mode)) + ", " + c.failing);
        scratch_dir dir;
        scratch_dir logs;
        dir.write("t.bmp", make_bmp(random_picture(128, 64, 9)));
        lay_earlier(dir, ALL_THREE);
        const disk_snapshot before = snapshot(dir.path());
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), mode_args("t.bmp", c.mode),
                                       commit_faults({{"TILVEX_COMMIT_FAULT", "close"},
                                                      {"TILVEX_COMMIT_FAULT_NAME", "." + std::string(c.failing) + ".tilvex-"},
                                                      {"TILVEX_COMMIT_LOG", log}}),
                                       logs.path(), "run", TILVEX_BINARY);
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(pass_output(128, 64, c.mode) + cant_write_line(c.failing) + "\n", run.output);
        EXPECT_EQ("tilvex: '" + std::string(c.failing) + "': Input/output error\n", run.errors);
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
        const std::vector<std::string> calls = log_lines(log);
        EXPECT_EQ(1u, lines_starting(calls, "failed close ").size()) << "the fault never hit";
        EXPECT_EQ(std::vector<std::string>{}, lines_starting(calls, "rename ")) << "a file was put in place";
    }
}

// ---- a hard link that cannot be made

// A file system without hard links (FAT, some network shares): each earlier
// file is renamed aside instead, and the run completes.
TEST(link_faults, without_hard_links_the_earlier_files_are_renamed_aside)
{
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        scratch_dir dir;
        scratch_dir logs;
        const bytes bitmap = make_bmp(random_picture(64, 32, 5));
        dir.write("t.bmp", bitmap);
        lay_earlier(dir, ALL_THREE);
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), mode_args("t.bmp", mode),
                                       commit_faults({{"TILVEX_COMMIT_FAULT", "link"},
                                                      {"TILVEX_COMMIT_FAULT_NAME", "."},
                                                      {"TILVEX_COMMIT_FAULT_ERRNO", "EPERM"},
                                                      {"TILVEX_COMMIT_FAULT_TIMES", "100"},
                                                      {"TILVEX_COMMIT_LOG", log}}),
                                       logs.path(), "run", TILVEX_BINARY);
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(0, run.status) << run.errors;
        EXPECT_EQ(success_output(64, 32, mode), run.output);
        for (const auto& [name, content] : reference_outputs(bitmap, mode)) {
            EXPECT_EQ(content, dir.read(name)) << name;
        }
        std::set<std::string> expected = {"t.bmp", "t.gfx", "t.map", "t.pal"};
        EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()), dir.listing()) << "a hidden file was left";
        const std::vector<std::string> calls = log_lines(log);
        EXPECT_EQ(mode_outputs("t.", mode).size(), lines_starting(calls, "failed link ").size());
        EXPECT_EQ(mode_outputs("t.", mode).size() * 2, lines_starting(calls, "rename ").size())
            << "each earlier file renamed aside, each new file renamed in";
    }
}

// Neither a link nor a rename aside: the run fails before any earlier file
// is replaced, and the earlier files kept so far are let go.
TEST(link_faults, an_earlier_file_that_cannot_be_kept_fails_the_run_whole)
{
    for (const char* failing : {"t.gfx", "t.pal", "t.map"}) {
        SCOPED_TRACE(failing);
        scratch_dir dir;
        scratch_dir logs;
        dir.write("t.bmp", make_bmp(random_picture(64, 32, 5)));
        lay_earlier(dir, ALL_THREE);
        const disk_snapshot before = snapshot(dir.path());
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), {"t.bmp", "-map"},
                                       commit_faults({{"TILVEX_COMMIT_FAULT", "link+rename"},
                                                      {"TILVEX_COMMIT_FAULT_NAME", "." + std::string(failing) + ".tilvex-old-"},
                                                      {"TILVEX_COMMIT_FAULT_ERRNO", "EIO"},
                                                      {"TILVEX_COMMIT_FAULT_TIMES", "2"},
                                                      {"TILVEX_COMMIT_LOG", log}}),
                                       logs.path(), "run", TILVEX_BINARY);
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(pass_output(64, 32, run_mode::map) + cant_write_line(failing) + "\n", run.output);
        EXPECT_EQ("tilvex: '" + std::string(failing) + "': Input/output error\n", run.errors);
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
        const std::vector<std::string> calls = log_lines(log);
        EXPECT_EQ(2u, lines_starting(calls, "failed ").size()) << "the link and the rename aside both tried";
        for (const std::string& line : lines_starting(calls, "rename ")) {
            EXPECT_EQ(std::string::npos, line.find(" t.")) << "a file was put in place: " << line;
        }
    }
}

// ---- the order of a run that succeeds, and no forced syncs

// The lock is taken before the first link and let go after the last removal;
// every earlier file is linked before the first rename, every kept name
// removed after the last; nothing is forced to the disk.
TEST(commit_order, links_then_renames_then_removals_under_the_lock)
{
    for (run_mode mode : ALL_MODES) {
        for (bool earlier_files : {true, false}) {
            SCOPED_TRACE(std::string(mode_name(mode)) + (earlier_files ? ", earlier files" : ", new files"));
            scratch_dir dir;
            scratch_dir logs;
            dir.write("t.bmp", make_bmp(random_picture(64, 32, 5)));
            if (earlier_files) {
                lay_earlier(dir, ALL_THREE);
            }
            const std::string log = logs.file("calls");
            started_tool tool = start_tool(dir.path(), mode_args("t.bmp", mode),
                                           commit_faults({{"TILVEX_COMMIT_LOG", log}}), logs.path(), "run",
                                           TILVEX_BINARY);
            ended_tool run = wait_for_tool(tool, 20);
            EXPECT_EQ(0, run.status) << run.errors;
            const std::vector<std::string> calls = log_lines(log);
            const size_t outputs = mode_outputs("t.", mode).size();
            std::vector<std::string> kinds;
            for (const std::string& call : calls) {
                kinds.push_back(call.substr(0, call.find(' ')));
            }
            std::vector<std::string> expected = {"lock"};
            if (earlier_files) {
                expected.insert(expected.end(), outputs, "link");
            }
            expected.insert(expected.end(), outputs, "rename");
            if (earlier_files) {
                expected.insert(expected.end(), outputs, "unlink");
            }
            expected.push_back("unlock");
            EXPECT_EQ(expected, kinds) << "the calls in order";
            for (const std::string& renamed : lines_starting(calls, "rename ")) {
                EXPECT_EQ(0u, renamed.find(".t.")) << renamed;
            }
            for (const std::string& kept : lines_starting(calls, "link ")) {
                EXPECT_NE(std::string::npos, kept.find(".tilvex-old-")) << kept;
            }
        }
    }
}

// t.gfx and t.map are links into sub/: the files there are replaced, with the
// lock of each directory taken once.
TEST(commit_order, outputs_in_two_directories_lock_each_once)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.bmp", make_bmp(random_picture(64, 32, 6)));
    fs::create_directory(dir.file("sub"));
    dir.write("sub/art.gfx", counting(100, 1));
    ASSERT_EQ(0, symlink("sub/art.gfx", dir.file("t.gfx").c_str()));
    ASSERT_EQ(0, symlink("sub/art.map", dir.file("t.map").c_str()));
    const std::string log = logs.file("calls");
    started_tool tool = start_tool(dir.path(), {"t.bmp", "-map"}, commit_faults({{"TILVEX_COMMIT_LOG", log}}),
                                   logs.path(), "run", TILVEX_BINARY);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_TRUE(fs::is_symlink(dir.file("t.gfx")));
    EXPECT_TRUE(fs::is_symlink(dir.file("t.map")));
    EXPECT_NE(counting(100, 1), dir.read("sub/art.gfx"));
    EXPECT_TRUE(dir.exists("sub/art.map"));
    EXPECT_EQ((std::vector<std::string>{"sub", "t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
    std::vector<std::string> in_sub;
    for (const auto& entry : fs::directory_iterator(dir.file("sub"))) {
        in_sub.push_back(entry.path().filename().string());
    }
    std::sort(in_sub.begin(), in_sub.end());
    EXPECT_EQ((std::vector<std::string>{"art.gfx", "art.map"}), in_sub);
    const std::vector<std::string> calls = log_lines(log);
    EXPECT_EQ(2u, lines_starting(calls, "lock").size());
    EXPECT_EQ(2u, lines_starting(calls, "unlock").size());
    EXPECT_EQ(std::vector<std::string>{}, lines_starting(calls, "sync "));
}

// tilvex-view forces nothing either.
TEST(commit_order, view_forces_nothing)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("a.gfx", expected_color_tiles(random_picture(64, 64, 3)));
    dir.write("out.png", counting(3000, 4));
    const std::string log = logs.file("calls");
    started_tool tool = start_tool(dir.path(), {"a.gfx", "--width", "8", "-o", "out.png"},
                                   commit_faults({{"TILVEX_COMMIT_LOG", log}}), logs.path(), "view", VIEW);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(0, run.status) << run.errors;
    const std::vector<std::string> calls = log_lines(log);
    EXPECT_EQ(std::vector<std::string>{}, lines_starting(calls, "sync "));
    EXPECT_EQ(1u, lines_starting(calls, "rename ").size());
    EXPECT_EQ((std::vector<std::string>{"a.gfx", "out.png"}), dir.listing());
}

// ---- signals during the commit

struct commit_signal_case {
    int step;          // the commit step the run is held at: 1 to 9 (3 links, 3 renames, 3 removals)
    int signal_number;
};

void PrintTo(const commit_signal_case& c, std::ostream* os)
{
    *os << "step " << c.step << ", signal " << c.signal_number;
}

class commit_signals : public testing::TestWithParam<commit_signal_case> {};

// A signal that arrives once the commit has begun ends the run only after it
// has put every output in place and printed "done...": the run ends by that
// signal with the whole new set on disk and no hidden file left.
TEST_P(commit_signals, arrive_after_done)
{
    const commit_signal_case& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    const bytes bitmap = make_bmp(random_picture(64, 32, 7));
    dir.write("t.bmp", bitmap);
    lay_earlier(dir, ALL_THREE);
    const std::string log = logs.file("calls");
    started_tool tool = start_tool(dir.path(), {"t.bmp", "-map"},
                                   commit_faults({{"TILVEX_COMMIT_LOG", log},
                                                  {"TILVEX_COMMIT_PAUSE_AT", std::to_string(c.step)},
                                                  {"TILVEX_COMMIT_PAUSE_MS", "300"}}),
                                   logs.path(), "run", TILVEX_BINARY);
    const std::string paused = "pause " + std::to_string(c.step);
    ASSERT_TRUE(wait_until(
        [&] {
            std::vector<std::string> calls = log_lines(log);
            return std::find(calls.begin(), calls.end(), paused) != calls.end();
        },
        20))
        << "the run never reached step " << c.step;
    ASSERT_EQ(0, kill(tool.pid, c.signal_number));
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(c.signal_number, run.signal) << "status " << run.status;
    EXPECT_EQ(success_output(64, 32, run_mode::map), run.output) << "the run ended before saying so";
    for (const auto& [name, content] : reference_outputs(bitmap, run_mode::map)) {
        EXPECT_EQ(content, dir.read(name)) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
}

std::vector<commit_signal_case> every_step()
{
    std::vector<commit_signal_case> cases;
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int step = 1; step <= 9; ++step) {
        cases.push_back({step, signals[step % 3]});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(steps, commit_signals, testing::ValuesIn(every_step()));

// tilvex-view's one picture: a signal at any step of its commit (link,
// rename, removal) ends the run only once the new picture is in place.
TEST(view_commit_signals, put_the_picture_in_place_first)
{
    scratch_dir reference;
    reference.write("a.gfx", expected_color_tiles(random_picture(64, 64, 3)));
    ASSERT_EQ(0, run_tool(reference.path(), {"a.gfx", "--width", "8", "-o", "out.bmp"}, VIEW).status);
    const bytes wanted = reference.read("out.bmp");
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        scratch_dir dir;
        scratch_dir logs;
        dir.write("a.gfx", reference.read("a.gfx"));
        dir.write("out.bmp", counting(3000, 4));
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), {"a.gfx", "--width", "8", "-o", "out.bmp"},
                                       commit_faults({{"TILVEX_COMMIT_LOG", log},
                                                      {"TILVEX_COMMIT_PAUSE_AT", std::to_string(step)},
                                                      {"TILVEX_COMMIT_PAUSE_MS", "300"}}),
                                       logs.path(), "view", VIEW);
        const std::string paused = "pause " + std::to_string(step);
        ASSERT_TRUE(wait_until(
            [&] {
                std::vector<std::string> calls = log_lines(log);
                return std::find(calls.begin(), calls.end(), paused) != calls.end();
            },
            20));
        ASSERT_EQ(0, kill(tool.pid, SIGTERM));
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(SIGTERM, run.signal) << "status " << run.status;
        EXPECT_EQ(wanted, dir.read("out.bmp"));
        EXPECT_EQ((std::vector<std::string>{"a.gfx", "out.bmp"}), dir.listing());
    }
}

// SIGKILL cannot wait: killed at any step of the commit, the run leaves at
// each name its earlier file or its new one, every new file reachable (at its
// name or under ".NAME.tilvex-XXXXXX"), every earlier one too (at its name or
// under ".NAME.tilvex-old-XXXXXX") until the whole new set is in place, and
// nothing else. Converting again makes the set whole.
TEST(commit_kill, at_any_step_leaves_every_file_reachable_and_a_second_run_mends_it)
{
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        scratch_dir dir;
        scratch_dir logs;
        const bytes bitmap = make_bmp(random_picture(64, 32, 8));
        dir.write("t.bmp", bitmap);
        const std::map<std::string, bytes> earlier = lay_earlier(dir, ALL_THREE);
        const std::map<std::string, bytes> fresh = reference_outputs(bitmap, run_mode::map);
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), {"t.bmp", "-map"},
                                       commit_faults({{"TILVEX_COMMIT_LOG", log},
                                                      {"TILVEX_COMMIT_PAUSE_AT", std::to_string(step)},
                                                      {"TILVEX_COMMIT_PAUSE_MS", "5000"}}),
                                       logs.path(), "run", TILVEX_BINARY);
        const std::string paused = "pause " + std::to_string(step);
        ASSERT_TRUE(wait_until(
            [&] {
                std::vector<std::string> calls = log_lines(log);
                return std::find(calls.begin(), calls.end(), paused) != calls.end();
            },
            20));
        ASSERT_EQ(0, kill(tool.pid, SIGKILL));
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(SIGKILL, run.signal);
        // Once every new file is in place, the earlier ones are no longer kept.
        bool whole_new_set = true;
        for (const std::string& name : ALL_THREE) {
            whole_new_set = whole_new_set && dir.exists(name) && dir.read(name) == fresh.at(name);
        }
        for (const std::string& name : ALL_THREE) {
            bool earlier_reachable = dir.exists(name) && dir.read(name) == earlier.at(name);
            bool fresh_reachable = dir.exists(name) && dir.read(name) == fresh.at(name);
            EXPECT_TRUE(earlier_reachable || fresh_reachable) << name << " is neither file";
            for (const std::string& entry : dir.listing()) {
                if (entry.rfind("." + name + ".tilvex-old-", 0) == 0) {
                    EXPECT_EQ(earlier.at(name), dir.read(entry)) << entry;
                    earlier_reachable = true;
                } else if (entry.rfind("." + name + ".tilvex-", 0) == 0) {
                    EXPECT_EQ(fresh.at(name), dir.read(entry)) << entry;
                    fresh_reachable = true;
                }
            }
            EXPECT_TRUE(earlier_reachable || whole_new_set) << "the earlier " << name << " is lost";
            EXPECT_TRUE(fresh_reachable) << "the new " << name << " is lost";
        }
        for (const std::string& entry : dir.listing()) {
            EXPECT_TRUE(entry == "t.bmp" || entry.rfind("t.", 0) == 0 || entry.find(".tilvex-") != std::string::npos)
                << entry;
        }
        tool_result again = run_tool(dir.path(), {"t.bmp", "-map"});
        EXPECT_EQ(0, again.status);
        for (const auto& [name, content] : fresh) {
            EXPECT_EQ(content, dir.read(name)) << name << " after the second run";
        }
    }
}

} // namespace
