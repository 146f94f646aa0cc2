/*
 * Reduces the colour sets of a plan request to a compact canonical form, and holds the sorted-list
 * helpers for such sets. The reduction checks the request, sorts each set, renumbers the colours
 * in use from 0, orders the sets by size and contents, and drops those that lie within another.
 * The request's own rows keep the original values, while the reduced rows hold the dense numbers.
 * The comparing helpers walk both lists once and so rely on ascending input, which sort_unique
 * produces.
 */
#include "palettes/colour_sets.h"

#include <algorithm>

bool list_contains(const uint16_t* outer, int32_t outer_size, const uint16_t* inner, int32_t inner_size)
{
    if (inner_size > outer_size) {
        return false;
    }
    int32_t o = 0;
    for (int32_t i = 0; i < inner_size; ++i) {
        while (o < outer_size && outer[o] < inner[i]) {
            ++o;
        }
        // The walk has passed everything smaller, so a different value here means inner[i] is
        // absent. With outer 1, 3, 5 and inner 3, 4, the 3 matches, then 5 is met in place of 4.
        if (o == outer_size || outer[o] != inner[i]) {
            return false;
        }
        ++o;
    }
    return true;
}

// One walk along both lists: for a = 2, 5 and b = 2, 3, 7, the 2 is found, 3 stops at 5 and 7 runs
// off the end, so the result is 2.
int32_t list_missing(const uint16_t* a, int32_t a_size, const uint16_t* b, int32_t b_size)
{
    int32_t missing = 0;
    int32_t i = 0;
    for (int32_t j = 0; j < b_size; ++j) {
        while (i < a_size && a[i] < b[j]) {
            ++i;
        }
        if (i == a_size || a[i] != b[j]) {
            ++missing;
        }
    }
    return missing;
}

int32_t sort_unique(uint16_t* values, int32_t size)
{
    // std::unique drops only neighbouring repeats, so the sort must come first: 5, 2, 5 becomes 2,
    // 5 with size 2. What lies past the new size is leftover.
    std::sort(values, values + size);
    return static_cast<int32_t>(std::unique(values, values + size) - values);
}

namespace {

bool request_is_sound(const plan_request* request)
{
    if (request->set_count < 0 || request->set_count > PLAN_MOST_SETS) {
        return false;
    }
    if (request->set_count > 0 && request->sets == nullptr) {
        return false;
    }
    if (request->capacity < 1 || request->capacity > PLAN_MOST_COLOURS) {
        return false;
    }
    if (request->most_palettes < 1 || request->most_palettes > PLAN_MOST_PALETTES) {
        return false;
    }
    for (int32_t s = 0; s < request->set_count; ++s) {
        const colour_set& set = request->sets[s];
        if (set.count < 0 || set.count > PLAN_MOST_COLOURS) {
            return false;
        }
        for (int32_t c = 0; c < set.count; ++c) {
            // Values index dense_of, so one out of range would write outside it.
            if (set.colours[c] >= PLAN_MOST_VALUES) {
                return false;
            }
        }
    }
    return true;
}

// Larger sets first, then by their colours entry by entry.
bool set_before(const reduced_sets* sets, int32_t a, int32_t b)
{
    // With larger sets first, a set can only be contained in one that comes before it or equals
    // it, so the reduction needs to look back only.
    if (sets->size[a] != sets->size[b]) {
        return sets->size[a] > sets->size[b];
    }
    return std::lexicographical_compare(sets->colours[a], sets->colours[a] + sets->size[a], sets->colours[b],
                                        sets->colours[b] + sets->size[b]);
}

} // namespace

bool reduce_colour_sets(const plan_request* request, reduced_sets* sets)
{
    sets->capacity = request->capacity;
    sets->value_count = 0;
    sets->count = 0;
    sets->request_count = 0;
    if (!request_is_sound(request)) {
        return false;
    }
    sets->request_count = request->set_count;
    // -1 stands for a value not in use. The next loop marks used values with 0, and the pass over
    // all values then replaces each mark with its number.
    std::fill(sets->dense_of, sets->dense_of + PLAN_MOST_VALUES, static_cast<int16_t>(-1));
    for (int32_t s = 0; s < request->set_count; ++s) {
        uint16_t* colours = sets->request_colours[s];
        std::copy(request->sets[s].colours, request->sets[s].colours + request->sets[s].count, colours);
        int32_t size = sort_unique(colours, request->sets[s].count);
        if (size > request->capacity) {
            // A set that can't fit one palette even without repeats is marked -1, and its colours
            // get no numbers on its account.
            sets->request_size[s] = -1;
            continue;
        }
        sets->request_size[s] = size;
        for (int32_t c = 0; c < size; ++c) {
            sets->dense_of[colours[c]] = 0;
        }
    }
    // Going up by value keeps the order: values 900, 3 and 7 become 2, 0 and 1. A sorted set is
    // therefore still ascending after renumbering, as list_contains needs.
    for (int32_t value = 0; value < PLAN_MOST_VALUES; ++value) {
        if (sets->dense_of[value] == 0) {
            sets->dense_of[value] = static_cast<int16_t>(sets->value_count);
            sets->value_of[sets->value_count++] = static_cast<uint16_t>(value);
        }
    }

    // Dense copies of the non-empty sets, in canonical order.
    int32_t count = 0;
    for (int32_t s = 0; s < request->set_count; ++s) {
        // Skips empty sets (0) and oversized ones (-1). Their sizes remain in request_size.
        if (sets->request_size[s] <= 0) {
            continue;
        }
        for (int32_t c = 0; c < sets->request_size[s]; ++c) {
            sets->colours[count][c] = static_cast<uint16_t>(sets->dense_of[sets->request_colours[s][c]]);
        }
        sets->size[count] = sets->request_size[s];
        ++count;
    }
    // Sort through an index, then move rows into place.
    static_assert(PLAN_MOST_SETS <= 32767, "set numbers fit int16_t");
    int16_t* order = sets->order;
    for (int32_t s = 0; s < count; ++s) {
        order[s] = static_cast<int16_t>(s);
    }
    std::sort(order, order + count, [sets](int16_t a, int16_t b) { return set_before(sets, a, b); });

    // Keep a set only when no kept set (all as large or larger) contains it.
    // The kept rows are written over the unsorted ones, so the sorted rows
    // are copied aside first.
    auto& sorted_colours = sets->sorted_colours;
    int32_t* sorted_size = sets->sorted_size;
    for (int32_t i = 0; i < count; ++i) {
        std::copy(sets->colours[order[i]], sets->colours[order[i]] + PLAN_MOST_COLOURS, sorted_colours[i]);
        sorted_size[i] = sets->size[order[i]];
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool contained = false;
        for (int32_t k = 0; k < kept && !contained; ++k) {
            // An equal set counts as contained, so repeats go too: of {0,1,2}, {0,1}, {0,3} and
            // {0,3}, the first and one {0,3} stay.
            contained = list_contains(sets->colours[k], sets->size[k], sorted_colours[i], sorted_size[i]);
        }
        if (!contained) {
            std::copy(sorted_colours[i], sorted_colours[i] + PLAN_MOST_COLOURS, sets->colours[kept]);
            sets->size[kept] = sorted_size[i];
            ++kept;
        }
    }
    sets->count = kept;
    return true;
}
