// The last steps of a run through the built tools, watched and broken by a
// preloaded library (see sync_fault_shim.cpp): an output that cannot be
// forced to the disk or closed fails the whole run before any earlier file
// is replaced, and a run that succeeds forces every output before the first
// rename and each directory once after the last.
#include "hostile/hostile_support.h"
#include "hostile/process_control.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the main tool and the viewer with a preloaded library that logs their sync calls and can
// make one fail, then judges each run by its exit status, console text, directory contents and
// that log. The parameterised tests get their fault settings from failing(), start the tool, wait
// for it and require the earlier files unchanged. The sync_order tests inject no fault and pass
// the log to expect_committed_in_order, which compares the positions of the calls. The log lives
// in a second scratch directory, so it cannot show up in the listing of the run's own directory.
const std::string VIEW = TILVEX_VIEW_BINARY;

// The console text of a run up to the end of its passes.
std::string pass_output(int width, int height, run_mode mode)
{
    // Only mono has pass lines of its own; colour and map runs share theirs. The caller appends
    // the line that ends the run.
    return banner_text() + size_lines(width, height) + (mode == run_mode::mono ? MONO_LINES : COLOR_LINES);
}

// Each byte is 7 more than the one before, modulo 256: seed 1 gives 1, 8, 15. Files made with the
// seeds used here differ at every position, and a second call with the same arguments rebuilds the
// content for a comparison.
bytes counting(size_t length, uint8_t seed)
{
    bytes content(length);
    for (size_t i = 0; i < length; ++i) {
        content[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return content;
}

// The settings that make `call` fail for the temporary file of `final_name`.
environment failing(const char* call, const std::string& final_name, const std::string& log)
{
    // The file is picked by the fixed part of its temporary name: for t.gfx the pattern is
    // .t.gfx.tilvex-, which does not fit the temporary file of t.pal. The log is switched on too,
    // so that the test can see the fault strike.
    return sync_faults({{"TILVEX_SYNC_FAULT", call},
                        {"TILVEX_SYNC_FAULT_NAME", "." + final_name + ".tilvex-"},
                        {"TILVEX_SYNC_LOG", log}});
}

// A log that does not exist gives an empty list, because the first getline fails. A check that a
// call is absent therefore needs a second one proving that the log was written.
std::vector<std::string> log_lines(const std::string& log)
{
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Returns the matching lines in log order with the prefix cut off. Callers end the prefix with a
// space, so that a longer call name cannot match.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // A line shorter than the prefix is no error: compare clamps the length to what is there
        // and reports a difference.
        if (line.compare(0, start.size(), start) == 0) {
            found.push_back(line.substr(start.size()));
        }
    }
    return found;
}

std::string base_name(const std::string& path)
{
    return fs::path(path).filename().string();
}

// ---- an output that cannot be forced to the disk or closed

struct sync_fault_case {
    const char* what;
    run_mode mode;
    const char* call;         // "fsync" or "close"
    const char* failing;      // the output whose call fails
    bool earlier_files;       // files of every output name exist before the run
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct; without it a failing case is printed as raw bytes.
void PrintTo(const sync_fault_case& c, std::ostream* os)
{
    *os << c.what;
}

class sync_faults_fail_the_run : public testing::TestWithParam<sync_fault_case> {};

// "can't write" for that output, status -1, the system's reason on standard
// error, and the disk as it was: every earlier file byte for byte (those
// whose new output was forced already too), no temporary file, no rename.
TEST_P(sync_faults_fail_the_run, and_leave_every_earlier_file)
{
    const sync_fault_case& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.bmp", make_bmp(random_picture(128, 64, 9)));
    std::map<std::string, bytes> earlier;
    // All three names are filled whatever the mode, so a mono run also has to leave alone a
    // palette and a map it does not write.
    if (c.earlier_files) {
        earlier = {{"t.gfx", counting(4096, 1)}, {"t.pal", counting(32, 2)}, {"t.map", counting(300, 3)}};
        for (const auto& [name, content] : earlier) {
            dir.write(name, content);
        }
    }
    // Taken after the last setup write and before the tool starts, so that any difference later is
    // the run's doing.
    const std::vector<std::string> before = dir.listing();
    const std::string log = logs.file("calls");
    started_tool tool =
        start_tool(dir.path(), mode_args("t.bmp", c.mode), failing(c.call, c.failing, log), logs.path(), "run",
                   TILVEX_BINARY);
    ended_tool run = wait_for_tool(tool, 20);
    // The parent sees only the low eight bits of an exit status, so -1 arrives as 255.
    EXPECT_EQ(255, run.status);
    // The whole pass text comes first: the fault strikes after the passes, when the outputs are
    // being finished.
    EXPECT_EQ(pass_output(128, 64, c.mode) + cant_write_line(c.failing) + "\n", run.output);
    EXPECT_EQ("tilvex: '" + std::string(c.failing) + "': Input/output error\n", run.errors);
    for (const auto& [name, content] : earlier) {
        // Stops here if the file is gone, rather than going on to read it.
        ASSERT_TRUE(dir.exists(name)) << name;
        EXPECT_TRUE(dir.read(name) == content) << name << " is not the earlier file any more";
    }
    EXPECT_EQ(before, dir.listing()) << "a temporary file was left, or an output appeared";
    std::vector<std::string> calls = log_lines(log);
    // Guards the checks above and below: if the pattern matched no file, the log would hold no
    // failed call and the case would prove nothing.
    EXPECT_EQ(1u, lines_starting(calls, std::string("failed ") + c.call + " ").size()) << "the fault never hit";
    EXPECT_EQ(std::vector<std::string>{}, lines_starting(calls, "rename ")) << "a file was put in place";
}

// The position of the failing output matters: when t.map fails in a map run, t.gfx and t.pal are
// already complete as temporary files and must still not replace anything. In the cases without
// earlier files, the listing afterwards must be t.bmp alone.
INSTANTIATE_TEST_SUITE_P(
    outputs, sync_faults_fail_the_run,
    testing::Values(sync_fault_case{"colour, fsync of the first output", run_mode::color, "fsync", "t.gfx", true},
                    sync_fault_case{"colour, fsync of the second output", run_mode::color, "fsync", "t.pal", true},
                    sync_fault_case{"map, fsync of the first output", run_mode::map, "fsync", "t.gfx", true},
                    sync_fault_case{"map, fsync of the second output", run_mode::map, "fsync", "t.pal", true},
                    sync_fault_case{"map, fsync of the third output", run_mode::map, "fsync", "t.map", true},
                    sync_fault_case{"mono, fsync of the only output", run_mode::mono, "fsync", "t.gfx", true},
                    sync_fault_case{"map, fsync of the third output, no earlier files", run_mode::map, "fsync",
                                    "t.map", false},
                    sync_fault_case{"colour, close of the second output", run_mode::color, "close", "t.pal", true},
                    sync_fault_case{"map, close of the third output", run_mode::map, "close", "t.map", true},
                    sync_fault_case{"map, close of the first output", run_mode::map, "close", "t.gfx", true},
                    sync_fault_case{"mono, close of the only output, no earlier file", run_mode::mono, "close",
                                    "t.gfx", false}));

struct view_fault_case {
    const char* what;
    const char* call;
    const char* output; // its extension chooses a bitmap or a PNG
};

void PrintTo(const view_fault_case& c, std::ostream* os)
{
    *os << c.what;
}

class view_sync_faults : public testing::TestWithParam<view_fault_case> {};

// The viewer has one output, so the earlier picture's bytes and the exact listing are enough to
// show that nothing was replaced or left behind.
TEST_P(view_sync_faults, keep_the_earlier_picture)
{
    const view_fault_case& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    dir.write("a.gfx", expected_color_tiles(random_picture(64, 64, 3)));
    // Not a valid picture, only recognisable bytes; the same call rebuilds them for the comparison
    // after the run.
    dir.write(c.output, counting(3000, 4));
    const std::string log = logs.file("calls");
    started_tool tool = start_tool(dir.path(), {"a.gfx", "--width", "8", "-o", c.output},
                                   failing(c.call, c.output, log), logs.path(), "view", VIEW);
    ended_tool run = wait_for_tool(tool, 20);
    // The viewer reports failure with 1, where the main tool above ends with 255, and its message
    // carries no system reason.
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_EQ("tilvex-view: can't write '" + std::string(c.output) + "'\n", run.errors);
    EXPECT_EQ(counting(3000, 4), dir.read(c.output));
    EXPECT_EQ((std::vector<std::string>{"a.gfx", c.output}), dir.listing());
    EXPECT_EQ(1u, lines_starting(log_lines(log), std::string("failed ") + c.call + " ").size())
        << "the fault never hit";
}

// Both picture formats are covered for fsync, as each is chosen by the output's extension.
INSTANTIATE_TEST_SUITE_P(outputs, view_sync_faults,
                         testing::Values(view_fault_case{"fsync of a bitmap", "fsync", "out.bmp"},
                                         view_fault_case{"fsync of a PNG", "fsync", "out.png"},
                                         view_fault_case{"close of a bitmap", "close", "out.bmp"}));

// ---- the order of a run that succeeds

// What the log says of a run whose renames put files into `directories`
// (absolute, links resolved) once each.
void expect_committed_in_order(const std::vector<std::string>& calls, const std::set<std::string>& directories,
                               size_t outputs)
{
    // The first positions start past the end of the log and the last ones at 0, so min and plain
    // assignment work from the first match on. A good two-output log has writebacks at 0 and 1,
    // file syncs at 2 and 3, renames at 4 and 5 and the directory sync at 6; the checks are then 1
    // < 2, 3 < 4 and 5 < 6.
    size_t first_file_sync = calls.size();
    size_t last_file_sync = 0;
    size_t first_rename = calls.size();
    size_t last_rename = 0;
    size_t first_directory_sync = calls.size();
    size_t last_writeback = 0;
    // Multisets keep duplicates, so a file or directory forced twice makes the comparison fail
    // instead of vanishing.
    std::multiset<std::string> synced;
    std::multiset<std::string> written_back;
    std::multiset<std::string> renamed;
    std::multiset<std::string> synced_directories;
    for (size_t i = 0; i < calls.size(); ++i) {
        // Words are split at white space, so the logged paths must not contain any.
        std::istringstream words(calls[i]);
        std::string call;
        std::string kind;
        std::string path;
        words >> call;
        if (call == "fsync") {
            words >> kind >> path;
            if (kind == "file") {
                synced.insert(base_name(path));
                first_file_sync = std::min(first_file_sync, i);
                last_file_sync = i;
            } else {
                // Directories keep their full path, since it is compared with the absolute paths
                // the caller expects; files are matched by name only.
                synced_directories.insert(path);
                first_directory_sync = std::min(first_directory_sync, i);
            }
        } else if (call == "writeback") {
            words >> path;
            written_back.insert(base_name(path));
            last_writeback = i;
        } else if (call == "rename") {
            // The first path of a rename is its source, the temporary name, which is what the sync
            // and writeback entries are matched against.
            words >> path;
            renamed.insert(base_name(path));
            first_rename = std::min(first_rename, i);
            last_rename = i;
        } else {
            // A failed call lands here as well, so a fault in a run meant to succeed is reported.
            ADD_FAILURE() << "unexpected call: " << calls[i];
        }
    }
    // The expected count comes from the caller, because the comparisons that follow would find
    // empty sets equal.
    ASSERT_EQ(outputs, renamed.size()) << "every output renamed into place once";
    EXPECT_EQ(renamed, synced) << "every temporary file forced to the disk once";
    EXPECT_EQ(renamed, written_back) << "the writeback of every output started";
    EXPECT_LT(last_writeback, first_file_sync) << "every writeback started before the first output is forced";
    EXPECT_LT(last_file_sync, first_rename) << "an output renamed before every output was on the disk";
    EXPECT_LT(last_rename, first_directory_sync) << "a directory forced before its renames";
    EXPECT_EQ(std::multiset<std::string>(directories.begin(), directories.end()), synced_directories)
        << "each directory that got a file forced once";
}

TEST(sync_order, a_run_forces_its_directory_once)
{
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        scratch_dir dir;
        scratch_dir logs;
        dir.write("t.bmp", make_bmp(random_picture(64, 32, 5)));
        dir.write("t.gfx", counting(100, 1));
        dir.write("t.pal", counting(32, 2));
        const std::string log = logs.file("calls");
        started_tool tool = start_tool(dir.path(), mode_args("t.bmp", mode), sync_faults({{"TILVEX_SYNC_LOG", log}}),
                                       logs.path(), "run", TILVEX_BINARY);
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(0, run.status) << run.errors;
        // t.pal is listed for every mode because the earlier one stays when the mode does not
        // write it. The set drops the duplicate when it does, and sorts the names for the
        // comparison with the listing.
        std::set<std::string> names = {"t.bmp", "t.pal"};
        for (const std::string& name : mode_outputs("t.", mode)) {
            names.insert(name);
        }
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), dir.listing()) << "a temporary file was left";
        // The path is made canonical because the log is expected to hold paths with their links
        // resolved, and the scratch directory may itself be reached through one.
        expect_committed_in_order(log_lines(log), {fs::canonical(dir.path()).string()}, mode_outputs("t.", mode).size());
    }
}

