// Colour sets: each colour tile's colours other than colour zero (ws: its
// grey levels as shade-table entries), ascending; the distinct sets found
// by hash and numbered for the palette step.
#include "pack/pack_colour_sets.h"

#include "pack/pack_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A pixel counts as colour zero either by its transparent flag, whatever its colour bits, or by
// being exactly the chosen colour.
bool is_colour_zero(const pack_memory* memory, uint16_t value)
{
    return (value & PICTURE_TRANSPARENT) != 0 || value == memory->zero.colour;
}

// The set's colours ascending, without repeats; its length.
int32_t add_colour(uint16_t* colours, int32_t count, uint16_t value)
{
    // Sorted insertion: 5 into {3, 7} gives {3, 5, 7}, and a second 5 changes nothing. The fixed
    // order lets gather_sets compare two sets byte by byte. The array needs room for one more
    // value; a tile adds at most one for each pixel, so TILE_PIXELS entries are enough.
    int32_t at = 0;
    while (at < count && colours[at] < value) {
        ++at;
    }
    if (at < count && colours[at] == value) {
        return count;
    }
    std::memmove(colours + at + 1, colours + at, static_cast<size_t>(count - at) * sizeof(uint16_t));
    colours[at] = value;
    return count + 1;
}


uint32_t hash_set(const uint16_t* colours, int32_t count)
{
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < count; ++i) {
        hash = (hash ^ colours[i]) * 16777619u;
    }
    // The mask works as a remainder only while SET_HASH_SLOTS is a power of two. The shift folds
    // high bits into the low ones that survive it.
    return (hash ^ (hash >> 15)) & (SET_HASH_SLOTS - 1);
}

void list_values(char* text, size_t size, const uint16_t* values, int32_t count, bool mono)
{
    size_t used = 0;
    text[0] = '\0';
    // Goes on only while eight characters and the terminating zero still fit. snprintf returns the
    // length it wanted, so an item longer than that could push `used` past the end. A list that
    // does not fit just ends early.
    for (int32_t i = 0; i < count && used + 8 < size; ++i) {
        if (mono) {
            used += static_cast<size_t>(std::snprintf(text + used, size - used, "%s%d", i > 0 ? " " : "", values[i]));
        } else {
            used += static_cast<size_t>(
                std::snprintf(text + used, size - used, "%s%s", i > 0 ? " " : "", describe_colour(values[i]).text));
        }
    }
}

// Declared ahead because gather_colour_sets calls it once the shade table is ready; in ws it reads
// shade_of and shade_levels from the same `out`.
bool gather_sets(const pack_options* options, const pack_memory* memory, colour_set_table* out);

// The entry of the table whose level is nearest (the brighter of two as near,
// as a converter rounding the grey to the linear table does; its lowest entry).
int32_t nearest_entry(const uint8_t* shades, int32_t level)
{
    int32_t best = 0;
    for (int32_t entry = 1; entry < PACK_SHADE_ENTRIES; ++entry) {
        const int32_t distance = std::abs(shades[entry] - level);
        const int32_t best_distance = std::abs(shades[best] - level);
        // A lower LCD level is brighter, so between 4 and 8 a level of 6 takes 4. The strict
        // comparisons leave the lowest entry in place when a level repeats.
        if (distance < best_distance || (distance == best_distance && shades[entry] < shades[best])) {
            best = entry;
        }
    }
    return best;
}

