// Paths as attacks, through the built binary: names that look like formats,
// options or nothing printable, and outputs that already exist as something
// the tool must not write into. Each run is compared with a snapshot of the
// whole scratch directory taken before it: only the files the run names may
// change. (cli_test covers "%s%n%x" in the open failure, a directory as the
// graphics file in colour mode and as the palette and map file, a symbolic
// link as the map file and a hard link as the palette file.)
#include "hostile/hostile_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const SETPRIV = "/usr/bin/setpriv";
const char* const UNPRIVILEGED_ID = "65534"; // nobody

// Runs the tool as a user whom file permissions bind. Root is not bound by
// them, so as root (CI runs as root) the tool runs as "nobody" through
// setpriv; `skip_reason` is set when that is impossible here.
class restricted_runner {
public:
    explicit restricted_runner(const scratch_dir& dir) : dir_(dir)
    {
        if (geteuid() != 0) {
            probe_own_user();
            return;
        }
        as_nobody_ = true;
        if (access(SETPRIV, X_OK) != 0) {
            skip_reason_ = "running as root and no setpriv to drop the privilege";
            return;
        }
        // "nobody" must reach the scratch directory and create files in it.
        chmod(dir_.path().c_str(), 0777);
        tool_result probe = run({});
        if (probe.status != 0) {
            skip_reason_ = "user 65534 cannot run " + std::string(TILVEX_BINARY) + " (build directory not readable?)";
        }
    }

    const std::string& skip_reason() const { return skip_reason_; }

    tool_result run(const std::vector<std::string>& args) const
    {
        if (!as_nobody_) {
            return run_tool(dir_.path(), args);
        }
        std::vector<std::string> wrapped = {"--reuid=" + std::string(UNPRIVILEGED_ID),
                                            "--regid=" + std::string(UNPRIVILEGED_ID), "--clear-groups",
                                            TILVEX_BINARY};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return run_tool(dir_.path(), wrapped, SETPRIV);
    }

private:
    // A user with the power to override permissions (a capability) is no
    // better for these tests than root.
    void probe_own_user()
    {
        std::string probe = dir_.file("probe");
        dir_.write("probe", {1});
        chmod(probe.c_str(), 0444);
        int fd = open(probe.c_str(), O_WRONLY);
        if (fd >= 0) {
            close(fd);
            skip_reason_ = "this user can write read-only files";
        }
        unlink(probe.c_str());
    }

    const scratch_dir& dir_;
    bool as_nobody_ = false;
    std::string skip_reason_;
};

#define SKIP_UNLESS_PERMISSIONS_BIND(runner)                                  \
    do {                                                                      \
        if (!(runner).skip_reason().empty()) {                                \
            GTEST_SKIP() << "permissions cannot be tested: " << (runner).skip_reason(); \
        }                                                                     \
    } while (false)

// ---- names that are data, whatever they look like

struct odd_name {
    const char* what;
    std::string input;
    run_mode mode;
    std::string stem; // the outputs' names before the suffix
};

void PrintTo(const odd_name& c, std::ostream* os)
{
    *os << c.what << " (" << mode_name(c.mode) << ")";
}

class odd_names : public testing::TestWithParam<odd_name> {};

TEST_P(odd_names, convert_touching_nothing_else)
{
    const odd_name& c = GetParam();
    scratch_dir dir;
    picture image = random_picture(16, 8, 5);
    dir.write(c.input, make_bmp(image));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), mode_args(c.input, c.mode));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_output(16, 8, c.mode), run.output);
    EXPECT_EQ(mode_outputs(c.stem, c.mode), changed_paths(before, snapshot(dir.path())));
    EXPECT_EQ(c.mode == run_mode::mono ? expected_mono_tiles(image) : expected_color_tiles(image),
              dir.read(c.stem + "gfx"));
}

INSTANTIATE_TEST_SUITE_P(
    paths, odd_names,
    testing::Values(odd_name{"format directives", "%s%n%x.bmp", run_mode::map, "%s%n%x."},
                    odd_name{"format directives, no dot", "%n%n%n%n", run_mode::color, "%n%n%n%n."},
                    odd_name{"inner space", "my art.bmp", run_mode::color, "my art."},
                    odd_name{"leading and trailing spaces", " lead.bmp ", run_mode::mono, " lead."},
                    odd_name{"leading dash", "-title.bmp", run_mode::map, "-title."},
                    odd_name{"named like the option it is given with", "-map", run_mode::map, "-map."},
                    odd_name{"named like the mono option", "-4col", run_mode::mono, "-4col."},
                    odd_name{"UTF-8", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.bmp", run_mode::color,
                             "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac."},
                    odd_name{"bytes that are no UTF-8", "\xff\xfe\x80\x01.bmp", run_mode::map, "\xff\xfe\x80\x01."}));

