// Option reading: --help and --version are looked for first, so that adding
// either to a failing command always shows the text asked for. Each option is
// one row of PACK_OPTIONS and a handler that checks and stores its value
// (options/option_reader.h). Checks between options come after the last one;
// checks that need the pictures (sizes, colours) come later, in the driver.
#include "pack/pack_options.h"

#include "options/option_reader.h"
#include "source/symbol_name.h"

#include <cstdio>
#include <cstring>

namespace {

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit; both letter cases are
// accepted.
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
    // With the length settled first, the fixed indexes below can't run past the end of the text.
    if (std::strlen(text) != 6) {
        return false;
    }
    // All six digits are checked, though the second, fourth and last don't reach the colour.
    // "FF8040" keeps F, 8 and 4 and gives 0x0F84; "FF804G" is refused.
    for (int i = 0; i < 6; ++i) {
        if (hex_digit(text[i]) < 0) {
            return false;
        }
    }
    *colour = static_cast<uint16_t>(hex_digit(text[0]) << 8 | hex_digit(text[2]) << 4 | hex_digit(text[4]));
    return true;
}

// The longest picture side counted in tiles of 8 pixels, so a split can be at most as large as the
// largest picture.
constexpr int32_t SPLIT_MOST = PACK_LARGEST_SIDE / 8;

// N or WxH, tiles.
bool read_split(const char* text, int32_t* width, int32_t* height)
{
    // Without an "x" the one number is both sides: "4" means 4x4, while "4x6" is 4 wide and 6
    // high.
    const char* cross = std::strchr(text, 'x');
    if (cross == nullptr) {
        if (!read_decimal(text, 1, SPLIT_MOST, width)) {
            return false;
        }
        *height = *width;
        return true;
    }
    char first[16];
    size_t length = static_cast<size_t>(cross - text);
    // An empty width, as in "x6", is refused here, and so is one of 16 characters or more, which
    // would leave no room in first for the terminator.
    if (length == 0 || length >= sizeof first) {
        return false;
    }
    // memcpy copies no terminator, so the next line adds it before read_decimal sees the text.
    std::memcpy(first, text, length);
    first[length] = '\0';
    return read_decimal(first, 1, SPLIT_MOST, width) && read_decimal(cross + 1, 1, SPLIT_MOST, height);
}

// Builds the success result too, with pack_option_ok. argument and value are kept as pointers, so
// they must outlive the result; range is copied into the result's own buffer and cut if it doesn't
// fit. A null range becomes the empty string, because "%s" must not be given a null pointer.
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
    // fault leaves the range empty; the text with its two numbers is then written straight into
    // the result, so no temporary string has to outlive this call.
    pack_option_result result = fault(pack_option_bad_value, argument, value);
    std::snprintf(result.range, sizeof result.range, "%s from %d to %d", what, static_cast<int>(lowest),
                  static_cast<int>(highest));
    return result;
}

// What the reading keeps besides the options: the words --mode and --bpp
// become a mode after the last option; the refusal, when a handler refuses.
struct pack_reading {
    // The caller's options; most handlers store straight into them.
    pack_options* options;
    // Holds something meaningful only after a handler has called refuse.
    pack_option_result refusal;
    // Null until --mode is given, then the word itself. The same goes for bpp_word and --bpp.
    const char* mode_word;
    const char* bpp_word;
    // Kept apart from transparent so that giving both can be noticed; check_together turns the
    // pair into options->group.
    bool opaque;
    bool transparent;
    // "--target wonderful" leaves target_host false, just as giving no --target does; this flag
    // tells the two apart.
    bool target_given;
    bool bank_given;
    // Tells "--palette-base 0" from no option at all: sprites refuse the first and replace the
    // second with their own base.
    bool palette_base_given;
    // A pivot of 0,0 is a valid choice, so the numbers can't show whether --pivot was given.
    bool pivot_given;
    // Set for "--dither none" as well, so that it too is refused without --reduce.
    bool dither_given;
    // The default weight is in the options before reading starts, so the weight alone can't show
    // that it was given.
    bool dither_weight_given;
};

