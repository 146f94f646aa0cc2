// Colour zero: --color-zero when given;
// else the given palettes' first word; else, when any pixel is transparent,
// the word 0x000 with only transparent pixels as index 0; else the most
// frequent 12-bit colour over every pixel of every picture, the lowest
// value on a tie. A single indexed picture of indices 0-15 (no transparent
// one but 0) keeps its own palette entry 0, by its colour as tilvex writes it.
#include "pack/pack_colour_zero.h"

#include "pack/pack_messages.h"

#include <cstring>

namespace {

bool any_transparent(const pack_memory* memory)
{
    const colour_tiles* store = &memory->colours;
    for (int32_t n = 0; n < store->count; ++n) {
        for (uint16_t value : store->tiles[n].pixels) {
            if (value & PICTURE_TRANSPARENT) {
                return true;
            }
        }
    }
    return false;
}

uint16_t most_frequent_colour(const pack_memory* memory)
{
    static_assert(PICTURE_COLOR_MASK == 4095, "12-bit colours");
    int64_t counts[PICTURE_COLOR_MASK + 1] = {};
    const colour_tiles* store = &memory->colours;
    for (int32_t n = 0; n < store->count; ++n) {
        for (uint16_t value : store->tiles[n].pixels) {
            counts[value & PICTURE_COLOR_MASK] += store->uses[n];
        }
    }
    uint16_t best = 0;
    for (int32_t colour = 1; colour <= PICTURE_COLOR_MASK; ++colour) {
        if (counts[colour] > counts[best]) {
            best = static_cast<uint16_t>(colour);
        }
    }
    return best;
}

} // namespace

bool choose_colour_zero(const pack_options* options, const pack_memory* memory, colour_zero_choice* out)
{
    const bool transparent = any_transparent(memory);
    if (options->mode == tile_mode_ws) {
        if (options->group == group_opaque && transparent && !options->has_colour_zero) {
            const tile_place* where = nullptr;
            for (int32_t n = 0; n < memory->colours.count && where == nullptr; ++n) {
                for (uint16_t value : memory->colours.tiles[n].pixels) {
                    if ((value & PICTURE_TRANSPARENT) != 0) {
                        where = &memory->colours.first[n];
                        break;
                    }
                }
            }
            return refused("'%s': the tile at x %d, y %d has transparent pixels, which need the transparent "
                           "palettes: leave out --opaque, or give --color-zero",
                           memory->input.pictures[where->picture].path, static_cast<int>(where->x),
                           static_cast<int>(where->y));
        }
        out->mono_group_given = options->group != group_automatic;
        // A base among the transparent palettes (4-7, 12-15) chooses them.
        const bool base_transparent = palette_keeps_colour_zero(options->mode, options->palette_base);
        out->mono_transparent =
            options->group == group_transparent ||
            (options->group == group_automatic && (transparent || options->has_colour_zero || base_transparent));
        out->mono_zero_kept = out->mono_transparent || options->has_colour_zero;
        if (!out->mono_zero_kept) {
            out->colour = PICTURE_TRANSPARENT;
            out->reason = "none";
            return true;
        }
        if (options->group == group_automatic && base_transparent && !transparent && !options->has_colour_zero &&
            !memory->input.compatible) {
            // Transparent palettes chosen by their number alone: no colour
            // of the pictures becomes transparent.
            out->colour = PICTURE_TRANSPARENT;
            out->reason = "unused";
            return true;
        }
    }
    const char* why;
    if (memory->input.compatible) {
        out->colour = memory->input.first_facts.palette_words[0];
        why = "palette entry 0 of the picture, whose indices are kept";
    } else if (options->has_colour_zero) {
        out->colour = options->colour_zero;
        why = "--color-zero";
    } else if (options->palette_path != nullptr && memory->given.are_shades && !transparent) {
        // A ws palette file names shades, not a colour: no pixel becomes
        // transparent.
        out->colour = PICTURE_TRANSPARENT;
        out->reason = "unused";
        return true;
    } else if (options->palette_path != nullptr && !memory->given.are_shades) {
        out->colour = memory->given.words[0][0];
        why = "word 0 of the first --in-palette palette";
    } else if (transparent) {
        out->colour = PICTURE_TRANSPARENT;
        why = "the transparent pixels; its word is 0x000";
    } else {
        out->colour = most_frequent_colour(memory);
        why = "the most frequent colour";
    }
    out->reason = why;
    return true;
}

void note_colour_zero(const pack_memory* memory)
{
    if (memory->zero.mono_transparent == false && memory->zero.reason != nullptr &&
        std::strcmp(memory->zero.reason, "none") == 0) {
        pack_note("no colour zero: the tiles use the opaque palettes (0-3, 8-11); --transparent makes one");
        return;
    }
    if (memory->zero.reason != nullptr && std::strcmp(memory->zero.reason, "unused") == 0) {
        pack_note("no colour zero: no pixel is transparent, so entry 0 of each transparent palette (4-7, 12-15, "
                  "from --palette-base) is left unused; --color-zero makes one");
        return;
    }
    pack_note("colour zero is %s (%s): set the backdrop to it",
              describe_colour(memory->zero.colour & PICTURE_TRANSPARENT ? 0 : memory->zero.colour).text,
              memory->zero.reason);
    if (memory->zero.mono_transparent && !memory->zero.mono_group_given) {
        pack_note("the tiles use the transparent palettes (4-7, 12-15): entry 0 of each shows the backdrop, 3 shades "
                  "a palette");
    }
}
