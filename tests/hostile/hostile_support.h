// Shared by the hostile-input suites: the three modes as arguments, the
// console text a run must give, and a snapshot of a directory tree that shows
// every change a run made on disk.
#pragma once

#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

enum class run_mode { color, map, mono };

const run_mode ALL_MODES[] = {run_mode::color, run_mode::map, run_mode::mono};

const char* mode_name(run_mode mode);
// How GoogleTest shows a mode in a test's parameter.
void PrintTo(run_mode mode, std::ostream* os);
// Test names for suites instantiated over the modes.
std::string mode_test_name(const testing::TestParamInfo<run_mode>& info);

// How long a run on a small or malformed input may take before the tool is
// killed (a hang then shows as status -1000): one second, and ten for the
// Windows build, whose tests run under Wine, which takes a good part of a
// second to start any process.
int run_deadline_seconds();

// run_tool, tried again (up to three times in all) when the process could not
// even be started: Wine, under which the Windows build's tests run, now and
// then fails to create one of the hundreds of processes these suites start
// (error 1359). A tool that starts and fails is never run again.
tool_result run_hostile(const std::string& directory, const std::vector<std::string>& args,
                        int timeout_seconds = 20);

// The arguments of a run of `mode` on `input`.
std::vector<std::string> mode_args(const std::string& input, run_mode mode);

// The files a completed run of `mode` leaves for an input whose outputs are
// named `stem` + "gfx" and so on ("t." gives t.gfx, t.pal, t.map), sorted.
std::vector<std::string> mode_outputs(const std::string& stem, run_mode mode);

// The console text of a completed run, and of one refused with `line`.
std::string success_output(int width, int height, run_mode mode, int removed = 0);
std::string refusal_output(const std::string& line);

// Everything under a directory, links not followed: for each relative path,
// its kind, permission bits, link target or bytes.
struct disk_entry {
    char kind = '?'; // 'f' file, 'd' directory, 'l' symbolic link
    unsigned perms = 0;
    std::string link_target;
    bytes content;
    bool operator==(const disk_entry& other) const
    {
        return kind == other.kind && perms == other.perms && link_target == other.link_target &&
               content == other.content;
    }
};
using disk_snapshot = std::map<std::string, disk_entry>;

disk_snapshot snapshot(const std::string& directory);

// The paths whose entry differs between two snapshots (added, removed or
// changed), sorted.
std::vector<std::string> changed_paths(const disk_snapshot& before, const disk_snapshot& after);