// The option reader hands its handlers an untyped pointer. It is the &reading that
// read_pack_options passes in, so a handler must not be run with anything else.
pack_reading* reading_of(void* reading)
{
    return static_cast<pack_reading*>(reading);
}

// Stores the refusal and returns false, so a handler can end with `return refuse(...)`.
// read_pack_options picks it up when the reader reports option_read_refused.
bool refuse(void* reading, pack_option_result refusal)
{
    reading_of(reading)->refusal = refusal;
    return false;
}

pack_options* options_of(void* reading)
{
    return reading_of(reading)->options;
}

// The handler for arguments that are pictures rather than options. It tests the count before
// storing, so the array can't overflow, and keeps the order in which the pictures were given. The
// pointer is stored, not a copy of the text.
bool take_picture(void* reading, const char* picture, const char*)
{
    pack_options* options = options_of(reading);
    if (options->picture_count >= PACK_MOST_PICTURES) {
        return refuse(reading, fault(pack_option_too_many_pictures, picture));
    }
    options->pictures[options->picture_count++] = picture;
    return true;
}

// Shared by the options that take a file name. Later checks read a null path as "not given", so an
// empty value is refused here rather than stored as a path that was given but names nothing.
bool take_path(void* reading, const char* argument, const char* value, const char** path)
{
    if (*value == '\0') {
        return refuse(reading, fault(pack_option_bad_value, argument, value, "a file name"));
    }
    *path = value;
    return true;
}

bool take_prefix(void* reading, const char* argument, const char* value)
{
    return take_path(reading, argument, value, &options_of(reading)->prefix);
}

bool take_tiles(void* reading, const char* argument, const char* value)
{
    return take_path(reading, argument, value, &options_of(reading)->tiles_path);
}

bool take_in_palette(void* reading, const char* argument, const char* value)
{
    return take_path(reading, argument, value, &options_of(reading)->palette_path);
}

bool take_depfile(void* reading, const char* argument, const char* value)
{
    return take_path(reading, argument, value, &options_of(reading)->depfile_path);
}

// Checks the word alone. Whether it goes with --bpp can't be told yet, as either option may come
// first, so check_together joins them after the last argument.
bool take_mode(void* reading, const char* argument, const char* value)
{
    if (!is_mode_word(value)) {
        return refuse(reading, fault(pack_option_bad_value, argument, value, MODE_WORD_CHOICES));
    }
    reading_of(reading)->mode_word = value;
    return true;
}

// As with --mode, the value is checked by itself and kept as a word until check_together can pair
// the two.
bool take_bpp(void* reading, const char* argument, const char* value)
{
    if (!is_mode_bpp(value)) {
        return refuse(reading, fault(pack_option_bad_value, argument, value, MODE_BPP_CHOICES));
    }
    reading_of(reading)->bpp_word = value;
    return true;
}

bool take_tile_base(void* reading, const char* argument, const char* value)
{
    // The mode may not be known yet, so the colour modes' tile count is the bound here;
    // check_together then holds the value to the limit of the mode chosen.
    if (!read_decimal(value, 0, PACK_TILES_COLOUR - 1, &options_of(reading)->tile_base)) {
        return refuse(reading, out_of_range(argument, value, "a tile", 0, PACK_TILES_COLOUR - 1));
    }
    return true;
}

bool take_palette_base(void* reading, const char* argument, const char* value)
{
    // Setting this before the value is checked does no harm: after a refusal check_together
    // doesn't run.
    reading_of(reading)->palette_base_given = true;
    if (!read_decimal(value, 0, PACK_PALETTES - 1, &options_of(reading)->palette_base)) {
        return refuse(reading, out_of_range(argument, value, "a palette", 0, PACK_PALETTES - 1));
    }
    return true;
}

