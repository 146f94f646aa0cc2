// Option reading: --help (or -h) and --version are looked for first, so that adding
// either to a failing command always shows the text asked for. Each option is
// one row of VIEW_OPTIONS and a handler (options/option_reader.h); the console
// formats' values are checked after the last option.
#include "view/view_options.h"

#include "options/option_reader.h"

namespace {

// Makes each result of this reading, success included. Only the pointers are kept, so the strings
// must outlive the result, as literals and the words of argv do. `most` starts at 0, and the two
// faults about a base have to set it afterwards.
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
    // The words are kept unread because --mode and --bpp only have a meaning together and may come
    // in either order. Null means not given, which is not the same as a typed default.
    const char* mode = nullptr; // as typed
    const char* bpp = nullptr;
    const char* tile_base = nullptr;
    const char* palette_base = nullptr;
    // Also tells whether the console's formats are wanted at all: null leaves options->native off
    // in a run without --sprites.
    const char* first = nullptr; // the first native option given, for the --mono line
};

// The native options' values checked and stored; the first fault.
option_result apply_native_values(const native_values& values, view_options* options)
{
    // Each word is checked by itself before the two are combined, so that a misspelt one is
    // reported as such and a later refusal by mode_from_words can be blamed on --bpp.
    if (values.mode != nullptr && !is_mode_word(values.mode)) {
        return fault(option_bad_choice, "--mode", values.mode, MODE_WORD_CHOICES);
    }
    if (values.bpp != nullptr && !is_mode_bpp(values.bpp)) {
        return fault(option_bad_choice, "--bpp", values.bpp, MODE_BPP_CHOICES);
    }
    // The limit here is the colour console's, whatever the mode, because the mode is not settled
    // yet; the tighter test follows below. Without the option, tile_base keeps its initial value.
    if (values.tile_base != nullptr &&
        !read_decimal(values.tile_base, 0, COLOR_CONSOLE_TILES - 1, &options->tile_base)) {
        option_result bad = fault(option_bad_base, "--tile-base", values.tile_base);
        bad.most = COLOR_CONSOLE_TILES - 1;
        return bad;
    }
    if (values.palette_base != nullptr &&
        !read_decimal(values.palette_base, 0, CONSOLE_PALETTES - 1, &options->palette_base)) {
        option_result bad = fault(option_bad_base, "--palette-base", values.palette_base);
        bad.most = CONSOLE_PALETTES - 1;
        return bad;
    }
    if (!mode_from_words(values.mode, values.bpp, &options->mode)) {
        return fault(option_bpp_needs_wsc);
    }
    // Needs both the base and the mode stored above, so it has to stay last.
    if (options->tile_base >= mode_facts(options->mode).console_tiles) {
        return fault(option_tile_base_past_mode, nullptr, values.tile_base);
    }
    return fault(option_ok);
}

// What the reading keeps besides the options: the console formats' words,
// the refusal when a handler refuses.
struct view_reading {
    view_options* options;
    native_values natives;
    // Meaningful only after option_read_refused: refuse() fills it in just before a handler
    // returns false.
    option_result refusal;
};

// The option reader hands handlers the pointer that read_view_options gave it, untyped. The cast
// is right only while that is a view_reading.
view_reading* reading_of(void* reading)
{
    return static_cast<view_reading*>(reading);
}

// Returns false so that a handler can store its fault and report the refusal in one return
// statement.
bool refuse(void* reading, option_result refusal)
{
    reading_of(reading)->refusal = refusal;
    return false;
}

bool take_graphics_file(void* reading, const char* path, const char*)
{
    view_options* options = reading_of(reading)->options;
    // A path already stored marks this one as the second file, which relies on graphics_path being
    // null when reading starts.
    if (options->graphics_path != nullptr) {
        return refuse(reading, fault(option_second_file, options->graphics_path, path));
    }
    options->graphics_path = path;
    return true;
}

// Numbers start at 1, which frees 0 to mean "not given" for the width and the scale in
// check_together.
bool take_number(void* reading, const char* argument, const char* value, int32_t* number)
{
    if (!read_decimal(value, 1, OPTION_NUMBER_MAX, number)) {
        return refuse(reading, fault(option_bad_number, argument, value));
    }
    return true;
}

bool take_width(void* reading, const char* argument, const char* value)
{
    return take_number(reading, argument, value, &reading_of(reading)->options->tiles_per_row);
}

bool take_scale(void* reading, const char* argument, const char* value)
{
    return take_number(reading, argument, value, &reading_of(reading)->options->scale);
}

// Stores the pointer and not a copy, as the other path options do, so the string must live as long
// as the options.
bool take_palette(void* reading, const char*, const char* value)
{
    reading_of(reading)->options->palette_path = value;
    return true;
}

bool take_shade(void* reading, const char*, const char* value)
{
    reading_of(reading)->options->shade_path = value;
    return true;
}

bool take_map(void* reading, const char*, const char* value)
{
    reading_of(reading)->options->map_path = value;
    return true;
}

bool take_output(void* reading, const char*, const char* value)
{
    reading_of(reading)->options->output_path = value;
    return true;
}

bool take_mono(void* reading, const char*, const char*)
{
    reading_of(reading)->options->mono = true;
    return true;
}

// A console format's option: the first given names them all in the --mono line.
bool take_native(void* reading, const char* argument, const char*)
{
    native_values* natives = &reading_of(reading)->natives;
    // Later options leave the first one in place: "--bpp 2 --mode wsc" keeps "--bpp".
    natives->first = natives->first == nullptr ? argument : natives->first;
    return true;
}

