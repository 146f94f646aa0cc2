// The platform-independent half of running the tool: scratch directory
// contents. Creating the directory and spawning the tool live
// in tool_run_posix.cpp and tool_run_windows.cpp.
#include "support/tool_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Gives tests a directory they can fill, inspect and throw away: write puts input files in, and
// read, exists and listing look at what is there afterwards. Names given to the first three go
// through file(), so they are relative to path_, which the platform's constructor must have set.
// The destructor swallows its failures, while write, read and listing throw.
scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    // Tests may leave read-only directories behind; open them up first.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // is_directory follows links, so the symlink test keeps the change off a link's target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

void scratch_dir::write(const std::string& name, const bytes& content) const
{
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file(name));
    }
}

bytes scratch_dir::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file(name));
    }
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool scratch_dir::exists(const std::string& name) const
{
    std::error_code ignored;
    // The link itself is looked at, so a dangling one counts as existing.
    return fs::symlink_status(file(name), ignored).type() != fs::file_type::not_found;
}

std::vector<std::string> scratch_dir::listing() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
