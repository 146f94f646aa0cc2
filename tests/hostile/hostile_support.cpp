// Helpers of the hostile-input suites, on std::filesystem so that they build
// wherever the rest of the tests do.
#include "hostile/hostile_support.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

// Builds what the suites pass to the tool and what they expect back, and compares directory trees
// around a run. Argument lists, output names and console texts are derived from the run mode, so a
// test can loop over the modes with one body. For the disk, a test takes one snapshot before a run
// and another after it, then passes both to changed_paths, where an empty result means that no
// recorded entry differs.
const char* mode_name(run_mode mode)
{
    switch (mode) {
    case run_mode::color:
        return "colour";
    case run_mode::map:
        return "map";
    case run_mode::mono:
        return "mono";
    }
    return "?";
}

void PrintTo(run_mode mode, std::ostream* os)
{
    *os << mode_name(mode);
}

std::string mode_test_name(const testing::TestParamInfo<run_mode>& info)
{
    return mode_name(info.param);
}

int run_deadline_seconds()
{
    return running_on_windows() ? 10 : 1;
}

tool_result run_hostile(const std::string& directory, const std::vector<std::string>& args, int timeout_seconds)
{
    // The loop has no end condition: it ends by the return, whatever status the tool gave, or by
    // the rethrow on the third failure.
    for (int attempt = 1;; ++attempt) {
        try {
            return run_tool(directory, args, TILVEX_BINARY, timeout_seconds);
        } catch (const std::runtime_error&) {
            if (attempt == 3) {
                throw;
            }
        }
    }
}

std::vector<std::string> mode_args(const std::string& input, run_mode mode)
{
    switch (mode) {
    case run_mode::map:
        return {input, "-map"};
    case run_mode::mono:
        return {input, "-4col"};
    default:
        return {input};
    }
}

std::vector<std::string> mode_outputs(const std::string& stem, run_mode mode)
{
    // The names are listed as gfx, map, pal because tests compare them with sorted directory
    // listings; keep that order when adding an output.
    switch (mode) {
    case run_mode::map:
        return {stem + "gfx", stem + "map", stem + "pal"};
    case run_mode::mono:
        return {stem + "gfx"};
    default:
        return {stem + "gfx", stem + "pal"};
    }
}

std::string success_output(int width, int height, run_mode mode, int removed)
{
    // Map runs share the colour lines and add the summary, so `removed` has no effect in the other
    // two modes.
    std::string text = banner_text() + size_lines(width, height) + (mode == run_mode::mono ? MONO_LINES : COLOR_LINES);
    if (mode == run_mode::map) {
        text += map_summary_line(removed);
    }
    return text + DONE_TEXT;
}

std::string refusal_output(const std::string& line)
{
    return banner_text() + line + "\n";
}

namespace {

bytes file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

disk_snapshot snapshot(const std::string& directory)
{
    disk_snapshot entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(directory, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // symlink_status describes the link itself; following it would record a link to a
        // directory as 'd' and lose its target.
        fs::file_status status = it->symlink_status(error);
        disk_entry entry;
        entry.perms = static_cast<unsigned>(status.permissions());
        if (fs::is_symlink(status)) {
            entry.kind = 'l';
            entry.link_target = fs::read_symlink(it->path(), error).string();
        } else if (fs::is_directory(status)) {
            entry.kind = 'd';
        } else if (fs::is_regular_file(status)) {
            entry.kind = 'f';
            // A file the test user may not read is compared by metadata only.
            entry.content = file_bytes(it->path());
        }
        // Keys are relative with forward slashes, such as "a/t.gfx". An entry of another kind,
        // such as a pipe, keeps '?' and no content.
        entries[fs::relative(it->path(), directory, error).generic_string()] = entry;
    }
    return entries;
}

std::vector<std::string> changed_paths(const disk_snapshot& before, const disk_snapshot& after)
{
    std::set<std::string> changed;
    for (const auto& [path, entry] : before) {
        auto found = after.find(path);
        if (found == after.end() || !(found->second == entry)) {
            changed.insert(path);
        }
    }
    // Paths in both snapshots were compared above, so this pass adds just the new ones.
    for (const auto& [path, entry] : after) {
        if (before.find(path) == before.end()) {
            changed.insert(path);
        }
    }
    return std::vector<std::string>(changed.begin(), changed.end());
}