// A grey level the pictures use that --shades lacks: where it is first.
bool refuse_level_outside(const pack_options* options, const pack_memory* memory, int32_t level)
{
    // With kept indices the level is looked for in the picture's own palette first, so the message
    // can name an entry instead of a pixel.
    for (int32_t e = 0; e < 4 && memory->input.compatible; ++e) {
        const uint16_t word = memory->input.first_facts.palette_words[e];
        if (lcd_level(word & PICTURE_COLOR_MASK) == level) {
            return refused("'%s': palette entry %d is %s, LCD level %d, which --shades %d,%d,%d,%d,%d,%d,%d,%d does "
                           "not hold",
                           memory->input.pictures[0].path, static_cast<int>(e), describe_colour(word).text,
                           static_cast<int>(level), options->shades[0], options->shades[1], options->shades[2],
                           options->shades[3], options->shades[4], options->shades[5], options->shades[6],
                           options->shades[7]);
        }
    }
    const colour_tiles* store = &memory->colours;
    for (int32_t n = 0; n < store->count; ++n) {
        for (int32_t i = 0; i < TILE_PIXELS; ++i) {
            const uint16_t value = store->tiles[n].pixels[i];
            // Pixels that become colour zero marked no level in gather_colour_sets, so they must
            // not be blamed for one here.
            const bool kept_apart = memory->zero.mono_zero_kept && is_colour_zero(memory, value);
            if (!kept_apart && lcd_level(value & PICTURE_COLOR_MASK) == level) {
                const tile_place* where = &store->first[n];
                // `i` runs along the tile's rows of eight: pixel 19 is 3 to the right and 2 down
                // from the tile's corner.
                return refused("'%s': the pixel at x %d, y %d is %s, LCD level %d, which --shades "
                               "%d,%d,%d,%d,%d,%d,%d,%d does not hold",
                               memory->input.pictures[where->picture].path, static_cast<int>(where->x + i % 8),
                               static_cast<int>(where->y + i / 8), describe_colour(value).text, static_cast<int>(level),
                               options->shades[0], options->shades[1], options->shades[2], options->shades[3],
                               options->shades[4], options->shades[5], options->shades[6], options->shades[7]);
            }
        }
    }
    return refused("colour zero %s is LCD level %d, which --shades %d,%d,%d,%d,%d,%d,%d,%d does not hold",
                   describe_colour(memory->zero.colour).text, static_cast<int>(level), options->shades[0],
                   options->shades[1], options->shades[2], options->shades[3], options->shades[4], options->shades[5],
                   options->shades[6], options->shades[7]);
}

} // namespace

int32_t lcd_level(uint16_t colour)
{
    const int32_t red = colour >> 8 & 15;
    const int32_t green = colour >> 4 & 15;
    const int32_t blue = colour & 15;
    // Weighted brightness in thousandths, rounded, then turned round because level 0 is the
    // lightest. White (15, 15, 15) gives 15 - 15500 / 1000 = 0, black 15, and full red 15 - 4985 /
    // 1000 = 11. The result stays within 0 to 15, so it can index the arrays kept by level.
    return 15 - (299 * red + 587 * green + 114 * blue + 500) / 1000;
}

int32_t palette_capacity(const pack_options* options, const pack_memory* memory)
{
    // In ws this is 3 when colour zero is kept and 4 when not; in the colour modes it is 15 either
    // way.
    return mode_palette_capacity(options->mode, memory->zero.mono_zero_kept);
}

