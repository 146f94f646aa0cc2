// The argument hints. Only argument 2 is ever read as an option, compared
// exactly; these lines say so where a run would otherwise surprise.
#include "cli/argument_hints.h"

#include "cli/detail_line.h"
#include "platform/open_reason.h"

#include <cctype>
#include <cstring>

namespace {

bool same_ignoring_case(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

bool is_option(const char* argument)
{
    return std::strcmp(argument, "-map") == 0 || std::strcmp(argument, "-4col") == 0;
}

// The option a slip most likely meant: "-MAP", "--map" and "map" all mean -map.
const char* meant_option(const char* argument)
{
    const char* bare = argument;
    while (*bare == '-') {
        ++bare;
    }
    if (same_ignoring_case(bare, "map")) {
        return "-map";
    }
    if (same_ignoring_case(bare, "4col")) {
        return "-4col";
    }
    return nullptr;
}

// True when argument 2 was a second file: the line already says that only
// the first is converted, which covers any further files as well.
bool explain_second_argument(const char* input, const char* second)
{
    if (is_option(second)) {
        return false;
    }
    const char* meant = meant_option(second);
    if (meant != nullptr) {
        detail_line("'%s': not an option (did you mean %s? options are case-sensitive); converting in colour mode",
                    second, meant);
    } else if (path_exists(second)) {
        detail_line("'%s': a second file (from a pattern?); only '%s' is converted, in colour mode: convert one "
                    "file a run, for example: for f in *.bmp; do tilvex \"$f\"; done",
                    second, input);
        return true;
    } else {
        detail_line("'%s': not an option (the options are -map and -4col); converting in colour mode", second);
    }
    return false;
}

} // namespace

void explain_open_failure(const char* path)
{
    if (path[0] == '-' && !path_exists(path)) {
        detail_line("'%s': no such file; the bitmap comes first and the option second (tilvex title.bmp -map), "
                    "and tilvex --help shows the usage",
                    path);
        return;
    }
    const char* reason = open_failure_reason(path);
    if (reason[0] != '\0') {
        detail_line("'%s': %s", path, reason);
    }
}

void explain_arguments(int argc, char** argv)
{
    if (argc < 3) {
        return;
    }
    bool second_file = explain_second_argument(argv[1], argv[2]);
    if (argc > 3 && !second_file) {
        detail_line("'%s': ignored, as is every argument after the second ('%s'); give one option at most", argv[3],
                    argv[2]);
    }
}