bool take_palettes(void* reading, const char* argument, const char* value)
{
    // Starts at 1 because 0 in most_palettes means that --palettes was not given.
    if (!read_decimal(value, 1, PACK_PALETTES, &options_of(reading)->most_palettes)) {
        return refuse(reading, out_of_range(argument, value, "a count", 1, PACK_PALETTES));
    }
    return true;
}

bool take_effort(void* reading, const char* argument, const char* value)
{
    if (!read_decimal(value, 1, PACK_MOST_EFFORT, &options_of(reading)->effort)) {
        return refuse(reading, out_of_range(argument, value, "a whole number", 1, PACK_MOST_EFFORT));
    }
    return true;
}

// A split_width above 0 is also how check_together knows that --split was given, which the lower
// bound of 1 makes possible.
bool take_split(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    if (!read_split(value, &options->split_width, &options->split_height)) {
        return refuse(reading, out_of_range(argument, value, "N or WxH, tiles", 1, SPLIT_MOST));
    }
    return true;
}

bool take_colour_zero(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    if (!read_colour(value, &options->colour_zero)) {
        return refuse(reading,
                      fault(pack_option_bad_value, argument, value, "a colour as RRGGBB, six hexadecimal digits"));
    }
    // Black, 000000, is a valid colour whose value is 0, so a separate flag has to say that a
    // colour was given.
    options->has_colour_zero = true;
    return true;
}

bool take_format(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    if (option_is(value, "binary")) {
        options->format = format_binary;
    } else if (option_is(value, "c")) {
        options->format = format_c;
    } else if (option_is(value, "asm")) {
        options->format = format_asm;
    } else {
        return refuse(reading, fault(pack_option_bad_value, argument, value, "binary, c or asm"));
    }
    return true;
}

bool take_compress(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    // The lookup writes the format into the options; compressed is set only once the name is
    // known, and that flag is what the other code tests.
    if (!compress_format_from_name(value, &options->compression)) {
        return refuse(reading,
                      fault(pack_option_bad_value, argument, value, "zx0, zx0-classic, lzsa1, lzsa2 or aplib"));
    }
    options->compressed = true;
    return true;
}

bool take_raw_maps(void* reading, const char*, const char*)
{
    options_of(reading)->raw_maps = true;
    return true;
}

bool take_no_flip(void* reading, const char*, const char*)
{
    options_of(reading)->no_flip = true;
    return true;
}

bool take_no_dedup(void* reading, const char*, const char*)
{
    options_of(reading)->no_dedup = true;
    return true;
}

bool take_opaque(void* reading, const char*, const char*)
{
    reading_of(reading)->opaque = true;
    return true;
}

bool take_transparent(void* reading, const char*, const char*)
{
    reading_of(reading)->transparent = true;
    return true;
}

bool take_symbol(void* reading, const char* argument, const char* value)
{
    if (*value == '\0') {
        return refuse(reading, fault(pack_option_bad_value, argument, value, "a C name"));
    }
    // symbol_fault returns null for a usable name. A name that is merely too long is refused with
    // that null still in place, which lets the report tell the two cases apart. build_pack_names
    // copies the symbol without checking its length, so the limit has to be kept here.
    const char* wrong = symbol_fault(value);
    if (wrong != nullptr || std::strlen(value) > SYMBOL_MOST_GIVEN) {
        return refuse(reading, fault(pack_option_bad_symbol, value, wrong));
    }
    options_of(reading)->symbol = value;
    return true;
}

bool take_target(void* reading, const char* argument, const char* value)
{
    if (!option_is(value, "wonderful") && !option_is(value, "host")) {
        return refuse(reading, fault(pack_option_bad_value, argument, value, "wonderful or host"));
    }
    // Only host is stored as a choice; wonderful is the false value.
    options_of(reading)->target_host = option_is(value, "host");
    reading_of(reading)->target_given = true;
    return true;
}