struct named_failure {
    const char* what;
    std::string input;
    run_mode mode;
    std::string line;
};

void PrintTo(const named_failure& c, std::ostream* os)
{
    *os << c.what;
}

class names_in_messages : public testing::TestWithParam<named_failure> {};

// Every message that names a file prints the name as data: a format directive
// in it is printed as typed, never expanded.
TEST_P(names_in_messages, are_printed_byte_for_byte)
{
    const named_failure& c = GetParam();
    scratch_dir dir;
    dir.write("%s%n%x.bmp", make_bmp(blank_picture(8, 8)));
    ASSERT_EQ(0, mkdir(dir.file("%s%n%x.gfx").c_str(), 0755));
    dir.write("%n%s.gfx", make_bmp(blank_picture(8, 8)));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), mode_args(c.input, c.mode));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(c.line), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

INSTANTIATE_TEST_SUITE_P(
    paths, names_in_messages,
    testing::Values(named_failure{"cannot create", "%s%n%x.bmp", run_mode::mono, cant_create_line("%s%n%x.gfx")},
                    named_failure{"is the input", "%n%s.gfx", run_mode::color,
                                  overwrites_input_line("%n%s.gfx")},
                    named_failure{"missing, no UTF-8", "\xff\xfe%n%-.bmp", run_mode::map,
                                  cant_open_line("\xff\xfe%n%-.bmp")},
                    named_failure{"missing, leading dash", "-%x%x%x%x", run_mode::color, cant_open_line("-%x%x%x%x")}));

TEST(names_in_messages, the_map_limit_names_the_input_as_typed)
{
    scratch_dir dir;
    dir.write("%x%n.bmp", make_bmp(random_picture(8, 8208, 9))); // 1,026 tiles, all different
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), {"%x%n.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + size_lines(8, 8208) + COLOR_LINES + too_many_tiles_line("%x%n.bmp") + "\n",
              run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

TEST(names_in_messages, a_long_path_is_named_whole)
{
    scratch_dir dir;
    std::string directory(60, 'd');
    ASSERT_EQ(0, mkdir(dir.file(directory).c_str(), 0755));
    std::string path = directory + "/" + std::string(100 * 2, '%') + ".bmp"; // 265 characters
    for (size_t i = directory.size() + 2; i < path.size() - 4; i += 2) {
        path[i] = 'n';
    }
    dir.write(path, make_bmp(blank_picture(8, 8)));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), {path, "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(path_too_long_line(path)), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

// ---- outputs that exist already as something else

class existing_outputs : public testing::TestWithParam<run_mode> {};

TEST_P(existing_outputs, gfx_directory_left)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    ASSERT_EQ(0, mkdir(dir.file("t.gfx").c_str(), 0755));
    dir.write("t.gfx/kept", {1, 2, 3});
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), mode_args("t.bmp", GetParam()));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_create_line("t.gfx")), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

TEST_P(existing_outputs, read_only_gfx_kept)
{
    scratch_dir dir;
    restricted_runner runner(dir);
    SKIP_UNLESS_PERMISSIONS_BIND(runner);
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("t.gfx", {4, 5, 6});
    ASSERT_EQ(0, chmod(dir.file("t.gfx").c_str(), 0444));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = runner.run(mode_args("t.bmp", GetParam()));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_create_line("t.gfx")), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

TEST_P(existing_outputs, gfx_linked_to_input)
{
    scratch_dir dir;
    bytes bitmap = make_bmp(random_picture(8, 8, 3));
    dir.write("t.bmp", bitmap);
    ASSERT_EQ(0, symlink("t.bmp", dir.file("t.gfx").c_str()));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), mode_args("t.bmp", GetParam()));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(overwrites_input_line("t.gfx")), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    EXPECT_EQ(bitmap, dir.read("t.bmp"));
}

TEST_P(existing_outputs, a_read_only_directory_gets_no_file)
{
    scratch_dir dir;
    restricted_runner runner(dir);
    SKIP_UNLESS_PERMISSIONS_BIND(runner);
    ASSERT_EQ(0, mkdir(dir.file("art").c_str(), 0755));
    dir.write("art/t.bmp", make_bmp(blank_picture(8, 8)));
    ASSERT_EQ(0, chmod(dir.file("art").c_str(), 0555));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = runner.run(mode_args("art/t.bmp", GetParam()));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_create_line("art/t.gfx")), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

