// A run's outputs as a set, through the built tools on a hostile machine:
// standard streams closed at start, an output that is one of the run's own
// standard streams, few descriptors left, the output directory re-pointed in
// the middle of a run, a reader gone from standard output, hard-linked
// outputs, and many runs on the same names at once. Each run ends with every
// output of its own in place and "done...", or with every earlier file as it
// was.
#include "hostile/hostile_support.h"
#include "hostile/process_control.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string VIEW = TILVEX_VIEW_BINARY;
const char* const SHELL = "/bin/sh";

bytes numbered(size_t length, uint8_t seed)
{
    bytes content(length);
    for (size_t i = 0; i < length; ++i) {
        content[i] = static_cast<uint8_t>(i * 13 + seed);
    }
    return content;
}

std::map<std::string, bytes> lay_earlier(const scratch_dir& dir, const std::string& stem)
{
    std::map<std::string, bytes> earlier = {
        {stem + "gfx", numbered(20480, 1)}, {stem + "pal", numbered(32, 2)}, {stem + "map", numbered(900, 3)}};
    for (const auto& [name, content] : earlier) {
        dir.write(name, content);
    }
    return earlier;
}

// The outputs a run of `mode` gives for `bitmap`, from a directory of its own.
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

// Runs `script` with sh -c in `directory`; "$0" is the tool.
tool_result run_script(const std::string& directory, const std::string& script,
                       const std::string& tool = TILVEX_BINARY)
{
    return run_tool(directory, {"-c", script, tool}, SHELL);
}

// ---- standard streams closed at start

struct closed_streams_case {
    const char* what;
    const char* closing; // the shell's redirections
    bool output_seen;    // standard output still reaches the test
};

void PrintTo(const closed_streams_case& c, std::ostream* os)
{
    *os << c.what;
}

class closed_streams : public testing::TestWithParam<closed_streams_case> {};

