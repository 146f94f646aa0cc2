// Outputs that appear whole or not at all, through the built tools under the
// faults of a hostile machine: reads that fail (a preloaded library makes
// them fail, see read_fault_shim.cpp), an input cut short while the run is
// paused, signals in the middle of a large conversion, a full disk behind a
// link, two runs at once, and pipes at the output names. Each checks the
// console text, the exit status, every earlier file byte for byte and what
// is left on disk by name.
#include "hostile/hostile_support.h"
#include "hostile/process_control.h"
#include "support/png_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string VIEW = TILVEX_VIEW_BINARY;
const std::string COLOR_LINES = "Converting bmp palette...\nCreating tiles from BMP data... Wonderswan Color Mode !\n";
const std::string MONO_LINES = "Creating tiles from BMP data... Wonderswan Mono mode !\n";

// The console text of a run up to the end of its passes.
std::string pass_output(int width, int height, run_mode mode)
{
    return banner_text() + "Xsize: " + std::to_string(width) + "\nYsize: " + std::to_string(height) + "\n\n" +
           (mode == run_mode::mono ? MONO_LINES : COLOR_LINES);
}

bytes numbered(size_t length, uint8_t seed)
{
    bytes content(length);
    for (size_t i = 0; i < length; ++i) {
        content[i] = static_cast<uint8_t>(i * 31 + seed);
    }
    return content;
}

// Earlier outputs of every name a run of `stem` may write, each with bytes
// of its own; the map of name to bytes that must still be there afterwards.
std::map<std::string, bytes> lay_earlier_outputs(const scratch_dir& dir, const std::string& stem)
{
    std::map<std::string, bytes> earlier = {
        {stem + "gfx", numbered(32768, 1)}, {stem + "pal", numbered(32, 2)}, {stem + "map", numbered(9000, 3)}};
    for (const auto& [name, content] : earlier) {
        dir.write(name, content);
    }
    return earlier;
}

void expect_intact(const scratch_dir& dir, const std::map<std::string, bytes>& earlier)
{
    for (const auto& [name, content] : earlier) {
        ASSERT_TRUE(dir.exists(name)) << name;
        EXPECT_TRUE(dir.read(name) == content) << name << " is not the earlier file any more";
    }
}

// The names in `dir` that are not in `before`.
std::vector<std::string> new_names(const scratch_dir& dir, const std::vector<std::string>& before)
{
    std::vector<std::string> added;
    for (const std::string& name : dir.listing()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            added.push_back(name);
        }
    }
    return added;
}

