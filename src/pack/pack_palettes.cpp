// The palette step. Palettes are numbered from --palette-base in the
// planner's order (palette_plan.h); on the mono console they are the
// group's palettes from the base up: opaque 0-3 and 8-11 (4 shades),
// transparent 4-7 and 12-15 (entry 0 transparent, 3 shades).
#include "pack/pack_palettes.h"

#include "pack/pack_colour_sets.h"
#include "pack/pack_messages.h"
#include "palettes/palette_plan.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool mono_palette_is_transparent(int32_t palette)
{
    return palette_keeps_colour_zero(tile_mode_ws, palette);
}

// The console palettes this pack may use, lowest first; their count.
int32_t available_palettes(const pack_options* options, const pack_memory* memory, int32_t* numbers)
{
    int32_t count = 0;
    // Example: ws, opaque, from base 2 gives 2, 3, 8, 9, 10 and 11. With --palettes 3 the count is
    // cut to three and 2, 3 and 8 remain.
    for (int32_t palette = options->palette_base; palette < PACK_PALETTES; ++palette) {
        if (options->mode == tile_mode_ws && mono_palette_is_transparent(palette) != memory->zero.mono_transparent) {
            continue;
        }
        numbers[count++] = palette;
    }
    // Zero sets no limit, and a limit above the count changes nothing.
    if (options->most_palettes > 0 && options->most_palettes < count) {
        count = options->most_palettes;
    }
    return count;
}

// The leading space lets the word be put straight after another in a message, and the empty text
// of the colour modes leaves no double space there.
const char* group_text(const pack_options* options, const pack_memory* memory)
{
    if (options->mode != tile_mode_ws) {
        return "";
    }
    return memory->zero.mono_transparent ? " transparent" : " opaque";
}

// The entry of `value` in given palette `palette`, or -1.
int32_t given_entry(const given_palettes* given, int32_t palette, uint16_t value, int32_t first, int32_t capacity)
{
    // Looks at `capacity` entries from `first` on. With `first` 1, entry 0 is never matched, so a
    // tile's colour cannot be taken for colour zero. The lowest matching entry wins.
    for (int32_t entry = first; entry < first + capacity; ++entry) {
        if (given->words[palette][entry] == value) {
            return entry;
        }
    }
    return -1;
}

// The palettes the tiles are assigned to, as the sets hold their colours: a
// reduction's (colour modes), or the given ones; in ws, given palettes of
// greys (an indexed picture's) as the shade-table entries of their levels,
// copied into `shades`, entry 0 kept apart 0.
const given_palettes* given_as_sets(const pack_options* options, const pack_memory* memory, given_palettes* shades)
{
    // A palette file goes before a reduction; the reduction's palettes are used only without one.
    if (options->palette_path == nullptr && memory->reduction.done) {
        return &memory->reduction.palettes;
    }
    const given_palettes* given = &memory->given;
    if (options->mode != tile_mode_ws || options->palette_path == nullptr || given->are_shades) {
        return given;
    }
    *shades = *given;
    // Maps an LCD level to its shade-table entry, negative where the table has none.
    const int32_t* shade_of = memory->colour_sets.shade_of;
    for (int32_t p = 0; p < given->count; ++p) {
        // Only the four entries of a mono palette are translated; the rest keep the words copied
        // above.
        for (int32_t e = 0; e < 4; ++e) {
            const int32_t level = lcd_level(given->words[p][e] & PICTURE_COLOR_MASK);
            const bool kept_apart = memory->zero.mono_zero_kept && e == 0;
            // A negative entry would wrap to a large word outside the shade entries 0-7, so it is
            // stored as 0.
            shades->words[p][e] = static_cast<uint16_t>(kept_apart || shade_of[level] < 0 ? 0 : shade_of[level]);
        }
    }
    shades->are_shades = true;
    return shades;
}

