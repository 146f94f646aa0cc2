// Option reading: --help (or -h) and --version are looked for first, so that adding
// either to a failing command always shows the text asked for.
#include "view/view_options.h"

#include <cstring>

namespace {

bool same(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

// A decimal number from 0 to `most`, digits only.
bool read_base(const char* text, int32_t most, int32_t* number)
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
        if (value > most) {
            return false;
        }
    }
    *number = value;
    return true;
}

// A decimal number from 1 to OPTION_NUMBER_MAX, digits only.
bool read_number(const char* text, int32_t* number)
{
    return read_base(text, OPTION_NUMBER_MAX, number) && *number >= 1;
}

option_result fault(option_fault kind, const char* argument = nullptr, const char* value = nullptr,
                    const char* range = nullptr)
{
    option_result result;
    result.fault = kind;
    result.argument = argument;
    result.value = value;
    result.range = range;
    result.most = 0;
    return result;
}

// The options of the console's formats, which take a word from a short list
// or a base, and where each one's value goes.
struct native_values {
    const char* mode = nullptr; // as typed
    const char* bpp = nullptr;
    const char* tile_base = nullptr;
    const char* palette_base = nullptr;
    const char* first = nullptr; // the first native option given, for the --mono line
};

bool is_native_option(const char* argument)
{
    return same(argument, "--mode") || same(argument, "--bpp") || same(argument, "--tile-base") ||
           same(argument, "--palette-base");
}

const char*& native_value_of(native_values* values, const char* argument)
{
    if (same(argument, "--mode")) {
        return values->mode;
    }
    if (same(argument, "--bpp")) {
        return values->bpp;
    }
    if (same(argument, "--tile-base")) {
        return values->tile_base;
    }
    return values->palette_base;
}

// The native options' values checked and stored; the first fault.
option_result apply_native_values(const native_values& values, view_options* options)
{
    if (values.mode != nullptr && !is_mode_word(values.mode)) {
        return fault(option_bad_choice, "--mode", values.mode, MODE_WORD_CHOICES);
    }
    if (values.bpp != nullptr && !is_mode_bpp(values.bpp)) {
        return fault(option_bad_choice, "--bpp", values.bpp, MODE_BPP_CHOICES);
    }
    if (values.tile_base != nullptr &&
        !read_base(values.tile_base, COLOR_CONSOLE_TILES - 1, &options->tile_base)) {
        option_result bad = fault(option_bad_base, "--tile-base", values.tile_base);
        bad.most = COLOR_CONSOLE_TILES - 1;
        return bad;
    }
    if (values.palette_base != nullptr &&
        !read_base(values.palette_base, CONSOLE_PALETTES - 1, &options->palette_base)) {
        option_result bad = fault(option_bad_base, "--palette-base", values.palette_base);
        bad.most = CONSOLE_PALETTES - 1;
        return bad;
    }
    if (!mode_from_words(values.mode, values.bpp, &options->mode)) {
        return fault(option_bpp_needs_wsc);
    }
    if (options->tile_base >= mode_facts(options->mode).console_tiles) {
        return fault(option_tile_base_past_mode, nullptr, values.tile_base);
    }
    return fault(option_ok);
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
    native_values natives;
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
            if (same(argument, "--native")) {
                if (options->native) {
                    return fault(option_repeated, argument);
                }
                options->native = true;
                natives.first = natives.first == nullptr ? argument : natives.first;
                continue;
            }
            if (is_native_option(argument)) {
                if (i + 1 >= argc) {
                    return fault(option_missing_value, argument);
                }
                const char*& slot = native_value_of(&natives, argument);
                if (slot != nullptr) {
                    return fault(option_repeated, argument);
                }
                slot = argv[++i];
                natives.first = natives.first == nullptr ? argument : natives.first;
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
    if (options->mono && natives.first != nullptr) {
        return fault(option_mono_with_native, natives.first);
    }
    option_result native = apply_native_values(natives, options);
    if (native.fault != option_ok) {
        return native;
    }
    options->native = natives.first != nullptr;
    if (options->scale == 0) {
        options->scale = 1;
    }
    return fault(option_ok);
}
