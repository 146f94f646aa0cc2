// Option reading: --help and --version are looked for first, so that adding
// either to a failing command always shows the text asked for. Checks that
// need the pictures (sizes, colours) come later, in the driver.
#include "pack/pack_options.h"

#include <cstdio>
#include <cstring>

namespace {

bool same(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

// A decimal number from `lowest` to `highest`, digits only.
bool read_number(const char* text, int32_t lowest, int32_t highest, int32_t* number)
{
    if (*text == '\0') {
        return false;
    }
    int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + (*c - '0');
        if (value > highest) {
            return false;
        }
    }
    if (value < lowest) {
        return false;
    }
    *number = static_cast<int32_t>(value);
    return true;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// RRGGBB, six hexadecimal digits: the 12-bit colour of each channel's high
// four bits, as every pixel is taken.
bool read_colour(const char* text, uint16_t* colour)
{
    if (std::strlen(text) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (hex_digit(text[i]) < 0) {
            return false;
        }
    }
    *colour = static_cast<uint16_t>(hex_digit(text[0]) << 8 | hex_digit(text[2]) << 4 | hex_digit(text[4]));
    return true;
}

constexpr int32_t SPLIT_MOST = PACK_LARGEST_SIDE / 8;

// N or WxH, tiles.
bool read_split(const char* text, int32_t* width, int32_t* height)
{
    const char* cross = std::strchr(text, 'x');
    if (cross == nullptr) {
        if (!read_number(text, 1, SPLIT_MOST, width)) {
            return false;
        }
        *height = *width;
        return true;
    }
    char first[16];
    size_t length = static_cast<size_t>(cross - text);
    if (length == 0 || length >= sizeof first) {
        return false;
    }
    std::memcpy(first, text, length);
    first[length] = '\0';
    return read_number(first, 1, SPLIT_MOST, width) && read_number(cross + 1, 1, SPLIT_MOST, height);
}

pack_option_result fault(pack_option_fault kind, const char* argument = nullptr, const char* value = nullptr,
                         const char* range = nullptr)
{
    pack_option_result result;
    result.fault = kind;
    result.argument = argument;
    result.value = value;
    std::snprintf(result.range, sizeof result.range, "%s", range != nullptr ? range : "");
    return result;
}

// A range of whole numbers as the refusal says it: "a tile from 0 to 1023".
pack_option_result out_of_range(const char* argument, const char* value, const char* what, int32_t lowest,
                                int32_t highest)
{
    pack_option_result result = fault(pack_option_bad_value, argument, value);
    std::snprintf(result.range, sizeof result.range, "%s from %d to %d", what, static_cast<int>(lowest),
                  static_cast<int>(highest));
    return result;
}

// Which options were given, to refuse one given twice.
struct seen_options {
    bool mode, bpp, tile_base, palette_base, palettes, effort, split, colour_zero, no_flip, no_dedup, opaque,
        transparent, format;
};

bool once(bool* seen)
{
    if (*seen) {
        return false;
    }
    *seen = true;
    return true;
}

} // namespace

int32_t mode_tile_limit(tile_mode mode)
{
    return mode_facts(mode).console_tiles;
}

const char* mode_name(tile_mode mode)
{
    return mode_facts(mode).typed;
}

pack_option_result read_pack_options(int argc, char** argv, pack_options* options)
{
    *options = pack_options{};
    options->effort = PACK_DEFAULT_EFFORT;
    for (int i = 1; i < argc && !same(argv[i], "--"); ++i) {
        options->help = options->help || same(argv[i], "--help");
        options->version = options->version || same(argv[i], "--version");
    }
    if (options->help || options->version) {
        return fault(pack_option_ok);
    }
    seen_options seen{};
    const char* mode_text = nullptr;
    const char* bpp_text = nullptr;
    bool options_ended = false;
    const char* const path_options[] = {"-o", "--tiles", "--in-palette", "--depfile"};
    const char** const path_targets[] = {&options->prefix, &options->tiles_path, &options->palette_path,
                                         &options->depfile_path};
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            if (options->picture_count >= PACK_MOST_PICTURES) {
                return fault(pack_option_too_many_pictures, argument);
            }
            options->pictures[options->picture_count++] = argument;
            continue;
        }
        if (same(argument, "--")) {
            options_ended = true;
            continue;
        }
        // Switches.
        bool* switch_seen = nullptr;
        if (same(argument, "--no-flip")) {
            switch_seen = &seen.no_flip;
            options->no_flip = true;
        } else if (same(argument, "--no-dedup")) {
            switch_seen = &seen.no_dedup;
            options->no_dedup = true;
        } else if (same(argument, "--opaque")) {
            switch_seen = &seen.opaque;
        } else if (same(argument, "--transparent")) {
            switch_seen = &seen.transparent;
        }
        if (switch_seen != nullptr) {
            if (!once(switch_seen)) {
                return fault(pack_option_repeated, argument);
            }
            continue;
        }
        // Options with a value.
        int path_option = -1;
        for (int p = 0; p < 4; ++p) {
            if (same(argument, path_options[p])) {
                path_option = p;
            }
        }
        const bool known = path_option >= 0 || same(argument, "--mode") || same(argument, "--bpp") ||
                           same(argument, "--tile-base") || same(argument, "--palette-base") ||
                           same(argument, "--palettes") || same(argument, "--effort") ||
                           same(argument, "--split") || same(argument, "--color-zero") ||
                           same(argument, "--format");
        if (!known) {
            return fault(pack_option_unknown, argument);
        }
        if (i + 1 >= argc) {
            return fault(pack_option_missing_value, argument);
        }
        const char* value = argv[++i];
        if (path_option >= 0) {
            if (*path_targets[path_option] != nullptr) {
                return fault(pack_option_repeated, argument);
            }
            if (*value == '\0') {
                return fault(pack_option_bad_value, argument, value, "a file name");
            }
            *path_targets[path_option] = value;
        } else if (same(argument, "--mode")) {
            if (!once(&seen.mode)) {
                return fault(pack_option_repeated, argument);
            }
            if (!is_mode_word(value)) {
                return fault(pack_option_bad_value, argument, value, MODE_WORD_CHOICES);
            }
            mode_text = value;
        } else if (same(argument, "--bpp")) {
            if (!once(&seen.bpp)) {
                return fault(pack_option_repeated, argument);
            }
            if (!is_mode_bpp(value)) {
                return fault(pack_option_bad_value, argument, value, MODE_BPP_CHOICES);
            }
            bpp_text = value;
        } else if (same(argument, "--tile-base")) {
            if (!once(&seen.tile_base)) {
                return fault(pack_option_repeated, argument);
            }
            if (!read_number(value, 0, PACK_TILES_COLOUR - 1, &options->tile_base)) {
                return out_of_range(argument, value, "a tile", 0, PACK_TILES_COLOUR - 1);
            }
        } else if (same(argument, "--palette-base")) {
            if (!once(&seen.palette_base)) {
                return fault(pack_option_repeated, argument);
            }
            if (!read_number(value, 0, PACK_PALETTES - 1, &options->palette_base)) {
                return out_of_range(argument, value, "a palette", 0, PACK_PALETTES - 1);
            }
        } else if (same(argument, "--palettes")) {
            if (!once(&seen.palettes)) {
                return fault(pack_option_repeated, argument);
            }
            if (!read_number(value, 1, PACK_PALETTES, &options->most_palettes)) {
                return out_of_range(argument, value, "a count", 1, PACK_PALETTES);
            }
        } else if (same(argument, "--effort")) {
            if (!once(&seen.effort)) {
                return fault(pack_option_repeated, argument);
            }
            if (!read_number(value, 1, PACK_MOST_EFFORT, &options->effort)) {
                return out_of_range(argument, value, "a whole number", 1, PACK_MOST_EFFORT);
            }
        } else if (same(argument, "--split")) {
            if (!once(&seen.split)) {
                return fault(pack_option_repeated, argument);
            }
            if (!read_split(value, &options->split_width, &options->split_height)) {
                return out_of_range(argument, value, "N or WxH, tiles", 1, SPLIT_MOST);
            }
        } else if (same(argument, "--color-zero")) {
            if (!once(&seen.colour_zero)) {
                return fault(pack_option_repeated, argument);
            }
            if (!read_colour(value, &options->colour_zero)) {
                return fault(pack_option_bad_value, argument, value, "a colour as RRGGBB, six hexadecimal digits");
            }
            options->has_colour_zero = true;
        } else {
            if (!once(&seen.format)) {
                return fault(pack_option_repeated, argument);
            }
            if (same(value, "binary")) {
                options->format = format_binary;
            } else if (same(value, "c")) {
                options->format = format_c;
            } else if (same(value, "asm")) {
                options->format = format_asm;
            } else {
                return fault(pack_option_bad_value, argument, value, "binary, c or asm");
            }
        }
    }
    if (options->picture_count == 0) {
        return fault(pack_option_no_picture);
    }
    if (!mode_from_words(mode_text, bpp_text, &options->mode)) {
        return fault(pack_option_bpp_needs_wsc);
    }
    if (seen.opaque && seen.transparent) {
        return fault(pack_option_opaque_and_transparent);
    }
    if ((seen.opaque || seen.transparent) && options->mode != tile_mode_ws) {
        return fault(pack_option_group_needs_ws, seen.opaque ? "--opaque" : "--transparent");
    }
    options->group = seen.opaque ? group_opaque : seen.transparent ? group_transparent : group_automatic;
    if (options->tile_base >= mode_tile_limit(options->mode)) {
        return fault(pack_option_tile_base_past_limit);
    }
    if (options->palette_path != nullptr && seen.palettes) {
        return fault(pack_option_in_palette_with_palettes);
    }
    if (options->most_palettes > PACK_PALETTES - options->palette_base) {
        return fault(pack_option_palettes_past_base);
    }
    return fault(pack_option_ok);
}