// Gives each colour set the first given palette that holds all its colours, then copies that
// choice to the set's tiles. The palettes are taken as they stand, with no search and no
// reordering. The first set that fits none refuses the pack, and the message names a tile and what
// the nearest palette lacks.
bool assign_to_given(const pack_options* options, const pack_memory* memory, pack_palettes* out)
{
    // Must live as long as `given`, which may point at it.
    given_palettes shades;
    const given_palettes* given = given_as_sets(options, memory, &shades);
    const int32_t capacity = palette_capacity(options, memory);
    const char* source = options->palette_path != nullptr ? options->palette_path : "the reduction";
    // The entries a tile's colours may take: past colour zero, or in opaque
    // mono palettes from entry 0.
    const int32_t first = options->mode == tile_mode_ws && !memory->zero.mono_zero_kept ? 0 : 1;
    int32_t numbers[PACK_PALETTES];
    const int32_t available = available_palettes(options, memory, numbers);
    // In ws the palettes must fit into the group's own numbers, which are not one run: an opaque
    // pack from base 2 has six palettes, not fourteen.
    if (options->mode == tile_mode_ws && given->count > available) {
        return refused("'%s' holds %d palettes, but %d %s palettes are there from --palette-base %d", source,
                       static_cast<int>(given->count), static_cast<int>(available),
                       memory->zero.mono_transparent ? "transparent" : "opaque",
                       static_cast<int>(options->palette_base));
    }
    // Reached by the colour modes only, since the ws count has been checked against a list that
    // ends at the last palette. Example: 5 palettes from base 12 would need palette 16, one past
    // the last.
    if (options->palette_base + given->count > PACK_PALETTES) {
        return refused("'%s' holds %d palettes: from --palette-base %d they would pass palette %d", source,
                       static_cast<int>(given->count), static_cast<int>(options->palette_base),
                       static_cast<int>(PACK_PALETTES - 1));
    }
    int16_t set_palette[PACK_MOST_SETS];
    for (int32_t s = 0; s < memory->colour_sets.count; ++s) {
        const colour_set* set = &memory->colour_sets.sets[s];
        set_palette[s] = -1;
        // One more than a tile has pixels, so more than a set can lack: the first palette tried
        // always becomes the nearest so far.
        int32_t fewest_missing = TILE_PIXELS + 1;
        uint16_t missing[PLAN_MOST_COLOURS];
        int32_t missing_count = 0;
        // Stops at the first palette that fits, so of several the lowest is taken.
        for (int32_t p = 0; p < given->count && set_palette[s] < 0; ++p) {
            uint16_t lacking[PLAN_MOST_COLOURS];
            int32_t lacking_count = 0;
            for (int32_t c = 0; c < set->count; ++c) {
                if (given_entry(given, p, set->colours[c], first, capacity) < 0) {
                    lacking[lacking_count++] = set->colours[c];
                }
            }
            if (lacking_count == 0) {
                // Holds the index among the given palettes, not the console's number; `number`
                // translates it.
                set_palette[s] = static_cast<int16_t>(p);
            } else if (lacking_count < fewest_missing) {
                // Strictly fewer, so of equally near palettes the first is the one described in
                // the refusal.
                fewest_missing = lacking_count;
                missing_count = lacking_count;
                std::memcpy(missing, lacking, sizeof lacking);
            }
        }
        if (set_palette[s] < 0) {
            // Finds the first tile with this set, to name its place. The loop has no bound of its
            // own: it relies on each set belonging to at least one tile.
            int32_t tile = 0;
            while (memory->colour_sets.tile_set[tile] != s) {
                ++tile;
            }
            const tile_place* where = &memory->colours.first[tile];
            char text[PLAN_MOST_COLOURS * 8] = "";
            size_t used = 0;
            const bool mono = options->mode == tile_mode_ws;
            for (int32_t i = 0; i < missing_count; ++i) {
                // ws: the shade entries' LCD levels.
                char level[8];
                // In ws the missing values are shade entries, so the user is told their LCD
                // levels. They are read from `out`, which choose_palettes must have filled before
                // this call; the mask keeps the index within the eight entries.
                std::snprintf(level, sizeof level, "%d", static_cast<int>(out->shade_levels[missing[i] & 7]));
                used += static_cast<size_t>(std::snprintf(text + used, sizeof text - used, "%s%s", i > 0 ? " " : "",
                                                          mono ? level : describe_colour(missing[i]).text));
            }
            // These texts open the bracket that the format below closes. Example in ws: "lacks 2
            // greys (LCD levels 5 10)".
            const char* what = mono ? (missing_count == 1 ? "grey (LCD level" : "greys (LCD levels")
                                    : (missing_count == 1 ? "colour (" : "colours (");
            return refused("'%s': the tile at x %d, y %d fits no palette of '%s': the nearest lacks %d %s%s%s)",
                           memory->input.pictures[where->picture].path, static_cast<int>(where->x),
                           static_cast<int>(where->y), source, static_cast<int>(missing_count), what, mono ? " " : "",
                           text);
        }
    }
    pack_palettes* palettes = out;
    // All given palettes count, also those no tile uses. Nothing was searched, so the lower bound
    // is the same number.
    palettes->count = given->count;
    palettes->lower_bound = given->count;
    for (int32_t p = 0; p < given->count; ++p) {
        // Example: four given palettes from base 2 become 2, 3, 8 and 9 in an opaque ws pack, but
        // 2, 3, 4 and 5 in the colour modes.
        palettes->number[p] = options->mode == tile_mode_ws ? numbers[p] : options->palette_base + p;
        std::memcpy(palettes->entries[p], given->words[p], sizeof palettes->entries[p]);
    }
    // Two steps: the tile's colour set, then the palette chosen for that set.
    for (int32_t n = 0; n < memory->colours.count; ++n) {
        out->tile_palette[n] = set_palette[memory->colour_sets.tile_set[n]];
    }
    return true;
}