// No temporary file can be made there, although the outputs themselves could
// be written: no output is ever rewritten in place, so the run fails with
// "can't create" and the system's reason before anything is changed.
TEST_P(existing_outputs, read_only_dir_with_writable_outputs_is_refused)
{
    scratch_dir dir;
    restricted_runner runner(dir);
    SKIP_UNLESS_PERMISSIONS_BIND(runner);
    ASSERT_EQ(0, mkdir(dir.file("art").c_str(), 0755));
    picture image = random_picture(16, 8, 6);
    dir.write("art/t.bmp", make_bmp(image));
    for (const std::string& name : mode_outputs("art/t.", GetParam())) {
        dir.write(name, {9, 9});
        ASSERT_EQ(0, chmod(dir.file(name).c_str(), 0666));
    }
    ASSERT_EQ(0, chmod(dir.file("art").c_str(), 0555));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = runner.run(mode_args("art/t.bmp", GetParam()));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_create_line("art/t.gfx")), run.output);
    EXPECT_EQ("tilvex: 'art/t.gfx': Permission denied\n", run.errors);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

INSTANTIATE_TEST_SUITE_P(modes, existing_outputs, testing::ValuesIn(ALL_MODES), mode_test_name);

struct later_output_case {
    const char* what;
    const char* read_only; // the existing output made read-only
    run_mode mode;
    std::string line; // empty: the run completes
};

void PrintTo(const later_output_case& c, std::ostream* os)
{
    *os << c.what;
}

// An input that exists but may not be read: the system's reason on standard
// error, nothing created.
TEST(unreadable_input, gives_the_system_reason)
{
    scratch_dir dir;
    restricted_runner runner(dir);
    SKIP_UNLESS_PERMISSIONS_BIND(runner);
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    ASSERT_EQ(0, chmod(dir.file("t.bmp").c_str(), 0));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = runner.run({"t.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(cant_open_line("t.bmp")), run.output);
    EXPECT_EQ("tilvex: 't.bmp': Permission denied\n", run.errors);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

class read_only_later_outputs : public testing::TestWithParam<later_output_case> {};

// A read-only output is refused before anything is written: every earlier
// output file, the one refused and the ones prepared before it, stays as it
// was, and the run leaves no file of its own. A mode that does not write that
// file completes and leaves it alone.
TEST_P(read_only_later_outputs, stop_and_keep_earlier_files)
{
    const later_output_case& c = GetParam();
    scratch_dir dir;
    restricted_runner runner(dir);
    SKIP_UNLESS_PERMISSIONS_BIND(runner);
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("t.gfx", {1, 2});
    dir.write("t.pal", {3, 4});
    dir.write("t.map", {5, 6});
    for (const char* name : {"t.gfx", "t.pal", "t.map"}) {
        ASSERT_EQ(0, chmod(dir.file(name).c_str(), 0666)); // writable by the user the tool runs as
    }
    ASSERT_EQ(0, chmod(dir.file(c.read_only).c_str(), 0444));
    disk_snapshot before = snapshot(dir.path());
    tool_result run = runner.run(mode_args("t.bmp", c.mode));
    if (c.line.empty()) {
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(success_output(8, 8, c.mode), run.output);
        EXPECT_EQ(mode_outputs("t.", c.mode), changed_paths(before, snapshot(dir.path())));
        return;
    }
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(c.line), run.output);
    EXPECT_EQ("tilvex: '" + std::string(c.read_only) + "': Permission denied\n", run.errors);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
}

INSTANTIATE_TEST_SUITE_P(
    modes, read_only_later_outputs,
    testing::Values(later_output_case{"palette, map mode", "t.pal", run_mode::map, cant_create_line("t.pal")},
                    later_output_case{"map, map mode", "t.map", run_mode::map, cant_create_line("t.map")},
                    later_output_case{"palette, mono mode", "t.pal", run_mode::mono, ""},
                    later_output_case{"map, colour mode", "t.map", run_mode::color, ""}));

// ---- a directory where only a file's owner may replace it

// In a sticky directory (as /tmp is) a run as a second user meets an earlier
// palette that is root's: writable, but not the user's to replace. The run
// refuses it before anything is written, and leaves every earlier file and
// no file of its own; with earlier files of the user's own, it completes.
TEST(sticky_directory, another_users_earlier_output_is_refused_before_anything_changes)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving files to a second user needs root";
    }
    for (bool palette_is_roots : {true, false}) {
        SCOPED_TRACE(palette_is_roots ? "palette of root's" : "every file the user's");
        scratch_dir dir;
        restricted_runner runner(dir);
        SKIP_UNLESS_PERMISSIONS_BIND(runner);
        ASSERT_EQ(0, chmod(dir.path().c_str(), 01777));
        picture image = random_picture(16, 8, 7);
        dir.write("t.bmp", make_bmp(image));
        const uid_t user = static_cast<uid_t>(std::stoul(UNPRIVILEGED_ID));
        for (const char* name : {"t.gfx", "t.pal", "t.map"}) {
            dir.write(name, {1, 2, 3});
            ASSERT_EQ(0, chmod(dir.file(name).c_str(), 0666));
            if (!(palette_is_roots && std::string(name) == "t.pal")) {
                ASSERT_EQ(0, chown(dir.file(name).c_str(), user, user));
            }
        }
        disk_snapshot before = snapshot(dir.path());
        tool_result run = runner.run({"t.bmp", "-map"});
        if (!palette_is_roots) {
            EXPECT_EQ(0, run.status) << run.errors;
            EXPECT_EQ(success_output(16, 8, run_mode::map), run.output);
            EXPECT_EQ(mode_outputs("t.", run_mode::map), changed_paths(before, snapshot(dir.path())));
            EXPECT_EQ(expected_color_tiles(image), dir.read("t.gfx"));
            continue;
        }
        EXPECT_EQ(255, run.status);
        EXPECT_EQ(refusal_output(cant_create_line("t.pal")), run.output);
        EXPECT_EQ("tilvex: 't.pal': belongs to another user, in a directory where only a file's owner may replace it\n",
                  run.errors);
        EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    }
}