bool gather_colour_sets(const pack_options* options, const pack_memory* memory, colour_set_table* out)
{
    const bool mono = options->mode == tile_mode_ws;
    const colour_tiles* store = &memory->colours;
    // Leaves the shade fields of `out` unwritten, since only ws uses them here.
    if (memory->input.compatible && !mono) {
        // The picture's own indices are its tiles: one palette, no sets.
        out->count = 0;
        return true;
    }
    // For ws the order matters: mark every level in use, build or take the shade table, give each
    // level its entry, and only then gather the sets, which are made of entries and not of levels.
    if (mono) {
        bool used[PACK_MONO_LEVELS] = {};
        if (memory->input.compatible) {
            // Kept indices: the levels of the picture's own entries 0-3.
            for (int32_t e = memory->zero.mono_zero_kept ? 1 : 0; e < 4; ++e) {
                used[lcd_level(memory->input.first_facts.palette_words[e] & PICTURE_COLOR_MASK)] = true;
            }
        }
        // The second condition skips the pixels altogether when indices are kept; their levels
        // came from the palette entries above.
        for (int32_t n = 0; n < store->count && !memory->input.compatible; ++n) {
            for (uint16_t value : store->tiles[n].pixels) {
                if (!memory->zero.mono_zero_kept || !is_colour_zero(memory, value)) {
                    used[lcd_level(value & PICTURE_COLOR_MASK)] = true;
                }
            }
        }
        // Given palettes of colours: their greys are in the table too.
        const given_palettes* given = &memory->given;
        const bool given_colours = options->palette_path != nullptr && !given->are_shades;
        for (int32_t p = 0; p < given->count && given_colours; ++p) {
            for (int32_t e = memory->zero.mono_zero_kept ? 1 : 0; e < 4; ++e) {
                used[lcd_level(given->words[p][e] & PICTURE_COLOR_MASK)] = true;
            }
        }
        // Opaque palettes show colour zero's own shade at entry 0.
        const bool zero_shown = memory->zero.mono_zero_kept && !memory->zero.mono_transparent;
        // This level takes up a table entry even if no tile uses it.
        if (zero_shown) {
            used[lcd_level(memory->zero.colour & PICTURE_COLOR_MASK)] = true;
        }
        int32_t levels = 0;
        uint16_t level_list[PACK_MONO_LEVELS];
        for (int32_t level = 0; level < PACK_MONO_LEVELS; ++level) {
            // -1 means no entry yet. Walking the levels upwards also leaves level_list ascending
            // and without repeats.
            out->shade_of[level] = -1;
            if (used[level]) {
                level_list[levels++] = static_cast<uint16_t>(level);
            }
        }
        if (options->has_shades) {
            // The game's table: each level used at its lowest entry.
            std::memcpy(out->shade_levels, options->shades, sizeof options->shades);
            for (int32_t i = 0; i < levels; ++i) {
                // Runs downwards so that the last match written is the lowest entry: with level 5
                // at entries 1 and 2, shade_of ends as 1.
                for (int32_t entry = PACK_SHADE_ENTRIES - 1; entry >= 0; --entry) {
                    if (options->shades[entry] == level_list[i]) {
                        out->shade_of[level_list[i]] = entry;
                    }
                }
                // Only a level without an exact match is moved. Several levels may then share one
                // entry, which can make a tile's set smaller.
                if (out->shade_of[level_list[i]] < 0 && options->nearest_shade) {
                    out->shade_of[level_list[i]] = nearest_entry(options->shades, level_list[i]);
                }
                if (out->shade_of[level_list[i]] < 0) {
                    return refuse_level_outside(options, memory, level_list[i]);
                }
            }
            // Returns before the count check below: with a given table, more levels than entries
            // are fine as long as each one finds an entry.
            return gather_sets(options, memory, out);
        }
        if (levels > PACK_SHADE_ENTRIES) {
            char text[128];
            list_values(text, sizeof text, level_list, levels, true);
            return refused("the pictures use %d grey levels (LCD levels %s), but the shade table holds %d: "
                           "merge %d of them",
                           static_cast<int>(levels), text, static_cast<int>(PACK_SHADE_ENTRIES),
                           static_cast<int>(levels - PACK_SHADE_ENTRIES));
        }
        // The shade table: the levels used, ascending; entries left over
        // repeat the darkest level used (0 when none is).
        for (int32_t i = 0; i < PACK_SHADE_ENTRIES; ++i) {
            // Levels 2, 7 and 12 give 2, 7, 12, 12, 12 and so on. The repeats are never pointed
            // at, as shade_of is set from the first `levels` entries alone.
            const uint16_t level = i < levels ? level_list[i] : levels > 0 ? level_list[levels - 1] : 0;
            out->shade_levels[i] = static_cast<uint8_t>(level);
        }
        for (int32_t i = 0; i < levels; ++i) {
            out->shade_of[level_list[i]] = i;
        }
    }
    return gather_sets(options, memory, out);
}