bool take_bank(void* reading, const char* argument, const char* value)
{
    if (!option_is(value, "0") && !option_is(value, "1") && !option_is(value, "L")) {
        return refuse(reading, fault(pack_option_bad_value, argument, value, "0, 1 or L"));
    }
    // The three accepted words are one character long, so the first character is the whole choice.
    // Bank "0" is stored as the character '0', not the number 0, so a bank of 0 in the options
    // still means that none was given.
    options_of(reading)->bank = value[0];
    reading_of(reading)->bank_given = true;
    return true;
}

// L0,...,L7: eight LCD levels from 0 to 15, entry 0 first.
bool take_shades(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    const char* at = value;
    for (int32_t entry = 0; entry < PACK_SHADE_ENTRIES; ++entry) {
        // Room for three digits and the terminator. The loop below stops after three, so in
        // "1000,..." the fourth digit becomes the character after the number and is refused, being
        // no comma.
        char number[4];
        size_t length = 0;
        while (at[length] >= '0' && at[length] <= '9' && length < sizeof number - 1) {
            number[length] = at[length];
            ++length;
        }
        number[length] = '\0';
        int32_t level = 0;
        const char after = at[length];
        const bool last = entry == PACK_SHADE_ENTRIES - 1;
        // Entries 0 to 6 must be followed by a comma and entry 7 by the end of the text, so both
        // seven and nine levels are refused. "0,2,4,6,8,10,12,15" passes: 0 is followed by a comma
        // and 15 by the terminator.
        if (!read_decimal(number, 0, PACK_MONO_LEVELS - 1, &level) || (last ? after != '\0' : after != ',')) {
            return refuse(reading, fault(pack_option_bad_value, argument, value,
                                         "8 LCD levels from 0 to 15, commas between them"));
        }
        options->shades[entry] = static_cast<uint8_t>(level);
        // Steps over the digits and the comma. After the last entry it steps past the terminator,
        // but the loop ends there and at is not read again.
        at += length + 1;
    }
    // Set only after all the entries have passed. A refusal halfway may leave some shades stored,
    // but this flag stays false.
    options->has_shades = true;
    return true;
}

bool take_nearest_shade(void* reading, const char*, const char*)
{
    options_of(reading)->nearest_shade = true;
    return true;
}

bool take_keep_indices(void* reading, const char*, const char*)
{
    options_of(reading)->keep_indices = true;
    return true;
}

// Two decimal numbers from lowest to highest with a separator between:
// "16x24", "8,31".
bool read_pair(const char* text, char separator, int32_t lowest, int32_t highest, int32_t* first, int32_t* second)
{
    // Splits at the first separator: "16x24" gives "16" and "24". Unlike read_split it insists on
    // the separator, and both numbers share one range. An empty first number is refused, as is one
    // too long for head with its terminator.
    const char* middle = std::strchr(text, separator);
    char head[16];
    if (middle == nullptr || middle == text || static_cast<size_t>(middle - text) >= sizeof head) {
        return false;
    }
    std::memcpy(head, text, static_cast<size_t>(middle - text));
    head[middle - text] = '\0';
    return read_decimal(head, lowest, highest, first) && read_decimal(middle + 1, lowest, highest, second);
}

// WxH, pixels, each 1-256: a sprite frame's size.
bool take_sprites(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    if (!read_pair(value, 'x', 1, 256, &options->sprite_width, &options->sprite_height)) {
        // In "16x0" the width may already be stored when the height is refused. A width above 0
        // means "--sprites was given" elsewhere, so it is put back to 0.
        options->sprite_width = 0;
        return refuse(reading,
                      fault(pack_option_bad_value, argument, value, "WxH, a frame's pixels, each from 1 to 256"));
    }
    return true;
}

// X,Y: the pivot from the frame's top left, each 0-256.
bool take_pivot(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    reading_of(reading)->pivot_given = true;
    // 0 and 256 are both allowed, so a pivot can lie on either outer edge of the largest frame.
    if (!read_pair(value, ',', 0, 256, &options->pivot_x, &options->pivot_y)) {
        return refuse(reading, fault(pack_option_bad_value, argument, value,
                                     "X,Y, pixels from the frame's top left, each from 0 to 256"));
    }
    return true;
}

