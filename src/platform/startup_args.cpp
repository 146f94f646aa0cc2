// POSIX: glob(3) with only `*` and `?` active. Windows: the C runtime's own
// start-up globbing has already expanded the arguments (MinGW: switched on in
// wildcard_switch.cpp; MSVC: setargv.obj, linked in by the build).
//
// Plain C memory, no C++ library: a program that needs none of the C++
// runtime does not load it, which is most of what a small conversion costs.
#include "platform/startup_args.h"

#if defined(_WIN32)

int run_with_expanded_args(int argc, char** argv, int (*entry)(int, char**))
{
    return entry(argc, argv);
}

#else

#include <glob.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The expanded argument list: pointers into argv and into the glob results,
// which live until the run ends.
struct argument_list {
    char** items;
    size_t count;
    size_t capacity;
    glob_t* globs; // one per argument, so that each can be freed
    int glob_count;
};

bool names_existing_file(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

bool has_wildcard(const char* argument)
{
    return std::strpbrk(argument, "*?") != nullptr;
}

// Keeps `[`, `]` and `\` literal so that only `*` and `?` are patterns. The
// caller frees the result; null when memory ran out.
char* escape_brackets(const char* argument)
{
    char* pattern = static_cast<char*>(std::malloc(2 * std::strlen(argument) + 1));
    if (pattern == nullptr) {
        return nullptr;
    }
    char* out = pattern;
    for (const char* c = argument; *c != '\0'; ++c) {
        if (*c == '[' || *c == ']' || *c == '\\') {
            *out++ = '\\';
        }
        *out++ = *c;
    }
    *out = '\0';
    return pattern;
}

void append(argument_list* list, char* argument)
{
    if (list->count + 1 >= list->capacity) {
        size_t capacity = list->capacity * 2 + 16;
        char** items = static_cast<char**>(std::realloc(list->items, capacity * sizeof *items));
        if (items == nullptr) {
            std::fputs("tilvex: out of memory expanding the arguments\n", stderr);
            std::exit(-1);
        }
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = argument;
    list->items[list->count] = nullptr;
}

void append_expanded(argument_list* list, char* argument)
{
    if (!has_wildcard(argument) || names_existing_file(argument)) {
        append(list, argument);
        return;
    }
    char* pattern = escape_brackets(argument);
    glob_t* matches = &list->globs[list->glob_count];
    *matches = glob_t{};
    bool matched = pattern != nullptr && glob(pattern, 0, nullptr, matches) == 0 && matches->gl_pathc > 0;
    std::free(pattern);
    if (!matched) {
        globfree(matches);
        append(list, argument);
        return;
    }
    list->glob_count += 1;
    for (size_t i = 0; i < matches->gl_pathc; ++i) {
        append(list, matches->gl_pathv[i]);
    }
}

} // namespace

int run_with_expanded_args(int argc, char** argv, int (*entry)(int, char**))
{
    argument_list list{nullptr, 0, 0, nullptr, 0};
    list.globs = static_cast<glob_t*>(std::calloc(static_cast<size_t>(argc) + 1, sizeof(glob_t)));
    list.capacity = static_cast<size_t>(argc) + 16;
    list.items = static_cast<char**>(std::calloc(list.capacity, sizeof(char*)));
    if (list.globs == nullptr || list.items == nullptr) {
        std::fputs("tilvex: out of memory expanding the arguments\n", stderr);
        return -1;
    }
    for (int i = 0; i < argc; ++i) {
        if (i == 0) {
            append(&list, argv[0]);
        } else {
            append_expanded(&list, argv[i]);
        }
    }
    int result = entry(static_cast<int>(list.count), list.items);
    for (int g = 0; g < list.glob_count; ++g) {
        globfree(&list.globs[g]);
    }
    std::free(list.globs);
    std::free(list.items);
    return result;
}

#endif