// An output never takes the number of a closed standard stream: its bytes
// are exactly those of a run with every stream open, whatever is closed.
TEST_P(closed_streams, never_let_console_text_into_an_output)
{
    const closed_streams_case& c = GetParam();
    scratch_dir dir;
    const bytes bitmap = make_bmp(random_picture(64, 32, 4));
    dir.write("t.bmp", bitmap);
    // "-MAP" converts in colour mode with a detail line on standard error.
    tool_result run = run_script(dir.path(), std::string("exec \"$0\" t.bmp -MAP ") + c.closing);
    EXPECT_EQ(0, run.status) << run.errors;
    if (c.output_seen) {
        EXPECT_EQ(success_output(64, 32, run_mode::color), run.output);
    } else {
        EXPECT_EQ("", run.output);
    }
    for (const auto& [name, content] : reference_outputs(bitmap, run_mode::color)) {
        EXPECT_EQ(content, dir.read(name)) << name;
    }
    EXPECT_EQ(1024u, dir.read("t.gfx").size());
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

INSTANTIATE_TEST_SUITE_P(
    redirections, closed_streams,
    testing::Values(closed_streams_case{"input and output closed", "<&- >&-", false},
                    closed_streams_case{"error closed", "2>&-", true},
                    closed_streams_case{"output closed", ">&-", false},
                    closed_streams_case{"all three closed", "<&- >&- 2>&-", false}));

TEST(closed_streams, view_writes_its_picture_whole)
{
    scratch_dir dir;
    dir.write("a.gfx", expected_color_tiles(random_picture(64, 64, 3)));
    ASSERT_EQ(0, run_tool(dir.path(), {"a.gfx", "--width", "8", "-o", "wanted.bmp"}, VIEW).status);
    const bytes wanted = dir.read("wanted.bmp");
    for (const char* closing : {"<&- >&- 2>&-", "2>&-", ">&-"}) {
        tool_result run = run_script(dir.path(), std::string("exec \"$0\" a.gfx --width 8 -o out.bmp ") + closing, VIEW);
        EXPECT_EQ(0, run.status) << closing;
        EXPECT_EQ(wanted, dir.read("out.bmp")) << closing;
    }
}

// ---- an output that is one of the run's own standard streams

// Standard output goes to a file and an output name reaches that file: the
// console text would be written under the tiles, so the output is refused
// before anything is written.
TEST(standard_stream_outputs, a_link_to_standard_output_in_a_file_is_refused)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.bmp", make_bmp(random_picture(16, 16, 2)));
    const std::map<std::string, bytes> earlier = lay_earlier(dir, "t.");
    ASSERT_EQ(0, unlink(dir.file("t.pal").c_str()));
    ASSERT_EQ(0, symlink("/dev/stdout", dir.file("t.pal").c_str()));
    const disk_snapshot before = snapshot(dir.path());
    const std::string log = logs.file("console");
    tool_result run = run_script(dir.path(), "exec \"$0\" t.bmp -map > '" + log + "'");
    EXPECT_EQ(255, run.status);
    std::ifstream in(log);
    const std::string console((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(refusal_output(cant_create_line("t.pal")), console);
    EXPECT_EQ("tilvex: 't.pal': is this run's own standard output or error, which the console text goes to; "
              "name another file\n",
              run.errors);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

// `tilvex t.bmp > t.gfx`: the same, with the file itself.
TEST(standard_stream_outputs, standard_output_redirected_to_an_output_is_refused)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(16, 16, 2)));
    dir.write("t.pal", numbered(32, 5));
    tool_result run = run_script(dir.path(), "exec \"$0\" t.bmp > t.gfx");
    EXPECT_EQ(255, run.status);
    const bytes console = dir.read("t.gfx");
    EXPECT_EQ(refusal_output(cant_create_line("t.gfx")), std::string(console.begin(), console.end()));
    EXPECT_EQ(numbered(32, 5), dir.read("t.pal"));
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

// Standard error into an output is refused as standard output is; a link to
// /dev/stdin, standard input being a file, names a file by its descriptor,
// which has no name to be replaced.
TEST(standard_stream_outputs, standard_error_and_a_link_to_standard_input)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(16, 16, 2)));
    dir.write("t.gfx", numbered(100, 6));
    tool_result run = run_script(dir.path(), "exec \"$0\" t.bmp -map 2> t.map");
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_create_line("t.map")), run.output);
    const bytes errors = dir.read("t.map");
    EXPECT_EQ("tilvex: 't.map': is this run's own standard output or error, which the console text goes to; "
              "name another file\n",
              std::string(errors.begin(), errors.end()));
    EXPECT_EQ(numbered(100, 6), dir.read("t.gfx"));
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.map"}), dir.listing());

    dir.write("in.txt", numbered(10, 7));
    ASSERT_EQ(0, symlink("/dev/stdin", dir.file("t.pal").c_str()));
    run = run_script(dir.path(), "exec \"$0\" t.bmp < in.txt");
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_create_line("t.pal")), run.output);
    EXPECT_EQ("tilvex: 't.pal': names an open file by its descriptor, which cannot be replaced; name the file "
              "itself\n",
              run.errors);
    EXPECT_EQ(numbered(10, 7), dir.read("in.txt"));
    EXPECT_EQ(numbered(100, 6), dir.read("t.gfx"));
}

// A device is still written in place: a link to /dev/stdout while standard
// output is the null device.
TEST(standard_stream_outputs, a_link_to_standard_output_on_a_device_is_written)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(16, 16, 2)));
    ASSERT_EQ(0, symlink("/dev/stdout", dir.file("t.gfx").c_str()));
    tool_result run = run_script(dir.path(), "exec \"$0\" t.bmp > /dev/null");
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ("/dev/stdout", fs::read_symlink(dir.file("t.gfx")).string());
    EXPECT_EQ(32u, dir.read("t.pal").size());
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

// ---- few descriptors