// Its word, checked after the last option.
bool take_native_word(void* reading, const char* argument, const char* value, const char** word)
{
    *word = value;
    // Going through take_native is what makes --mode, --bpp and the two bases imply --native.
    return take_native(reading, argument, nullptr);
}

bool take_mode(void* reading, const char* argument, const char* value)
{
    return take_native_word(reading, argument, value, &reading_of(reading)->natives.mode);
}

bool take_bpp(void* reading, const char* argument, const char* value)
{
    return take_native_word(reading, argument, value, &reading_of(reading)->natives.bpp);
}

bool take_tile_base(void* reading, const char* argument, const char* value)
{
    return take_native_word(reading, argument, value, &reading_of(reading)->natives.tile_base);
}

bool take_palette_base(void* reading, const char* argument, const char* value)
{
    return take_native_word(reading, argument, value, &reading_of(reading)->natives.palette_base);
}

// Does not count as a console option in `natives`; check_together turns the console's formats on
// for it.
bool take_sprites(void* reading, const char*, const char* value)
{
    reading_of(reading)->options->sprites_prefix = value;
    return true;
}

// Every option: a row here and its handler above.
const option_entry VIEW_OPTIONS[] = {
    {"--width", nullptr, true, take_width},
    {"--scale", nullptr, true, take_scale},
    {"--pal", nullptr, true, take_palette},
    {"--map", nullptr, true, take_map},
    {"-o", nullptr, true, take_output},
    {"--mono", nullptr, false, take_mono},
    {"--shade", nullptr, true, take_shade},
    {"--native", nullptr, false, take_native},
    {"--mode", nullptr, true, take_mode},
    {"--bpp", nullptr, true, take_bpp},
    {"--tile-base", nullptr, true, take_tile_base},
    {"--palette-base", nullptr, true, take_palette_base},
    {"--sprites", nullptr, true, take_sprites},
};
constexpr int32_t VIEW_OPTION_COUNT = sizeof VIEW_OPTIONS / sizeof VIEW_OPTIONS[0];
static_assert(VIEW_OPTION_COUNT <= OPTION_TABLE_MOST, "the option reader holds every option");

// The checks between options, once all are read; the first fault.
option_result check_together(view_reading* reading)
{
    view_options* options = reading->options;
    const native_values& natives = reading->natives;
    // A sprite view needs neither a graphics file nor a width, so it is settled here and returns
    // before the checks that demand them.
    if (options->sprites_prefix != nullptr) {
        // The sprite files name themselves; the palettes start at 8 unless told.
        const char* other = options->graphics_path != nullptr  ? options->graphics_path
                            : options->map_path != nullptr     ? "--map"
                            : options->palette_path != nullptr ? "--pal"
                            : options->tiles_per_row != 0      ? "--width"
                            : options->mono                    ? "--mono"
                                                               : nullptr;
        // `other` is the first clash in the order of the chain, not in the order typed.
        if (other != nullptr) {
            return fault(option_sprites_with_file, other);
        }
        if (options->output_path == nullptr) {
            return fault(option_no_output);
        }
        option_result native = apply_native_values(natives, options);
        if (native.fault != option_ok) {
            return native;
        }
        // Asks whether the option was typed, not whether the base is 0, so that an explicit
        // "--palette-base 0" stays 0. It must follow apply_native_values, which stores a typed
        // base.
        if (natives.palette_base == nullptr) {
            options->palette_base = 8;
        }
        // Set outright, since --sprites may come without any console option and natives.first is
        // then null.
        options->native = true;
        options->scale = 1;
        return fault(option_ok);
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
    // Both --mono clashes come before the console values are looked at: "--mono --mode xyz" is
    // told about the clash, not about the word.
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
    // Giving an option is enough, whatever its value: "--tile-base 0" alone turns the console's
    // formats on.
    options->native = natives.first != nullptr;
    // Relies on the mode and `native` set just above. --native by itself is not enough, since the
    // default mode is not ws.
    if (options->shade_path != nullptr && (!options->native || options->mode != tile_mode_ws)) {
        return fault(option_shade_needs_ws);
    }
    // take_number refuses a typed 0, so 0 here can only mean that --scale was not given.
    if (options->scale == 0) {
        options->scale = 1;
    }
    return fault(option_ok);
}

} // namespace

// Clears the record, reads the options one by one, then checks them together. The defaults are
// complete only when option_ok comes back with neither help nor version set.
option_result read_view_options(int argc, char** argv, view_options* options)
{
    *options = view_options{};
    options->help = option_given(argc, argv, "--help", "-h");
    options->version = option_given(argc, argv, "--version", nullptr);
    // Returns success with the other fields still empty, so a caller has to look at `help` and
    // `version` before using any of them.
    if (options->help || options->version) {
        return fault(option_ok);
    }
    view_reading reading{};
    reading.options = options;
    const option_table table = {VIEW_OPTIONS, VIEW_OPTION_COUNT, take_graphics_file};
    const option_read read = read_option_table(argc, argv, &table, &reading);
    // The reader's own faults get their option_fault here, while a handler's refusal is passed on
    // as stored. Only option_read_ok leaves the switch and goes on to the checks between options.
    switch (read.fault) {
    case option_read_ok:
        break;
    case option_read_unknown:
        return fault(option_unknown, read.argument);
    case option_read_missing_value:
        return fault(option_missing_value, read.argument);
    case option_read_repeated:
        return fault(option_repeated, read.argument);
    case option_read_refused:
        return reading.refusal;
    }
    return check_together(&reading);
}
