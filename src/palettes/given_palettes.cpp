/*
 * Matches sets to palettes that are fixed in advance and are not changed. assign_given_palettes
 * checks the request's ranges, then gives each set the first palette that has all its colours,
 * using missing_colours and, below it, given_entry_of. A set that no palette can take is counted
 * as refused and reported with its nearest palette and the colours lacking there.
 */
#include "palettes/given_palettes.h"

// Entries before first_entry are passed over even if they match, so a colour found only there
// counts as missing. Of duplicate entries the lowest is returned.
int32_t given_entry_of(const given_palette* palette, uint16_t colour)
{
    for (int32_t e = palette->first_entry; e < palette->entry_count; ++e) {
        if (palette->entries[e] == colour) {
            return e;
        }
    }
    return -1;
}

namespace {

// These limits keep later writes inside arrays sized by PLAN_MOST_COLOURS, such as missing. A null
// sets pointer is accepted only with a count of zero.
bool given_request_is_sound(const given_request* request)
{
    if (request->palette_count < 1 || request->palette_count > PLAN_MOST_PALETTES || request->palettes == nullptr) {
        return false;
    }
    if (request->set_count < 0 || request->set_count > PLAN_MOST_SETS ||
        (request->set_count > 0 && request->sets == nullptr)) {
        return false;
    }
    for (int32_t p = 0; p < request->palette_count; ++p) {
        const given_palette& palette = request->palettes[p];
        if (palette.entry_count < 0 || palette.entry_count > PLAN_MOST_COLOURS || palette.first_entry < 0 ||
            palette.first_entry > palette.entry_count) {
            return false;
        }
    }
    for (int32_t s = 0; s < request->set_count; ++s) {
        if (request->sets[s].count < 0 || request->sets[s].count > PLAN_MOST_COLOURS) {
            return false;
        }
    }
    return true;
}

// The set's colours that the palette lacks, ascending (the set's own order
// is ascending; repeats in it are counted once).
int32_t missing_colours(const given_palette* palette, const colour_set* set, uint16_t* missing)
{
    int32_t count = 0;
    for (int32_t c = 0; c < set->count; ++c) {
        const uint16_t colour = set->colours[c];
        bool repeat = false;
        for (int32_t m = 0; m < count && !repeat; ++m) {
            repeat = missing[m] == colour;
        }
        // For a set {3, 7, 7, 9} and a palette with 3, missing becomes {7, 9} and the count is 2.
        if (!repeat && given_entry_of(palette, colour) < 0) {
            missing[count++] = colour;
        }
    }
    // Insertion sort: at most 16 colours.
    for (int32_t i = 1; i < count; ++i) {
        const uint16_t value = missing[i];
        int32_t j = i;
        for (; j > 0 && missing[j - 1] > value; --j) {
            missing[j] = missing[j - 1];
        }
        missing[j] = value;
    }
    return count;
}

} // namespace

bool assign_given_palettes(const given_request* request, given_assignment* assignment)
{
    // Cleared before the check, so a rejected request also reads as zero refused.
    assignment->refused_count = 0;
    if (!given_request_is_sound(request)) {
        return false;
    }
    for (int32_t s = 0; s < request->set_count; ++s) {
        const colour_set* set = &request->sets[s];
        assignment->set_palette[s] = -1;
        assignment->nearest_palette[s] = -1;
        assignment->missing_count[s] = 0;
        int32_t fewest = PLAN_MOST_COLOURS + 1;
        for (int32_t p = 0; p < request->palette_count; ++p) {
            uint16_t missing[PLAN_MOST_COLOURS];
            const int32_t count = missing_colours(&request->palettes[p], set, missing);
            // An empty set lacks nothing and lands in palette 0.
            if (count == 0) {
                assignment->set_palette[s] = static_cast<int16_t>(p);
                break;
            }
            // Only a strictly smaller count replaces the record, so among equally near palettes
            // the lowest stays.
            if (count < fewest) {
                fewest = count;
                assignment->nearest_palette[s] = static_cast<int16_t>(p);
                assignment->missing_count[s] = count;
                for (int32_t m = 0; m < count; ++m) {
                    assignment->missing[s][m] = missing[m];
                }
            }
        }
        // Earlier palettes may have recorded a near miss before the match, so the nearest palette
        // and count are overwritten. The missing list is not cleared; missing_count says how much
        // of it counts.
        if (assignment->set_palette[s] >= 0) {
            assignment->nearest_palette[s] = assignment->set_palette[s];
            assignment->missing_count[s] = 0;
        } else {
            ++assignment->refused_count;
        }
    }
    // True means the request was valid, even if sets were refused; refused_count tells whether all
    // were placed.
    return true;
}