// ---- the input reached by another spelling

struct identity_case {
    const char* what;
    std::string input;
    run_mode mode;
    std::string named;
    void (*lay_out)(const scratch_dir& dir); // links and directories besides t.bmp
};

void PrintTo(const identity_case& c, std::ostream* os)
{
    *os << c.what;
}

class identity : public testing::TestWithParam<identity_case> {};

TEST_P(identity, refused_nothing_changes)
{
    const identity_case& c = GetParam();
    scratch_dir dir;
    bytes bitmap = make_bmp(random_picture(16, 8, 6));
    dir.write("t.bmp", bitmap);
    c.lay_out(dir);
    disk_snapshot before = snapshot(dir.path());
    tool_result run = run_tool(dir.path(), mode_args(c.input, c.mode));
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(refusal_output(overwrites_input_line(c.named)), run.output);
    EXPECT_EQ(std::vector<std::string>{}, changed_paths(before, snapshot(dir.path())));
    EXPECT_EQ(bitmap, dir.read("t.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    links, identity,
    testing::Values(
        identity_case{"palette linked to the input", "t.bmp", run_mode::color, "t.pal",
                      [](const scratch_dir& dir) { ASSERT_EQ(0, symlink("t.bmp", dir.file("t.pal").c_str())); }},
        identity_case{"a chain of two links", "t.bmp", run_mode::map, "t.gfx",
                      [](const scratch_dir& dir) {
                          ASSERT_EQ(0, symlink("t.bmp", dir.file("hop").c_str()));
                          ASSERT_EQ(0, symlink("hop", dir.file("t.gfx").c_str()));
                      }},
        identity_case{"an absolute link", "t.bmp", run_mode::mono, "t.gfx",
                      [](const scratch_dir& dir) {
                          ASSERT_EQ(0, symlink(dir.file("t.bmp").c_str(), dir.file("t.gfx").c_str()));
                      }},
        // The first "." of "sub/../t.bmp" is in "..": the outputs are sub/.gfx and so on.
        identity_case{"a path through ..", "sub/../t.bmp", run_mode::color, "sub/.gfx",
                      [](const scratch_dir& dir) {
                          ASSERT_EQ(0, mkdir(dir.file("sub").c_str(), 0755));
                          ASSERT_EQ(0, symlink("../t.bmp", dir.file("sub/.gfx").c_str()));
                      }},
        // The bitmap named on the command line is a link to a file that one of
        // its own outputs names.
        identity_case{"the input is a link to an output name", "pic.bmp", run_mode::map, "pic.map",
                      [](const scratch_dir& dir) {
                          ASSERT_EQ(0, rename(dir.file("t.bmp").c_str(), dir.file("pic.map").c_str()));
                          ASSERT_EQ(0, symlink("pic.map", dir.file("pic.bmp").c_str()));
                          ASSERT_EQ(0, symlink("pic.map", dir.file("t.bmp").c_str()));
                      }}));

} // namespace