// The tile positions of the sets the best plan found leaves out, for the
// refusal: the first position of each of a few.
void name_left_out_sets(const pack_memory* memory, const palette_plan* plan)
{
    int32_t named = 0;
    // At most four sets are named, to keep the refusal short.
    for (int32_t s = 0; s < memory->colour_sets.count && named < 4; ++s) {
        if (plan->set_fate[s] != set_outside) {
            continue;
        }
        for (int32_t n = 0; n < memory->colours.count; ++n) {
            if (memory->colour_sets.tile_set[n] == s) {
                const tile_place* where = &memory->colours.first[n];
                pack_note("'%s': the tile at x %d, y %d (%d %s) is one that fits none of them",
                          memory->input.pictures[where->picture].path, static_cast<int>(where->x),
                          static_cast<int>(where->y), static_cast<int>(memory->colour_sets.sets[s].count),
                          memory->colour_sets.sets[s].count == 1 ? "colour" : "colours");
                ++named;
                // One tile is enough for a set; further tiles with the same colours would say
                // nothing new.
                break;
            }
        }
    }
}

// The colours within each palette put in the order that lets tiles of one
// shape in different palettes share a stored tile (palettes/swap_order.h).
// Colour modes only, and only within the planner's bound on tiles.
void order_for_swaps(const pack_options* options, const pack_memory* memory, palette_step_memory* work)
{
    const colour_tiles* store = &memory->colours;
    // With fewer than two palettes there are no tiles in different palettes to bring together.
    if (options->mode == tile_mode_ws || store->count > SWAP_MOST_TILES || work->plan.palette_count < 2) {
        return;
    }
    for (int32_t n = 0; n < store->count; ++n) {
        uint16_t pixels[TILE_PIXELS];
        for (int32_t i = 0; i < TILE_PIXELS; ++i) {
            const uint16_t value = store->tiles[n].pixels[i];
            // Transparent pixels are given colour zero's value, so they and pixels of that colour
            // count as the same in a shape.
            pixels[i] = (value & PICTURE_TRANSPARENT) ? memory->zero.colour : value;
        }
        swap_tile* tile = &work->swap_tiles[n];
        // A tile without a shape ends the step before anything in the plan has changed: the
        // planner's order stays, which is still a valid one.
        if (!shape_of_tile(pixels, memory->zero.colour, &tile->shape)) {
            return;
        }
        tile->palette = work->plan.set_palette[memory->colour_sets.tile_set[n]];
        // The weight has 32 bits, so a larger number of uses is held at the greatest value rather
        // than wrapping.
        tile->weight = store->uses[n] > INT32_MAX ? INT32_MAX : static_cast<int32_t>(store->uses[n]);
    }
    order_palette_colours(work->swap_tiles, store->count, &work->plan, &work->swap_work);
}