// Under `ulimit -n N` the run either completes or fails with "Can't open" or
// "can't create" and the system's reason before anything is changed; never
// an output emptied or written in place.
TEST(few_descriptors, each_limit_completes_or_changes_nothing)
{
    const bytes bitmap = make_bmp(random_picture(64, 32, 6));
    const std::map<std::string, bytes> fresh = reference_outputs(bitmap, run_mode::map);
    int refused = 0;
    for (int limit = 4; limit <= 16; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        scratch_dir dir;
        dir.write("t.bmp", bitmap);
        lay_earlier(dir, "t.");
        const disk_snapshot before = snapshot(dir.path());
        tool_result run = run_script(dir.path(), "ulimit -n " + std::to_string(limit) + " && exec \"$0\" t.bmp -map");
        if (run.status == 0) {
            EXPECT_EQ(success_output(64, 32, run_mode::map), run.output);
            for (const auto& [name, content] : fresh) {
                EXPECT_EQ(content, dir.read(name)) << name;
            }
            EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
        if (run.status == 127) {
            continue; // too few for the loader to open the libraries (how many are left depends on the caller)
        }
        ++refused;
        EXPECT_EQ(255, run.status);
        const bool cant_open = run.output == refusal_output(cant_open_line("t.bmp"));
        bool cant_create = false;
        for (const char* name : {"t.gfx", "t.pal", "t.map"}) {
            cant_create = cant_create || run.output == refusal_output(cant_create_line(name));
        }
        EXPECT_TRUE(cant_open || cant_create) << run.output;
        EXPECT_NE(std::string::npos, run.errors.find("Too many open files")) << run.errors;
    }
    EXPECT_GE(refused, 3) << "the limits never bit";
}

// ---- the output directory re-pointed during the run

// out is a link to a/; in the middle of the run it is re-pointed to b/. The
// run keeps to the directory it opened at the start: its outputs land in a/
// whole, and neither directory keeps a temporary file.
TEST(repointed_directory, the_run_keeps_to_the_directory_it_opened)
{
    scratch_dir dir;
    scratch_dir logs;
    fs::create_directory(dir.file("a"));
    fs::create_directory(dir.file("b"));
    const bytes bitmap = make_bmp(random_picture(2048, 2048, 12)); // 2 MiB of tiles, written in pieces
    dir.write("a/t.bmp", bitmap);
    dir.write("a/t.gfx", numbered(5000, 1));
    ASSERT_EQ(0, symlink("a", dir.file("out").c_str()));
    started_tool tool = start_tool(dir.path(), {"out/t.bmp"},
                                   read_faults(dir.file("a/t.bmp"), {{"TILVEX_FAULT_DELAY_MS", "40"}}), logs.path(),
                                   "run", TILVEX_BINARY);
    ASSERT_TRUE(wait_until(
        [&] {
            for (const auto& entry : fs::directory_iterator(dir.file("a"))) {
                std::error_code error;
                if (entry.path().filename().string().rfind(".t.gfx.tilvex-", 0) == 0 &&
                    fs::file_size(entry.path(), error) > 0 && !error) {
                    return true;
                }
            }
            return false;
        },
        20))
        << "the run never started writing";
    ASSERT_EQ(0, unlink(dir.file("out").c_str()));
    ASSERT_EQ(0, symlink("b", dir.file("out").c_str()));
    ended_tool run = wait_for_tool(tool, 30);
    EXPECT_EQ(0, run.status) << run.output << run.errors;
    const std::map<std::string, bytes> fresh = reference_outputs(bitmap, run_mode::color);
    EXPECT_EQ(fresh.at("t.gfx"), dir.read("a/t.gfx"));
    EXPECT_EQ(fresh.at("t.pal"), dir.read("a/t.pal"));
    std::vector<std::string> in_a;
    for (const auto& entry : fs::directory_iterator(dir.file("a"))) {
        in_a.push_back(entry.path().filename().string());
    }
    std::sort(in_a.begin(), in_a.end());
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), in_a);
    EXPECT_TRUE(fs::is_empty(dir.file("b")));
}

// ---- a reader gone from standard output