// t.gfx and t.map are links into sub/: the files there are replaced, and
// sub/ is forced once for both, the run's own directory once for t.pal.
TEST(sync_order, outputs_in_two_directories_force_each_once)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.bmp", make_bmp(random_picture(64, 32, 6)));
    fs::create_directory(dir.file("sub"));
    dir.write("sub/art.gfx", counting(100, 1));
    // A relative link target is resolved from the link's own directory. sub/art.gfx exists
    // already, while t.map points to a file that the run has to create.
    ASSERT_EQ(0, symlink("sub/art.gfx", dir.file("t.gfx").c_str()));
    ASSERT_EQ(0, symlink("sub/art.map", dir.file("t.map").c_str()));
    const std::string log = logs.file("calls");
    started_tool tool = start_tool(dir.path(), {"t.bmp", "-map"}, sync_faults({{"TILVEX_SYNC_LOG", log}}),
                                   logs.path(), "run", TILVEX_BINARY);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_TRUE(fs::is_symlink(dir.file("t.gfx")));
    EXPECT_TRUE(fs::is_symlink(dir.file("t.map")));
    // Together with the link checks this shows that the new data went through the link to its
    // target.
    EXPECT_NE(counting(100, 1), dir.read("sub/art.gfx"));
    EXPECT_TRUE(dir.exists("sub/art.map"));
    EXPECT_EQ((std::vector<std::string>{"sub", "t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
    const std::string top = fs::canonical(dir.path()).string();
    // Three renames but two directories: t.pal lands in the top one, art.gfx and art.map both in
    // sub.
    expect_committed_in_order(log_lines(log), {top, top + "/sub"}, 3);
}

} // namespace