// Lets the planner pack the colour sets into the available palettes and copies the plan into
// `out`. When they do not fit, it prints the refusal, the tiles left out and what the user can
// change, and returns false without having touched `out`.
bool plan_with_search(const pack_options* options, const pack_memory* memory, palette_step_memory* work,
                      pack_palettes* out)
{
    const int32_t* shade_of = memory->colour_sets.shade_of;
    int32_t numbers[PACK_PALETTES];
    const int32_t available = available_palettes(options, memory, numbers);
    plan_request* request = &work->request;
    request->sets = memory->colour_sets.sets;
    request->set_count = memory->colour_sets.count;
    request->capacity = palette_capacity(options, memory);
    // With no palette available the planner still gets one, so that there is a plan whose lower
    // bound the refusal can state. The test after the call refuses that case whatever the plan
    // says.
    request->most_palettes = available > 0 ? available : 1;
    request->effort = options->effort;
    plan_palettes(request, &work->plan, &work->workspace);
    const palette_plan* plan = &work->plan;
    if (available == 0 || !plan->fits) {
        // The need stated is the proven lower bound; the best packing found
        // is named beside it only where it is more.
        char found[64] = "";
        if (plan->palette_count > plan->lower_bound) {
            std::snprintf(found, sizeof found, " (the best packing found has %d)",
                          static_cast<int>(plan->palette_count));
        }
        // Example with a bound of 17, a best packing of 18 and 16 available: "the pictures need at
        // least 17 palettes (the best packing found has 18), but 16 are allowed from
        // --palette-base 0".
        refused("the pictures need %s%d%s %s%s, but %d %s allowed from --palette-base %d",
                plan->palette_count > plan->lower_bound ? "at least " : "", static_cast<int>(plan->lower_bound),
                group_text(options, memory), plan->lower_bound == 1 ? "palette" : "palettes", found,
                static_cast<int>(available), available == 1 ? "is" : "are", static_cast<int>(options->palette_base));
        // With none available the plan was made for a palette that is not there, so the sets it
        // leaves out would mislead.
        if (available > 0) {
            name_left_out_sets(memory, plan);
            if (plan->colours_over > 0) {
                pack_note("dropping %d %s from those tiles would make the pack fit",
                          static_cast<int>(plan->colours_over), plan->colours_over == 1 ? "colour" : "colours");
            }
        }
        // Only what can be done is hinted: --palettes up to the palettes
        // from the base, a lower base when it is above 0.
        pack_options unlimited_options = *options;
        // Counting again without the limit tells whether --palettes is what holds the pack back,
        // and how far it can be raised.
        unlimited_options.most_palettes = 0;
        int32_t unlimited_numbers[PACK_PALETTES];
        const int32_t unlimited = available_palettes(&unlimited_options, memory, unlimited_numbers);
        const bool can_raise = available < unlimited;
        const bool can_lower = options->palette_base > 0;
        char count_text[16];
        std::snprintf(count_text, sizeof count_text, "%d", static_cast<int>(unlimited));
        char ways[160];
        // Example: base 4 with --palettes 8 in a colour mode gives "raise --palettes (up to 12) or
        // lower --palette-base".
        std::snprintf(ways, sizeof ways, "%s%s%s%s%s", can_raise ? "raise --palettes (up to " : "",
                      can_raise ? count_text : "", can_raise ? ")" : "", can_raise && can_lower ? " or " : "",
                      can_lower ? "lower --palette-base" : "");
        const char* fewer = options->mode == tile_mode_ws ? "grey levels" : "colours";
        char hint[320];
        if (can_raise || can_lower) {
            std::snprintf(hint, sizeof hint, "%s, or use fewer %s in the tiles named", ways, fewer);
        } else {
            // Here the base is 0 and no limit cuts the list, so fewer colours are the only way
            // left.
            std::snprintf(hint, sizeof hint,
                          "use fewer %s in the tiles named: every%s palette from 0 is allowed already", fewer,
                          group_text(options, memory));
        }
        if (options->mode == tile_mode_ws) {
            pack_note("the %s palettes are %s; %s", memory->zero.mono_transparent ? "transparent" : "opaque",
                      memory->zero.mono_transparent ? "4-7 and 12-15" : "0-3 and 8-11", hint);
        } else {
            pack_note("%s", hint);
        }
        return false;
    }
    // Must come before the copy below: it changes the order of the colours inside the plan, and
    // the entries written to `out` have to be in that order.
    order_for_swaps(options, memory, work);
    pack_palettes* palettes = out;
    palettes->count = plan->palette_count;
    palettes->lower_bound = plan->lower_bound;
    // With no colour zero kept, entry 0 is an ordinary shade and the plan's colours start there;
    // otherwise they start at entry 1.
    const bool opaque_mono = options->mode == tile_mode_ws && !memory->zero.mono_zero_kept;
    // Opaque palettes with a colour zero show its shade at entry 0.
    const bool zero_shade = options->mode == tile_mode_ws && memory->zero.mono_zero_kept &&
                            !memory->zero.mono_transparent;
    // A transparent colour zero has no colour to show, so its word is 0.
    const uint16_t zero_word = memory->zero.colour & PICTURE_TRANSPARENT ? 0 : memory->zero.colour;
    for (int32_t p = 0; p < plan->palette_count; ++p) {
        palettes->number[p] = numbers[p];
        // Clearing first leaves the unused entries 0, and also entry 0 of a transparent ws
        // palette, which neither branch below sets.
        std::memset(palettes->entries[p], 0, sizeof palettes->entries[p]);
        const int32_t first = opaque_mono ? 0 : 1;
        if (options->mode != tile_mode_ws) {
            palettes->entries[p][0] = zero_word;
        } else if (zero_shade) {
            // The palette holds the shade-table entry, not the LCD level itself.
            palettes->entries[p][0] =
                static_cast<uint16_t>(shade_of[lcd_level(memory->zero.colour & PICTURE_COLOR_MASK)]);
        }
        for (int32_t c = 0; c < plan->colour_count[p]; ++c) {
            palettes->entries[p][first + c] = plan->colours[p][c];
        }
    }
    // As with given palettes, this is the index into `number`, not the console's palette number.
    for (int32_t n = 0; n < memory->colours.count; ++n) {
        out->tile_palette[n] = plan->set_palette[memory->colour_sets.tile_set[n]];
    }
    return true;
}

} // namespace