// `tilvex t.bmp -map | true`: the reader is gone before the run ends. The
// console text reaches the pipe before the commit, so the run ends by
// SIGPIPE while every earlier file is still in place, and leaves nothing.
TEST(closed_pipe, at_standard_output_ends_the_run_before_the_commit)
{
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        scratch_dir dir;
        dir.write("t.bmp", make_bmp(random_picture(64, 32, 6)));
        const std::map<std::string, bytes> earlier = lay_earlier(dir, "t.");
        const disk_snapshot before = snapshot(dir.path());
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        close(ends[0]);
        std::vector<std::string> args = mode_args("t.bmp", mode);
        pid_t child = fork();
        if (child == 0) {
            signal(SIGPIPE, SIG_DFL);
            int null_device = open("/dev/null", O_RDWR);
            if (null_device < 0 || chdir(dir.path().c_str()) != 0) {
                _exit(126);
            }
            dup2(null_device, 0);
            dup2(ends[1], 1);
            dup2(null_device, 2);
            std::vector<char*> argv = {const_cast<char*>(TILVEX_BINARY)};
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(TILVEX_BINARY, argv.data());
            _exit(127);
        }
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(SIGPIPE, WTERMSIG(status));
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    }
}

// ---- hard-linked outputs

// Each output has another name. A completed run replaces the outputs' names
// only: the other names keep the earlier files, as compilers and sed -i do.
// A run that fails at its end (a map's tile store fills on its last rows)
// changes neither.
TEST(hard_linked_outputs, keep_the_earlier_files_at_the_other_names)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing run" : "completed run");
        scratch_dir dir;
        picture image = random_picture(64, 32, 9);
        if (fails) {
            image = random_picture(512, 512, 9); // 4096 different tiles
        }
        const bytes bitmap = make_bmp(image);
        dir.write("t.bmp", bitmap);
        const std::map<std::string, bytes> earlier = lay_earlier(dir, "t.");
        for (const auto& [name, content] : earlier) {
            ASSERT_EQ(0, link(dir.file(name).c_str(), dir.file("other-" + name).c_str()));
        }
        tool_result run = run_tool(dir.path(), {"t.bmp", "-map"});
        for (const auto& [name, content] : earlier) {
            EXPECT_EQ(content, dir.read("other-" + name)) << name;
        }
        if (fails) {
            EXPECT_EQ(255, run.status);
            for (const auto& [name, content] : earlier) {
                EXPECT_EQ(content, dir.read(name)) << name;
            }
        } else {
            EXPECT_EQ(0, run.status) << run.errors;
            for (const auto& [name, content] : reference_outputs(bitmap, run_mode::map)) {
                EXPECT_EQ(content, dir.read(name)) << name;
            }
        }
        EXPECT_EQ((std::vector<std::string>{"other-t.gfx", "other-t.map", "other-t.pal", "t.bmp", "t.gfx", "t.map",
                                            "t.pal"}),
                  dir.listing());
    }
}