// A temporary file for `final_name`: "." + the name + ".tilvex-" + 6 letters
// or digits.
bool is_temporary_for(const std::string& name, const std::string& final_name)
{
    const std::string start = "." + final_name + ".tilvex-";
    if (name.size() != start.size() + 6 || name.compare(0, start.size(), start) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A temporary output of a tilvex run whose outputs start with `stem`.
bool is_temporary_of(const std::string& name, const std::string& stem)
{
    return is_temporary_for(name, stem + "gfx") || is_temporary_for(name, stem + "pal") ||
           is_temporary_for(name, stem + "map");
}

// True once a temporary file for one of `final_names` holds bytes: the run is
// in its passes.
bool writing_started(const scratch_dir& dir, const std::vector<std::string>& final_names)
{
    for (const std::string& name : dir.listing()) {
        for (const std::string& final_name : final_names) {
            std::error_code error;
            if (is_temporary_for(name, final_name) && fs::file_size(dir.file(name), error) > 0 && !error) {
                return true;
            }
        }
    }
    return false;
}

bool writing_started(const scratch_dir& dir, const std::string& stem)
{
    return writing_started(dir, {stem + "gfx", stem + "pal", stem + "map"});
}

long long logged_reads(const std::string& log)
{
    std::ifstream in(log);
    std::string word;
    long long reads = -1;
    in >> word >> reads;
    return reads;
}

// ---- reads that fail

// A picture of 16 different tiles repeated: a map of it fits the tile store,
// so a map run reads the whole input.
picture repeating_tiles(int width, int height, uint32_t seed)
{
    picture image = random_picture(width, height, seed);
    for (int ty = 0; ty < height / 8; ++ty) {
        for (int tx = 0; tx < width / 8; ++tx) {
            if (ty != 0 || tx >= 16) {
                copy_tile(&image, (tx + ty) % 16, 0, tx, ty, false, false);
            }
        }
    }
    return image;
}

struct read_fault_case {
    const char* what;
    run_mode mode;
    environment settings;
    bool header_read_fails; // the fault hits the first read, before the header is known
    const char* reason;
    long long most_reads; // the read calls the run may make in all
};

void PrintTo(const read_fault_case& c, std::ostream* os)
{
    *os << c.what;
}

const char* const IO_ERROR = "Input/output error";
const char* const SHORTER = "the file became shorter during the run; convert it again once it is complete";

class read_faults_fail_the_run : public testing::TestWithParam<read_fault_case> {};

// A 1024 x 1024 input, whose pixel reads fail after the header: the run says
// "can't read" with status -1 (never "done..." over zero tiles), gives up
// after the failing read instead of reading byte by byte, and leaves no
// output: the earlier files stay as they were.
TEST_P(read_faults_fail_the_run, with_cant_read_and_no_output)
{
    const read_fault_case& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    dir.write("in.bmp", make_bmp(c.mode == run_mode::map ? repeating_tiles(1024, 1024, 17)
                                                         : random_picture(1024, 1024, 17)));
    auto earlier = lay_earlier_outputs(dir, "in.");
    std::vector<std::string> before = dir.listing();
    environment settings = c.settings;
    settings.emplace_back("TILVEX_FAULT_LOG", logs.file("reads"));
    started_tool tool = start_tool(dir.path(), mode_args("in.bmp", c.mode), read_faults(dir.file("in.bmp"), settings),
                                   logs.path(), "run", TILVEX_BINARY);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(255, run.status);
    std::string lines = c.header_read_fails ? banner_text() : pass_output(1024, 1024, c.mode);
    EXPECT_EQ(lines + cant_read_line("in.bmp") + "\n", run.output);
    EXPECT_EQ("tilvex: 'in.bmp': " + std::string(c.reason) + "\n", run.errors);
    expect_intact(dir, earlier);
    EXPECT_EQ(std::vector<std::string>{}, new_names(dir, before));
    long long reads = logged_reads(logs.file("reads"));
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, c.most_reads) << "reads go on after the first one failed";
}

INSTANTIATE_TEST_SUITE_P(
    faults, read_faults_fail_the_run,
    testing::Values(
        read_fault_case{"EIO after the header, colour", run_mode::color,
                        {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_AFTER_READS", "1"}}, false, IO_ERROR, 2},
        read_fault_case{"EIO in mid-run, map", run_mode::map,
                        {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_AFTER_READS", "2"}}, false, IO_ERROR, 3},
        read_fault_case{"EIO after the header, mono", run_mode::mono,
                        {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_AFTER_READS", "1"}}, false, IO_ERROR, 2},
        read_fault_case{"short read after the header, mono", run_mode::mono,
                        {{"TILVEX_FAULT", "short"}, {"TILVEX_FAULT_AFTER_READS", "1"}}, false, SHORTER, 2},
        read_fault_case{"short read in mid-run, map", run_mode::map,
                        {{"TILVEX_FAULT", "short"}, {"TILVEX_FAULT_AFTER_READS", "2"}}, false, SHORTER, 3},
        // The file ends at 200 bytes for every read (the header checks saw
        // its full length): about one read call a byte before. The header
        // lies in those 200 bytes; the first band's read is the one that
        // fails, and the last.
        read_fault_case{"file ends at 200 bytes, colour", run_mode::color,
                        {{"TILVEX_FAULT", "short"}, {"TILVEX_FAULT_FROM", "200"}}, false, SHORTER, 2},
        read_fault_case{"EIO from the middle of the pixels, colour", run_mode::color,
                        {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_FROM", "300000"}}, false, IO_ERROR, 3}));

// A PNG whose reads fail in mid-decode: the same "can't read", never a
// conversion of what libspng made of the missing bytes. (A map run needs a
// picture of few unique tiles, which compresses into one read: the map pass
// takes its bands from the same reader.)
TEST(png_read_faults, fail_the_run_with_cant_read_and_no_output)
{
    for (run_mode mode : {run_mode::color, run_mode::mono}) {
        scratch_dir dir;
        scratch_dir logs;
        dir.write("in.png", make_png(random_picture(1024, 1024, 21)));
        auto earlier = lay_earlier_outputs(dir, "in.");
        std::vector<std::string> before = dir.listing();
        environment settings = {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_AFTER_READS", "1"},
                                {"TILVEX_FAULT_LOG", logs.file("reads")}};
        started_tool tool = start_tool(dir.path(), mode_args("in.png", mode), read_faults(dir.file("in.png"), settings),
                                       logs.path(), "run", TILVEX_BINARY);
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(pass_output(1024, 1024, mode) + cant_read_line("in.png") + "\n", run.output);
        EXPECT_EQ("tilvex: 'in.png': Input/output error\n", run.errors);
        expect_intact(dir, earlier);
        EXPECT_EQ(std::vector<std::string>{}, new_names(dir, before));
        EXPECT_LE(logged_reads(logs.file("reads")), 2) << "reads go on after the first one failed";
    }
}

// The very first read fails (EIO, or the file gives nothing), for good or
// only once: the format cannot be told, and a PNG gets "can't read" as a
// bitmap does (it was read as a bitmap by the later reads, and refused as one
// not in 16 colours).
TEST(first_read_faults, give_cant_read_whatever_the_format)
{
    const struct {
        const char* fault;
        const char* limit;
        const char* value;
        const char* reason;
    } faults[] = {{"eio", "TILVEX_FAULT_AFTER_READS", "0", IO_ERROR},
                  {"short", "TILVEX_FAULT_FROM", "0", SHORTER},
                  {"eio", "TILVEX_FAULT_FIRST_READS", "1", IO_ERROR},
                  {"short", "TILVEX_FAULT_FIRST_READS", "1", SHORTER}};
    for (const char* input : {"in.png", "in.bmp"}) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(input) + ", " + fault.fault + ", " + fault.limit);
            scratch_dir dir;
            scratch_dir logs;
            picture image = random_picture(64, 64, 22);
            dir.write(input, std::string(input) == "in.png" ? make_png(image) : make_bmp(image));
            auto earlier = lay_earlier_outputs(dir, "in.");
            std::vector<std::string> before = dir.listing();
            started_tool tool = start_tool(dir.path(), {input, "-map"},
                                           read_faults(dir.file(input), {{"TILVEX_FAULT", fault.fault},
                                                                         {fault.limit, fault.value}}),
                                           logs.path(), "run", TILVEX_BINARY);
            ended_tool run = wait_for_tool(tool, 20);
            EXPECT_EQ(255, run.status);
            EXPECT_EQ(banner_text() + cant_read_line(input) + "\n", run.output);
            EXPECT_EQ("tilvex: '" + std::string(input) + "': " + fault.reason + "\n", run.errors);
            expect_intact(dir, earlier);
            EXPECT_EQ(std::vector<std::string>{}, new_names(dir, before));
        }
    }
}

// Under a small address-space limit (ulimit -v) the tool starts and
// converts: the buffer an interlaced PNG is held in is taken only for such a
// PNG (it was 16 MiB of every run's address space, and the run died at exec
// with SIGSEGV and no message). An interlaced PNG too large for the limit is
// refused with a line of its own.
TEST(small_address_space, a_run_converts_and_an_interlaced_png_too_large_is_refused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any small limit allows";
#endif
    scratch_dir dir;
    picture image = random_picture(64, 64, 23);
    dir.write("t.bmp", make_bmp(image));
    dir.write("i.png", make_png(image, grey_palette(), png_options{4, 3, true}));
    for (const char* input : {"t.bmp", "i.png"}) {
        tool_result run = run_tool(dir.path(), {"-c", std::string("ulimit -v 10000 && exec \"$0\" ") + input + " -map",
                                                TILVEX_BINARY},
                                   "/bin/sh");
        EXPECT_EQ(0, run.status) << input << ": " << run.output << run.errors;
        EXPECT_EQ(success_output(64, 64, run_mode::map), run.output) << input;
    }
    picture large = blank_picture(4096, 4096, 1);
    dir.write("large.png", make_png(large, grey_palette(), png_options{8, 3, true})); // held in 16 MiB
    tool_result run = run_tool(dir.path(), {"-c", "ulimit -v 10000 && exec \"$0\" large.png", TILVEX_BINARY}, "/bin/sh");
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + "Interlaced PNG needs more memory than the system gives !\n", run.output);
    EXPECT_NE(std::string::npos, run.errors.find("an interlaced 4096 x 4096 PNG is held whole")) << run.errors;
    EXPECT_EQ((std::vector<std::string>{"i.gfx", "i.map", "i.pal", "i.png", "large.png", "t.bmp", "t.gfx", "t.map",
                                        "t.pal"}),
              dir.listing());
}

// The input cut short for real while the run is stopped in its passes.
class truncated_while_paused : public testing::TestWithParam<run_mode> {};

TEST_P(truncated_while_paused, fails_with_cant_read_and_no_output)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("in.bmp", make_bmp(random_picture(2048, 2048, 5)));
    auto earlier = lay_earlier_outputs(dir, "in.");
    std::vector<std::string> before = dir.listing();
    environment slow = {{"TILVEX_FAULT_DELAY_MS", "40"}, {"TILVEX_FAULT_LOG", logs.file("reads")}};
    started_tool tool = start_tool(dir.path(), mode_args("in.bmp", GetParam()), read_faults(dir.file("in.bmp"), slow),
                                   logs.path(), "run", TILVEX_BINARY);
    ASSERT_TRUE(wait_until([&] { return writing_started(dir, "in."); }, 20)) << "the run never started writing";
    ASSERT_EQ(0, kill(tool.pid, SIGSTOP));
    ASSERT_EQ(0, truncate(dir.file("in.bmp").c_str(), 200000));
    ASSERT_EQ(0, kill(tool.pid, SIGCONT));
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(pass_output(2048, 2048, GetParam()) + cant_read_line("in.bmp") + "\n", run.output);
    EXPECT_EQ("tilvex: 'in.bmp': " + std::string(SHORTER) + "\n", run.errors);
    expect_intact(dir, earlier);
    EXPECT_EQ(std::vector<std::string>{}, new_names(dir, before));
    EXPECT_LE(logged_reads(logs.file("reads")), 12) << "a read per window, none after the one that came up short";
}

INSTANTIATE_TEST_SUITE_P(modes, truncated_while_paused, testing::Values(run_mode::color, run_mode::mono),
                         mode_test_name);

// ---- signals in the middle of a large conversion

struct signal_case {
    const char* what;
    int signal_number;
    run_mode mode;
};

void PrintTo(const signal_case& c, std::ostream* os)
{
    *os << c.what;
}

class interrupted : public testing::TestWithParam<signal_case> {};

// The run ends by the signal; the earlier outputs are untouched. SIGINT,
// SIGTERM and SIGHUP take the run's temporary files with it; after SIGKILL
// they stay, each named after the file it was to replace.
TEST_P(interrupted, leaves_the_earlier_outputs_byte_for_byte)
{
    const signal_case& c = GetParam();
    scratch_dir dir;
    scratch_dir logs;
    // Colour: 2 MiB of tiles; map: one tile, and 128 KiB of map entries.
    picture image = c.mode == run_mode::map ? blank_picture(2048, 2048, 3) : random_picture(2048, 2048, 8);
    dir.write("t.bmp", make_bmp(image));
    auto earlier = lay_earlier_outputs(dir, "t.");
    std::vector<std::string> before = dir.listing();
    started_tool tool = start_tool(dir.path(), mode_args("t.bmp", c.mode),
                                   read_faults(dir.file("t.bmp"), {{"TILVEX_FAULT_DELAY_MS", "50"}}), logs.path(),
                                   "run", TILVEX_BINARY);
    ASSERT_TRUE(wait_until([&] { return writing_started(dir, "t."); }, 20)) << "the run never started writing";
    ASSERT_EQ(0, kill(tool.pid, c.signal_number));
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(c.signal_number, run.signal) << "status " << run.status << ", output:\n" << run.output;
    expect_intact(dir, earlier);
    std::vector<std::string> left = new_names(dir, before);
    if (c.signal_number != SIGKILL) {
        EXPECT_EQ(std::vector<std::string>{}, left);
        return;
    }
    EXPECT_FALSE(left.empty());
    for (const std::string& name : left) {
        EXPECT_TRUE(is_temporary_of(name, "t.")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(signals, interrupted,
                         testing::Values(signal_case{"SIGINT, colour", SIGINT, run_mode::color},
                                         signal_case{"SIGTERM, colour", SIGTERM, run_mode::color},
                                         signal_case{"SIGHUP, colour", SIGHUP, run_mode::color},
                                         signal_case{"SIGINT, map", SIGINT, run_mode::map},
                                         signal_case{"SIGTERM, map", SIGTERM, run_mode::map},
                                         signal_case{"SIGKILL, colour", SIGKILL, run_mode::color},
                                         signal_case{"SIGKILL, map", SIGKILL, run_mode::map}));

// ---- a full disk behind a link

// A small file system mounted for the test, unmounted after it.
class small_mount {
public:
    small_mount(const std::string& path, const char* size) : path_(path)
    {
        if (geteuid() != 0) {
            skip_reason_ = "mounting a small file system needs root";
            return;
        }
        std::string options = std::string("size=") + size;
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            skip_reason_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~small_mount()
    {
        if (mounted_) {
            umount2(path_.c_str(), MNT_DETACH);
        }
    }
    small_mount(const small_mount&) = delete;
    small_mount& operator=(const small_mount&) = delete;
    const std::string& skip_reason() const { return skip_reason_; }

private:
    std::string path_;
    bool mounted_ = false;
    std::string skip_reason_;
};

TEST(full_disk, behind_a_link_keeps_link_and_target)
{
    scratch_dir dir;
    ASSERT_EQ(0, mkdir(dir.file("small").c_str(), 0755));
    small_mount disk(dir.file("small"), "256k");
    if (!disk.skip_reason().empty()) {
        GTEST_SKIP() << disk.skip_reason();
    }
    dir.write("t.bmp", make_bmp(random_picture(1024, 1024, 4))); // 512 KiB of tiles
    dir.write("t.pal", {1, 2, 3});
    dir.write("small/art.gfx", numbered(5000, 7));
    ASSERT_EQ(0, symlink("small/art.gfx", dir.file("t.gfx").c_str()));
    tool_result run = run_tool(dir.path(), {"t.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(pass_output(1024, 1024, run_mode::color) + cant_write_line("t.gfx") + "\n", run.output);
    EXPECT_EQ("tilvex: 't.gfx': No space left on device\n", run.errors);
    EXPECT_TRUE(fs::is_symlink(dir.file("t.gfx")));
    EXPECT_EQ("small/art.gfx", fs::read_symlink(dir.file("t.gfx")).string());
    EXPECT_EQ(numbered(5000, 7), dir.read("small/art.gfx"));
    EXPECT_EQ((bytes{1, 2, 3}), dir.read("t.pal"));
    EXPECT_EQ((std::vector<std::string>{"small", "t.bmp", "t.gfx", "t.pal"}), dir.listing());
    std::vector<std::string> on_small_disk;
    for (const auto& entry : fs::directory_iterator(dir.file("small"))) {
        on_small_disk.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"art.gfx"}, on_small_disk) << "the temporary file is gone";
}

// A file system with no free inode: no temporary file can be made, so the
// run fails with "can't create" and the system's reason before anything is
// changed (the earlier graphics file was once emptied and rewritten).
TEST(full_disk, without_a_free_inode_changes_nothing)
{
    for (run_mode mode : ALL_MODES) {
        SCOPED_TRACE(mode_name(mode));
        scratch_dir dir;
        ASSERT_EQ(0, mkdir(dir.file("small").c_str(), 0755));
        small_mount disk(dir.file("small"), "1m,nr_inodes=16");
        if (!disk.skip_reason().empty()) {
            GTEST_SKIP() << disk.skip_reason();
        }
        dir.write("small/t.bmp", make_bmp(random_picture(64, 64, 4)));
        dir.write("small/t.gfx", numbered(20480, 7));
        dir.write("small/t.pal", numbered(32, 8));
        for (int filler = 0;; ++filler) {
            int descriptor = open(dir.file("small/filler" + std::to_string(filler)).c_str(), O_WRONLY | O_CREAT, 0644);
            if (descriptor < 0) {
                ASSERT_EQ(ENOSPC, errno);
                break;
            }
            close(descriptor);
            ASSERT_LT(filler, 100) << "the inodes never ran out";
        }
        disk_snapshot before = snapshot(dir.path());
        tool_result run = run_tool(dir.path(), mode_args("small/t.bmp", mode));
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(banner_text() + cant_create_line("small/t.gfx") + "\n", run.output);
        EXPECT_EQ("tilvex: 'small/t.gfx': No space left on device\n", run.errors);
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    }
}

// ---- two runs at once

// art.bmp and art.small.bmp both write art.gfx and art.pal. Runs of them at
// the same time each write whole files: every output is one run's, never a
// mix, and no temporary file is left.
TEST(concurrent_runs, with_the_same_output_names_leave_whole_files_of_one_run)
{
    scratch_dir dir;
    scratch_dir logs;
    picture first = random_picture(2048, 1024, 21); // 1 MiB of tiles each, written 256 KiB at a time
    picture second = random_picture(2048, 1024, 22);
    palette other = grey_palette();
    std::reverse(other.begin(), other.end());
    dir.write("art.bmp", make_bmp(first));
    dir.write("art.small.bmp", make_bmp(second, other));
    scratch_dir reference;
    reference.write("a.bmp", make_bmp(first));
    reference.write("b.bmp", make_bmp(second, other));
    ASSERT_EQ(0, run_tool(reference.path(), {"a.bmp"}).status);
    ASSERT_EQ(0, run_tool(reference.path(), {"b.bmp"}).status);
    const bytes graphics[2] = {reference.read("a.gfx"), reference.read("b.gfx")};
    const bytes palettes[2] = {reference.read("a.pal"), reference.read("b.pal")};
    ASSERT_NE(palettes[0], palettes[1]);

    // Rounds: both at once at one pace; then one slow run started first and
    // a fast one started while it is in its passes, which with files written
    // in place would overtake it in the middle of the file.
    struct pace {
        const char* first_delay_ms;
        int head_start_ms;
        const char* second_delay_ms;
    };
    const pace rounds[] = {{"10", 0, "10"}, {"30", 100, "2"}, {"2", 0, "2"}, {"30", 130, "3"}};
    for (int round = 0; round < 4; ++round) {
        const pace& p = rounds[round];
        const bool a_first = round % 2 == 0;
        const std::string first_input = a_first ? "art.bmp" : "art.small.bmp";
        const std::string second_input = a_first ? "art.small.bmp" : "art.bmp";
        started_tool first_run =
            start_tool(dir.path(), {first_input}, read_faults(dir.file(first_input), {{"TILVEX_FAULT_DELAY_MS", p.first_delay_ms}}),
                       logs.path(), "first", TILVEX_BINARY);
        std::this_thread::sleep_for(std::chrono::milliseconds(p.head_start_ms));
        started_tool second_run =
            start_tool(dir.path(), {second_input}, read_faults(dir.file(second_input), {{"TILVEX_FAULT_DELAY_MS", p.second_delay_ms}}),
                       logs.path(), "second", TILVEX_BINARY);
        ended_tool ended_first = wait_for_tool(first_run, 20);
        ended_tool ended_second = wait_for_tool(second_run, 20);
        EXPECT_EQ(0, ended_first.status) << round;
        EXPECT_EQ(0, ended_second.status) << round;
        bytes gfx = dir.read("art.gfx");
        bytes pal = dir.read("art.pal");
        EXPECT_TRUE(gfx == graphics[0] || gfx == graphics[1]) << "round " << round << ": art.gfx is no run's output";
        EXPECT_TRUE(pal == palettes[0] || pal == palettes[1]) << "round " << round << ": art.pal is no run's output";
        EXPECT_EQ((std::vector<std::string>{"art.bmp", "art.gfx", "art.pal", "art.small.bmp"}), dir.listing());
    }
}

// A map run that fails at its end: its last rows (the first in the file,
// read last) hold more different tiles than a map may have.
picture fails_at_its_end()
{
    picture image = repeating_tiles(1024, 2048, 40);
    picture noise = random_picture(1024, 72, 41); // 9 rows of 128 different tiles
    for (int y = 0; y < noise.height; ++y) {
        for (int x = 0; x < noise.width; ++x) {
            image.set(x, image.height - noise.height + y, noise.at(x, y));
        }
    }
    return image;
}

// A run that fails at its end beside one of the same names that succeeds in
// the meantime: the failing run removes only its own files, and the other's
// outputs stay whole.
TEST(concurrent_runs, a_failing_run_never_removes_the_outputs_of_another)
{
    scratch_dir dir;
    scratch_dir logs;
    picture good = random_picture(64, 64, 30); // 64 tiles
    dir.write("art.bmp", make_bmp(good));
    dir.write("art.small.bmp", make_bmp(fails_at_its_end()));
    scratch_dir reference;
    reference.write("a.bmp", make_bmp(good));
    ASSERT_EQ(0, run_tool(reference.path(), {"a.bmp", "-map"}).status);

    started_tool failing = start_tool(dir.path(), {"art.small.bmp", "-map"},
                                      read_faults(dir.file("art.small.bmp"), {{"TILVEX_FAULT_DELAY_MS", "100"}}),
                                      logs.path(), "failing", TILVEX_BINARY);
    ASSERT_TRUE(wait_until([&] { return new_names(dir, {"art.bmp", "art.small.bmp"}).size() == 3; }, 20))
        << "the failing run never prepared its outputs";
    tool_result succeeding = run_tool(dir.path(), {"art.bmp", "-map"});
    EXPECT_EQ(0, succeeding.status);
    ended_tool failed = wait_for_tool(failing, 20);
    EXPECT_EQ(255, failed.status);
    EXPECT_NE(std::string::npos, failed.output.find(too_many_tiles_line("art.small.bmp")))
        << failed.output;
    for (const char* name : {"gfx", "pal", "map"}) {
        ASSERT_TRUE(dir.exists(std::string("art.") + name)) << name;
        EXPECT_TRUE(dir.read(std::string("art.") + name) == reference.read(std::string("a.") + name)) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"art.bmp", "art.gfx", "art.map", "art.pal", "art.small.bmp"}), dir.listing());
}

// ---- pipes and sockets at the output names

struct pipe_case {
    const char* what;
    run_mode mode;
    std::string name;   // the output name that is a pipe
    bool through_link;  // the name is a link to the pipe
};

void PrintTo(const pipe_case& c, std::ostream* os)
{
    *os << c.what;
}

class pipes_at_outputs : public testing::TestWithParam<pipe_case> {};

// Refused before anything is written, at once: nobody ever opens the pipe.
TEST_P(pipes_at_outputs, are_refused_without_waiting)
{
    const pipe_case& c = GetParam();
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(16, 16, 2)));
    auto earlier = lay_earlier_outputs(dir, "t.");
    std::string pipe = c.through_link ? "elsewhere.fifo" : c.name;
    fs::remove(dir.file(c.name));
    ASSERT_TRUE(make_fifo(dir.file(pipe)));
    if (c.through_link) {
        ASSERT_EQ(0, symlink(pipe.c_str(), dir.file(c.name).c_str()));
    }
    earlier.erase(c.name);
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_hostile(dir.path(), mode_args("t.bmp", c.mode), run_deadline_seconds());
    EXPECT_EQ(255, run.status) << "-1000: it waited on the pipe";
    EXPECT_EQ(banner_text() + cant_create_line(c.name) + "\n", run.output);
    EXPECT_EQ("tilvex: '" + c.name + "': is a named pipe\n", run.errors);
    expect_intact(dir, earlier);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    struct stat info;
    ASSERT_EQ(0, stat(dir.file(pipe).c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(
    names, pipes_at_outputs,
    testing::Values(pipe_case{"graphics, colour", run_mode::color, "t.gfx", false},
                    pipe_case{"graphics, mono", run_mode::mono, "t.gfx", false},
                    pipe_case{"palette, colour", run_mode::color, "t.pal", false},
                    pipe_case{"palette, map", run_mode::map, "t.pal", false},
                    pipe_case{"map, map", run_mode::map, "t.map", false},
                    pipe_case{"graphics through a link, map", run_mode::map, "t.gfx", true}));

TEST(pipes_at_outputs, a_socket_is_refused_too)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(16, 16, 2)));
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = dir.file("t.gfx");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    tool_result run = run_hostile(dir.path(), {"t.bmp"}, run_deadline_seconds());
    close(listener);
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_create_line("t.gfx") + "\n", run.output);
    EXPECT_EQ("tilvex: 't.gfx': is a socket\n", run.errors);
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx"}), dir.listing());
}

// ---- links, devices and hard links at the output names

TEST(linked_outputs, the_file_a_link_points_to_is_replaced_and_the_link_kept)
{
    scratch_dir dir;
    picture image = random_picture(32, 16, 12);
    dir.write("t.bmp", make_bmp(image));
    ASSERT_EQ(0, mkdir(dir.file("sub").c_str(), 0755));
    dir.write("sub/art.gfx", {1, 2, 3});
    ASSERT_EQ(0, symlink("sub/art.gfx", dir.file("t.gfx").c_str()));
    ASSERT_EQ(0, symlink("art.pal", dir.file("sub/hop").c_str()));
    ASSERT_EQ(0, symlink("sub/hop", dir.file("t.pal").c_str())); // two links to a file not there yet
    ASSERT_EQ(0, symlink("/dev/null", dir.file("t.map").c_str()));
    tool_result run = run_tool(dir.path(), {"t.bmp", "-map"});
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ("sub/art.gfx", fs::read_symlink(dir.file("t.gfx")).string());
    EXPECT_EQ("sub/hop", fs::read_symlink(dir.file("t.pal")).string());
    EXPECT_EQ("/dev/null", fs::read_symlink(dir.file("t.map")).string());
    EXPECT_EQ(expected_color_tiles(image), dir.read("sub/art.gfx"));
    EXPECT_EQ(32u, dir.read("sub/art.pal").size());
    EXPECT_EQ((std::vector<std::string>{"sub", "t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
    std::set<std::string> in_sub;
    for (const auto& entry : fs::directory_iterator(dir.file("sub"))) {
        in_sub.insert(entry.path().filename().string());
    }
    EXPECT_EQ((std::set<std::string>{"art.gfx", "art.pal", "hop"}), in_sub);
}

TEST(linked_outputs, permissions_and_hard_links_kept)
{
    scratch_dir dir;
    picture image = random_picture(16, 16, 13);
    dir.write("t.bmp", make_bmp(image));
    dir.write("t.gfx", {5});
    ASSERT_EQ(0, chmod(dir.file("t.gfx").c_str(), 0640));
    dir.write("t.pal", {6});
    ASSERT_EQ(0, link(dir.file("t.pal").c_str(), dir.file("kept.pal").c_str()));
    tool_result run = run_tool(dir.path(), {"t.bmp"});
    EXPECT_EQ(0, run.status) << run.errors;
    struct stat info;
    ASSERT_EQ(0, stat(dir.file("t.gfx").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);
    EXPECT_EQ(expected_color_tiles(image), dir.read("t.gfx"));
    // A file with other names is replaced like any other, as compilers and
    // sed -i do: the other name keeps the earlier file.
    EXPECT_EQ(32u, dir.read("t.pal").size());
    EXPECT_EQ((bytes{6}), dir.read("kept.pal"));
    EXPECT_EQ((std::vector<std::string>{"kept.pal", "t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

// ---- tilvex-view's output

TEST(view_output, a_failed_read_keeps_the_earlier_bitmap)
{
    scratch_dir dir;
    scratch_dir logs;
    dir.write("a.gfx", expected_color_tiles(random_picture(64, 64, 3)));
    dir.write("out.bmp", numbered(3000, 4));
    started_tool tool = start_tool(dir.path(), {"a.gfx", "--width", "8", "-o", "out.bmp"},
                                   read_faults(dir.file("a.gfx"), {{"TILVEX_FAULT", "eio"}, {"TILVEX_FAULT_AFTER_READS", "0"}}),
                                   logs.path(), "view", VIEW);
    ended_tool run = wait_for_tool(tool, 20);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("tilvex-view: can't read 'a.gfx'\n", run.errors);
    EXPECT_EQ(numbered(3000, 4), dir.read("out.bmp"));
    EXPECT_EQ((std::vector<std::string>{"a.gfx", "out.bmp"}), dir.listing());
}

// A large render (1 MiB of tiles to a 1 MiB bitmap) ended by a signal half way.
TEST(view_output, signal_keeps_earlier_bitmap)
{
    for (int signal_number : {SIGINT, SIGTERM}) {
        scratch_dir dir;
        scratch_dir logs;
        dir.write("a.gfx", expected_color_tiles(random_picture(2048, 1024, 3)));
        dir.write("out.bmp", numbered(3000, 4));
        // The render reads the graphics file once a window of 256 KiB (64
        // bands of 128 tiles): four slow reads, the signal between them.
        started_tool tool = start_tool(dir.path(), {"a.gfx", "--width", "128", "-o", "out.bmp"},
                                       read_faults(dir.file("a.gfx"), {{"TILVEX_FAULT_DELAY_MS", "150"}}), logs.path(),
                                       "view", VIEW);
        ASSERT_TRUE(wait_until([&] { return writing_started(dir, std::vector<std::string>{"out.bmp"}); }, 20))
            << "the render never started writing";
        ASSERT_EQ(0, kill(tool.pid, signal_number));
        ended_tool run = wait_for_tool(tool, 20);
        EXPECT_EQ(signal_number, run.signal) << "status " << run.status << ": " << run.errors;
        EXPECT_EQ(numbered(3000, 4), dir.read("out.bmp"));
        EXPECT_EQ((std::vector<std::string>{"a.gfx", "out.bmp"}), dir.listing());
    }
}

TEST(view_output, pipe_refused_device_written)
{
    scratch_dir dir;
    dir.write("a.gfx", expected_color_tiles(random_picture(16, 16, 3)));
    ASSERT_TRUE(make_fifo(dir.file("pipe.bmp")));
    tool_result run = run_tool(dir.path(), {"a.gfx", "--width", "2", "-o", "pipe.bmp"}, VIEW, run_deadline_seconds());
    EXPECT_EQ(1, run.status) << "-1000: it waited on the pipe";
    EXPECT_EQ("tilvex-view: can't create 'pipe.bmp'\n", run.errors);

    ASSERT_EQ(0, symlink("/dev/null", dir.file("null.bmp").c_str()));
    run = run_tool(dir.path(), {"a.gfx", "--width", "2", "-o", "null.bmp"}, VIEW);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_EQ("/dev/null", fs::read_symlink(dir.file("null.bmp")).string());
    EXPECT_EQ((std::vector<std::string>{"a.gfx", "null.bmp", "pipe.bmp"}), dir.listing());
}

} // namespace