// Takes one of three ways: a picture that keeps its own indices brings its one palette along,
// given or reduced palettes are only matched to the tiles, and all else goes through the planner.
// False means that the refusal has been printed.
bool choose_palettes(const pack_options* options, const pack_memory* memory, palette_step_memory* work,
                     pack_palettes* out)
{
    const int32_t* shade_of = memory->colour_sets.shade_of;
    pack_palettes* palettes = out;
    // Filled before the ways part, because assign_to_given reads the shade levels for its message.
    palettes->mono = options->mode == tile_mode_ws;
    std::memcpy(palettes->shade_levels, memory->colour_sets.shade_levels, sizeof palettes->shade_levels);
    // The tiles already hold the picture's own indices, so its palette must keep its order and
    // nothing is planned.
    if (memory->input.compatible) {
        palettes->count = 1;
        palettes->lower_bound = 1;
        palettes->number[0] = options->palette_base;
        // tilvex's words: a transparent entry by its colour.
        std::memcpy(palettes->entries[0], memory->input.first_facts.palette_words, sizeof palettes->entries[0]);
        if (options->mode == tile_mode_ws) {
            // Kept indices in ws: the group's first palette from the base,
            // each entry the shade of the picture's own entry.
            int32_t numbers[PACK_PALETTES];
            // Example: an opaque pack from base 12 finds none, since 12 to 15 are all transparent.
            if (available_palettes(options, memory, numbers) == 0) {
                const char* group = memory->zero.mono_transparent ? "transparent" : "opaque";
                return refused("no %s palette from --palette-base %d: the %s palettes are %s", group,
                               static_cast<int>(options->palette_base), group,
                               memory->zero.mono_transparent ? "4-7 and 12-15" : "0-3 and 8-11");
            }
            // Replaces the number and the colour words set above, which hold for the colour modes
            // only: the base itself may belong to the other group, and ws entries are shades.
            palettes->number[0] = numbers[0];
            std::memset(palettes->entries[0], 0, sizeof palettes->entries[0]);
            // When entry 0 is kept apart it stays at the 0 just written, and the loop begins at 1.
            for (int32_t e = memory->zero.mono_zero_kept ? 1 : 0; e < 4; ++e) {
                const uint16_t word = memory->input.first_facts.palette_words[e];
                palettes->entries[0][e] = static_cast<uint16_t>(shade_of[lcd_level(word & PICTURE_COLOR_MASK)]);
            }
        }
        // The single palette has index 0 whatever its number on the console.
        for (int32_t n = 0; n < memory->colours.count; ++n) {
            palettes->tile_palette[n] = 0;
        }
        return true;
    }
    // A reduction's palettes in the colour modes are given as a file's are.
    if (options->palette_path != nullptr || (memory->reduction.done && options->mode != tile_mode_ws)) {
        return assign_to_given(options, memory, out);
    }
    // A reduction in ws also comes this way and is planned like pictures that needed none.
    return plan_with_search(options, memory, work, out);
}