// SIGINT in the middle of a large run over a hard-linked output: both names
// keep the earlier file whole (it was once truncated and rewritten in place).
TEST(hard_linked_outputs, survive_a_signal_in_the_middle_of_the_run)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("t.bmp", make_bmp(random_picture(2048, 2048, 8)));
    const std::map<std::string, bytes> earlier = lay_earlier(dir, "t.");
    ASSERT_EQ(0, link(dir.file("t.gfx").c_str(), dir.file("kept.gfx").c_str()));
    started_tool tool = start_tool(dir.path(), {"t.bmp"},
                                   read_faults(dir.file("t.bmp"), {{"TILVEX_FAULT_DELAY_MS", "50"}}), logs.path(),
                                   "run", TILVEX_BINARY);
    ASSERT_TRUE(wait_until(
        [&] {
            for (const std::string& name : dir.listing()) {
                std::error_code error;
                if (name.rfind(".t.gfx.tilvex-", 0) == 0 && fs::file_size(dir.file(name), error) > 0 && !error) {
                    return true;
                }
            }
            return false;
        },
        20));
    ASSERT_EQ(0, kill(tool.pid, SIGINT));
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(SIGINT, run.signal);
    EXPECT_EQ(earlier.at("t.gfx"), dir.read("t.gfx"));
    EXPECT_EQ(earlier.at("t.gfx"), dir.read("kept.gfx"));
    EXPECT_EQ(earlier.at("t.pal"), dir.read("t.pal"));
    EXPECT_EQ((std::vector<std::string>{"kept.gfx", "t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
}

// tilvex-view's -o with another name: replaced like any other.
TEST(hard_linked_outputs, view_replaces_the_name_it_was_given)
{
    scratch_dir dir;
    dir.write("a.gfx", expected_color_tiles(random_picture(16, 16, 3)));
    dir.write("out.bmp", numbered(700, 4));
    ASSERT_EQ(0, link(dir.file("out.bmp").c_str(), dir.file("other.bmp").c_str()));
    tool_result run = run_tool(dir.path(), {"a.gfx", "--width", "2", "-o", "out.bmp"}, VIEW);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ(numbered(700, 4), dir.read("other.bmp"));
    EXPECT_NE(numbered(700, 4), dir.read("out.bmp"));
    EXPECT_EQ((std::vector<std::string>{"a.gfx", "other.bmp", "out.bmp"}), dir.listing());
}

// ---- many runs on the same names at once

// art.bmp and art.x.bmp both write art.gfx, art.pal and art.map. Many map
// runs of the two at once, each held in the middle of its commit for 0, 15
// or 30 ms, so that without the lock a quick run would put all its files in
// place between two renames of a slow one: the three files always come from
// one run, and no hidden file is left.
TEST(concurrent_sets, many_runs_on_the_same_names_never_mix)
{
    scratch_dir dir;
    scratch_dir logs;
    picture first = random_picture(128, 64, 31);
    picture second = blank_picture(128, 64, 5); // one tile: its map differs from the first's too
    palette other = grey_palette();
    std::reverse(other.begin(), other.end());
    const bytes first_bitmap = make_bmp(first);
    const bytes second_bitmap = make_bmp(second, other);
    dir.write("art.bmp", first_bitmap);
    dir.write("art.x.bmp", second_bitmap);
    const std::map<std::string, bytes> sets[2] = {reference_outputs(first_bitmap, run_mode::map),
                                                  reference_outputs(second_bitmap, run_mode::map)};
    ASSERT_NE(sets[0].at("t.pal"), sets[1].at("t.pal"));
    const int runs = 24;
    for (int round = 0; round < 4; ++round) {
        std::vector<started_tool> started;
        for (int i = 0; i < runs; ++i) {
            const char* input = (i + round) % 2 == 0 ? "art.bmp" : "art.x.bmp";
            started.push_back(start_tool(dir.path(), {input, "-map"},
                                         commit_faults({{"TILVEX_COMMIT_PAUSE_AT", round % 2 == 0 ? "2" : "5"},
                                                        {"TILVEX_COMMIT_PAUSE_MS", std::to_string(i % 3 * 15)}}),
                                         logs.path(), "run" + std::to_string(i), TILVEX_BINARY));
        }
        for (const started_tool& tool : started) {
            EXPECT_EQ(0, wait_for_tool(tool, 60).status) << "round " << round;
        }
        int from = -1;
        for (int set = 0; set < 2; ++set) {
            if (dir.read("art.gfx") == sets[set].at("t.gfx")) {
                from = set;
            }
        }
        ASSERT_NE(-1, from) << "round " << round << ": art.gfx is no run's";
        EXPECT_EQ(sets[from].at("t.pal"), dir.read("art.pal")) << "round " << round << ": a mixed set";
        EXPECT_EQ(sets[from].at("t.map"), dir.read("art.map")) << "round " << round << ": a mixed set";
        EXPECT_EQ((std::vector<std::string>{"art.bmp", "art.gfx", "art.map", "art.pal", "art.x.bmp"}), dir.listing());
    }
}

} // namespace
