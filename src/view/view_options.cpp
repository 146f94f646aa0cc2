// Option reading: --help (or -h) and --version are looked for first, so that adding
// either to a failing command always shows the text asked for.
#include "view/view_options.h"

#include <cstring>

namespace {

bool same(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

// A decimal number from 1 to OPTION_NUMBER_MAX, digits only.
bool read_number(const char* text, int32_t* number)
{
    if (*text == '\0') {
        return false;
    }
    int32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + (*c - '0');
        if (value > OPTION_NUMBER_MAX) {
            return false;
        }
    }
    *number = value;
    return value >= 1;
}

option_result fault(option_fault kind, const char* argument = nullptr, const char* value = nullptr)
{
    option_result result;
    result.fault = kind;
    result.argument = argument;
    result.value = value;
    return result;
}

// The options that take a value, and where each one's value goes.
struct value_option {
    const char* name;
    const char** path;
    int32_t* number;
};

} // namespace

option_result read_view_options(int argc, char** argv, view_options* options)
{
    *options = view_options{};
    for (int i = 1; i < argc && !same(argv[i], "--"); ++i) {
        options->help = options->help || same(argv[i], "--help") || same(argv[i], "-h");
        options->version = options->version || same(argv[i], "--version");
    }
    if (options->help || options->version) {
        return fault(option_ok);
    }
    const value_option value_options[] = {
        {"--width", nullptr, &options->tiles_per_row}, {"--scale", nullptr, &options->scale},
        {"--pal", &options->palette_path, nullptr},    {"--map", &options->map_path, nullptr},
        {"-o", &options->output_path, nullptr},
    };
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!options_ended && argument[0] == '-' && argument[1] != '\0') {
            if (same(argument, "--")) {
                options_ended = true;
                continue;
            }
            if (same(argument, "--mono")) {
                if (options->mono) {
                    return fault(option_repeated, argument);
                }
                options->mono = true;
                continue;
            }
            const value_option* match = nullptr;
            for (const value_option& candidate : value_options) {
                if (same(argument, candidate.name)) {
                    match = &candidate;
                }
            }
            if (match == nullptr) {
                return fault(option_unknown, argument);
            }
            if (i + 1 >= argc) {
                return fault(option_missing_value, argument);
            }
            const char* value = argv[++i];
            if (match->path != nullptr) {
                if (*match->path != nullptr) {
                    return fault(option_repeated, argument);
                }
                *match->path = value;
            } else {
                if (*match->number != 0) {
                    return fault(option_repeated, argument);
                }
                if (!read_number(value, match->number)) {
                    return fault(option_bad_number, argument, value);
                }
            }
            continue;
        }
        if (options->graphics_path != nullptr) {
            return fault(option_second_file, options->graphics_path, argument);
        }
        options->graphics_path = argument;
    }
    if (options->graphics_path == nullptr) {
        return fault(option_no_graphics_file);
    }
    if (options->tiles_per_row == 0) {
        return fault(option_no_width);
    }
    if (options->output_path == nullptr) {
        return fault(option_no_output);
    }
    if (options->mono && options->palette_path != nullptr) {
        return fault(option_palette_with_mono);
    }
    if (options->scale == 0) {
        options->scale = 1;
    }
    return fault(option_ok);
}