bool take_frames(void* reading, const char* argument, const char* value)
{
    return take_path(reading, argument, value, &options_of(reading)->frames_path);
}

bool take_front(void* reading, const char*, const char*)
{
    options_of(reading)->sprite_front = true;
    return true;
}

bool take_mirrored(void* reading, const char*, const char*)
{
    options_of(reading)->sprite_mirrored = true;
    return true;
}

bool take_reduce(void* reading, const char*, const char*)
{
    options_of(reading)->reduce = true;
    return true;
}

bool take_dither(void* reading, const char* argument, const char* value)
{
    pack_options* options = options_of(reading);
    // The three words are the whole choice; dither_given is set below for each of them, and
    // check_together uses it to ask for --reduce.
    if (option_is(value, "none")) {
        options->dither = pack_dither_none;
    } else if (option_is(value, "ordered")) {
        options->dither = pack_dither_ordered;
    } else if (option_is(value, "floyd")) {
        options->dither = pack_dither_floyd;
    } else {
        return refuse(reading, fault(pack_option_bad_value, argument, value, "none, ordered or floyd"));
    }
    reading_of(reading)->dither_given = true;
    return true;
}

bool take_dither_weight(void* reading, const char* argument, const char* value)
{
    if (!read_decimal(value, 0, PACK_MOST_DITHER_WEIGHT, &options_of(reading)->dither_weight)) {
        return refuse(reading, out_of_range(argument, value, "a percentage", 0, PACK_MOST_DITHER_WEIGHT));
    }
    reading_of(reading)->dither_weight_given = true;
    return true;
}

// Every option: a row here and its handler above.
const option_entry PACK_OPTIONS[] = {
    {"-o", nullptr, true, take_prefix},
    {"--tiles", nullptr, true, take_tiles},
    {"--in-palette", nullptr, true, take_in_palette},
    {"--depfile", nullptr, true, take_depfile},
    {"--mode", nullptr, true, take_mode},
    {"--bpp", nullptr, true, take_bpp},
    {"--tile-base", nullptr, true, take_tile_base},
    {"--palette-base", nullptr, true, take_palette_base},
    {"--palettes", nullptr, true, take_palettes},
    {"--effort", nullptr, true, take_effort},
    {"--split", nullptr, true, take_split},
    {"--color-zero", nullptr, true, take_colour_zero},
    {"--format", nullptr, true, take_format},
    {"--no-flip", nullptr, false, take_no_flip},
    {"--no-dedup", nullptr, false, take_no_dedup},
    {"--opaque", nullptr, false, take_opaque},
    {"--transparent", nullptr, false, take_transparent},
    {"--symbol", nullptr, true, take_symbol},
    {"--target", nullptr, true, take_target},
    {"--bank", nullptr, true, take_bank},
    {"--sprites", nullptr, true, take_sprites},
    {"--frames", nullptr, true, take_frames},
    {"--pivot", nullptr, true, take_pivot},
    {"--front", nullptr, false, take_front},
    {"--mirrored", nullptr, false, take_mirrored},
    {"--reduce", nullptr, false, take_reduce},
    {"--dither", nullptr, true, take_dither},
    {"--dither-weight", nullptr, true, take_dither_weight},
    {"--shades", nullptr, true, take_shades},
    {"--nearest-shade", nullptr, false, take_nearest_shade},
    {"--compress", nullptr, true, take_compress},
    {"--raw-maps", nullptr, false, take_raw_maps},
    {"--keep-indices", nullptr, false, take_keep_indices},
};
// Counted from the table itself, so a new row is taken in without changing a number here.
constexpr int32_t PACK_OPTION_COUNT = sizeof PACK_OPTIONS / sizeof PACK_OPTIONS[0];
// A table that outgrows the reader stops the build instead of failing at run time.
static_assert(PACK_OPTION_COUNT <= OPTION_TABLE_MOST, "the option reader holds every option");