namespace {

// The sets of the colour tiles, by hash (none for kept indices).
bool gather_sets(const pack_options* options, const pack_memory* memory, colour_set_table* out)
{
    // Without sets, tile_set is left unwritten, so it means nothing for kept indices.
    if (memory->input.compatible) {
        out->count = 0;
        return true;
    }
    const bool mono = options->mode == tile_mode_ws;
    const colour_tiles* store = &memory->colours;
    const int32_t capacity = palette_capacity(options, memory);
    int32_t* set_hash = out->hash;
    for (int32_t slot = 0; slot < SET_HASH_SLOTS; ++slot) {
        // -1 marks a free slot; entries left from an earlier run would point at sets that no
        // longer count.
        set_hash[slot] = -1;
    }
    out->count = 0;
    for (int32_t n = 0; n < store->count; ++n) {
        uint16_t colours[TILE_PIXELS];
        int32_t count = 0;
        for (uint16_t value : store->tiles[n].pixels) {
            if (mono) {
                if (memory->zero.mono_zero_kept && is_colour_zero(memory, value)) {
                    continue;
                }
                // Never -1 here: the same test on the same pixels marked this level as used, and
                // gather_colour_sets refused if it got no entry.
                const int32_t shade = out->shade_of[lcd_level(value & PICTURE_COLOR_MASK)];
                count = add_colour(colours, count, static_cast<uint16_t>(shade));
            } else if (!is_colour_zero(memory, value)) {
                count = add_colour(colours, count, value);
            }
        }
        // Checked before the set is stored, so no stored set is longer than a palette can hold.
        // With a capacity of 15, a tile of 17 colours is told to drop 2.
        if (count > capacity) {
            const tile_place* where = &store->first[n];
            char text[TILE_PIXELS * 8];
            if (mono) {
                uint16_t levels[TILE_PIXELS];
                for (int32_t i = 0; i < count; ++i) {
                    // Entries are turned back into levels for the message. These are the table's
                    // levels, which differ from the picture's where the nearest entry was taken.
                    levels[i] = out->shade_levels[colours[i]];
                }
                list_values(text, sizeof text, levels, count, true);
            } else {
                list_values(text, sizeof text, colours, count, false);
            }
            return refused(
                "'%s': the tile at x %d, y %d has %d %s (%s), but a palette holds %d%s: drop %d",
                memory->input.pictures[where->picture].path, static_cast<int>(where->x), static_cast<int>(where->y),
                static_cast<int>(count), mono ? "grey levels" : "colours", text, static_cast<int>(capacity),
                mono && !memory->zero.mono_zero_kept ? "" : " besides colour zero", static_cast<int>(count - capacity));
        }
        // A tile of nothing but colour zero has an empty set, which is hashed and numbered like
        // the others.
        const uint32_t hash = hash_set(colours, count);
        int32_t found = -1;
        // Looks at one slot after another, wrapping at the end. It stops because sets are never
        // removed and, with SET_HASH_SLOTS above PACK_MOST_SETS, a free slot is always left.
        for (uint32_t probe = hash;; probe = (probe + 1) & (SET_HASH_SLOTS - 1)) {
            const int32_t candidate = set_hash[probe];
            // A free slot proves the set is new: an equal one would have been met on the way here.
            if (candidate < 0) {
                // Comes before the count grows, so `sets` is never written past its end; a known
                // set is still found when the table is full.
                if (out->count >= PACK_MOST_SETS) {
                    const tile_place* where = &store->first[n];
                    return refused("'%s': the tile at x %d, y %d brings colour set %d: a pack holds at most %d "
                                   "different ones",
                                   memory->input.pictures[where->picture].path, static_cast<int>(where->x),
                                   static_cast<int>(where->y), static_cast<int>(PACK_MOST_SETS + 1),
                                   static_cast<int>(PACK_MOST_SETS));
                }
                found = out->count++;
                colour_set* set = &out->sets[found];
                std::memcpy(set->colours, colours, static_cast<size_t>(count) * sizeof(uint16_t));
                set->count = count;
                set_hash[probe] = found;
                break;
            }
            const colour_set* set = &out->sets[candidate];
            // Different sets can share a hash, so the colours themselves decide. Comparing the
            // counts first keeps {1, 2} from matching the start of {1, 2, 3}.
            if (set->count == count &&
                std::memcmp(set->colours, colours, static_cast<size_t>(count) * sizeof(uint16_t)) == 0) {
                found = candidate;
                break;
            }
        }
        // The number must fit 16 signed bits, so PACK_MOST_SETS may not go above 32,768.
        out->tile_set[n] = static_cast<int16_t>(found);
    }
    return true;
}

} // namespace
