// POSIX: glob(3) with only `*` and `?` active. Windows: the C runtime's own
// start-up globbing has already expanded the arguments (MinGW: switched on in
// wildcard_switch.cpp; MSVC: setargv.obj, linked in by the build).
#include "platform/startup_args.h"

#if defined(_WIN32)

int run_with_expanded_args(int argc, char** argv, int (*entry)(int, char**))
{
    return entry(argc, argv);
}

#else

#include <glob.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

bool names_existing_file(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

bool has_wildcard(const std::string& argument)
{
    return argument.find_first_of("*?") != std::string::npos;
}

// Keeps `[`, `]` and `\` literal so that only `*` and `?` are patterns.
std::string escape_brackets(const std::string& argument)
{
    std::string pattern;
    for (char c : argument) {
        if (c == '[' || c == ']' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

void append_expanded(const char* argument, std::vector<std::string>* expanded)
{
    std::string typed(argument);
    if (!has_wildcard(typed) || names_existing_file(argument)) {
        expanded->push_back(typed);
        return;
    }
    glob_t matches{};
    if (glob(escape_brackets(typed).c_str(), 0, nullptr, &matches) == 0 && matches.gl_pathc > 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i) {
            expanded->push_back(matches.gl_pathv[i]);
        }
    } else {
        expanded->push_back(typed);
    }
    globfree(&matches);
}

} // namespace

int run_with_expanded_args(int argc, char** argv, int (*entry)(int, char**))
{
    std::vector<std::string> expanded;
    for (int i = 0; i < argc; ++i) {
        if (i == 0) {
            expanded.push_back(argv[0]);
        } else {
            append_expanded(argv[i], &expanded);
        }
    }
    std::vector<char*> pointers;
    for (std::string& argument : expanded) {
        pointers.push_back(&argument[0]);
    }
    pointers.push_back(nullptr);
    return entry(static_cast<int>(expanded.size()), pointers.data());
}

#endif