// The checks between options, once all are read; the first fault.
pack_option_result check_together(const pack_reading* reading)
{
    // reading is const, but the options it points to are not: this step also fills in the mode,
    // the group and the sprites' palette base. The mode has to be settled early because the group,
    // tile base and shade checks use it. When several faults are present, the first check in this
    // order decides which one is reported.
    pack_options* options = reading->options;
    // Later code relies on this: build_pack_names takes its prefix from pictures[0] when there is
    // no -o.
    if (options->picture_count == 0) {
        return fault(pack_option_no_picture);
    }
    // Either word may be null here, when its option was not given.
    if (!mode_from_words(reading->mode_word, reading->bpp_word, &options->mode)) {
        return fault(pack_option_bpp_needs_wsc);
    }
    if (reading->opaque && reading->transparent) {
        return fault(pack_option_opaque_and_transparent);
    }
    if ((reading->opaque || reading->transparent) && options->mode != tile_mode_ws) {
        return fault(pack_option_group_needs_ws, reading->opaque ? "--opaque" : "--transparent");
    }
    options->group = reading->opaque ? group_opaque : reading->transparent ? group_transparent : group_automatic;
    // The limit is a count, so the highest tile base allowed is one below it.
    if (options->tile_base >= mode_tile_limit(options->mode)) {
        return fault(pack_option_tile_base_past_limit);
    }
    if (options->palette_path != nullptr && options->most_palettes != 0) {
        return fault(pack_option_in_palette_with_palettes);
    }
    // These options shape only the C or assembler output. When several were given, the refusal
    // names the first in the order symbol, target, bank, whatever their order on the command line.
    if (options->format == format_binary &&
        (options->symbol != nullptr || reading->target_given || reading->bank_given)) {
        return fault(pack_option_needs_source, options->symbol != nullptr ? "--symbol"
                                               : reading->target_given    ? "--target"
                                                                          : "--bank");
    }
    // Giving a bank without --target passes, since target_host is then false.
    if (options->bank != 0 && options->target_host) {
        return fault(pack_option_bank_needs_wonderful);
    }
    // Both options say how frames are cut, so only one may be given.
    if (options->frames_path != nullptr && options->sprite_width > 0) {
        return fault(pack_option_frames_and_sprites);
    }
    if (options->frames_path != nullptr && options->picture_count > 1) {
        return fault(pack_option_frames_one_sheet);
    }
    // Without sprites the sprite options have nothing to act on; with them, the options for
    // background pictures are refused instead. Each chain picks the first match in its own order,
    // and null means that there was none.
    if (!packs_sprites(options)) {
        const char* sprite_option = reading->pivot_given       ? "--pivot"
                                    : options->sprite_front    ? "--front"
                                    : options->sprite_mirrored ? "--mirrored"
                                                               : nullptr;
        if (sprite_option != nullptr) {
            return fault(pack_option_needs_sprites, sprite_option);
        }
    } else {
        const char* background_option = options->split_width > 0           ? "--split"
                                        : options->tiles_path != nullptr   ? "--tiles"
                                        : options->palette_path != nullptr ? "--in-palette"
                                        : options->no_flip                 ? "--no-flip"
                                        : options->no_dedup                ? "--no-dedup"
                                        : options->depfile_path != nullptr ? "--depfile"
                                        : reading->opaque                  ? "--opaque"
                                                                           : nullptr;
        if (background_option != nullptr) {
            return fault(pack_option_not_with_sprites, background_option);
        }
        // Sprites show palettes 8-15 only, from 8 unless told.
        if (!reading->palette_base_given) {
            options->palette_base = SPRITE_PALETTE_BASE;
        }
        // The default set just above passes, so this catches a base that was given too low:
        // "--palette-base 3" is refused with sprites.
        if (options->palette_base < SPRITE_PALETTE_BASE) {
            return fault(pack_option_sprite_palette_base);
        }
    }
    if (options->has_shades && options->mode != tile_mode_ws) {
        return fault(pack_option_shades_need_ws);
    }
    if (options->raw_maps && !options->compressed) {
        return fault(pack_option_raw_maps_needs_compress);
    }
    // Choosing the nearest shade needs a list of shades to choose from.
    if (options->nearest_shade && !options->has_shades) {
        return fault(pack_option_nearest_needs_shades);
    }
    if (options->keep_indices) {
        if (options->picture_count > 1) {
            return fault(pack_option_keep_indices_one_picture);
        }
        // Keeping a picture's own indices conflicts with options that bring in other colours,
        // change them or cut the picture into frames. The refusal names the first one found.
        const char* other = options->palette_path != nullptr ? "--in-palette"
                            : options->has_colour_zero       ? "--color-zero"
                            : options->reduce                ? "--reduce"
                            : options->sprite_width > 0      ? "--sprites"
                                                             : nullptr;
        if (other != nullptr) {
            return fault(pack_option_keep_indices_with, other);
        }
    }
    // This must follow the sprite branch, which may have raised palette_base. If there are 16
    // palettes, a base of 8 leaves 8, so "--palettes 9" is refused. A count of 0, meaning not
    // given, passes because the base is at most PACK_PALETTES - 1.
    if (options->most_palettes > PACK_PALETTES - options->palette_base) {
        return fault(pack_option_palettes_past_base);
    }
    // Dithering is part of reducing colours, so its options are refused when --reduce is missing
    // rather than ignored.
    if (!options->reduce && (reading->dither_given || reading->dither_weight_given)) {
        return fault(pack_option_needs_reduce, reading->dither_given ? "--dither" : "--dither-weight");
    }
    if (options->reduce && options->palette_path != nullptr) {
        return fault(pack_option_reduce_with_in_palette);
    }
    if (options->reduce && packs_sprites(options)) {
        return fault(pack_option_not_with_sprites, "--reduce");
    }
    return fault(pack_option_ok);
}

} // namespace

// Taken from the mode's row of facts, so the limit is kept in one place. Valid tile numbers run
// from 0 to one below it.
int32_t mode_tile_limit(tile_mode mode)
{
    return mode_facts(mode).console_tiles;
}

const char* mode_name(tile_mode mode)
{
    return mode_facts(mode).typed;
}

// Returns the first fault, or pack_option_ok. The options keep pointers to the argument texts, so
// argv has to stay alive as long as they are used.
pack_option_result read_pack_options(int argc, char** argv, pack_options* options)
{
    *options = pack_options{};
    // Defaults go in after the reset, which would wipe them, and before reading, so that a given
    // option replaces them.
    options->effort = PACK_DEFAULT_EFFORT;
    options->dither_weight = PACK_DEFAULT_DITHER_WEIGHT;
    options->help = option_given(argc, argv, "--help", "-h");
    options->version = option_given(argc, argv, "--version", nullptr);
    // Returns success with nothing else read: there are no pictures and no mode has been worked
    // out. The caller must look at help and version before using the rest.
    if (options->help || options->version) {
        return fault(pack_option_ok);
    }
    // The empty braces set the flags to false and the words to null, which is how check_together
    // sees an option that was not given.
    pack_reading reading{};
    reading.options = options;
    // take_picture is passed beside the table because pictures have no option name and so no row
    // of their own.
    const option_table table = {PACK_OPTIONS, PACK_OPTION_COUNT, take_picture};
    const option_read read = read_option_table(argc, argv, &table, &reading);
    // Translates the reader's general faults into those of this tool and passes on the argument
    // concerned. A refusal from a handler is already complete and is returned as it was stored.
    switch (read.fault) {
    case option_read_ok:
        break;
    case option_read_unknown:
        return fault(pack_option_unknown, read.argument);
    case option_read_missing_value:
        return fault(pack_option_missing_value, read.argument);
    case option_read_repeated:
        return fault(pack_option_repeated, read.argument);
    case option_read_refused:
        return reading.refusal;
    }
    // Reached only when each argument was accepted by itself, so the checks between options can
    // count on values within their ranges.
    return check_together(&reading);
}
