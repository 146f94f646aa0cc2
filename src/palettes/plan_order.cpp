/*
 * Turns a packing into sorted palettes of colour values and gives each request set a palette
 * number. Two buffers take turns: palettes are built or shrunk in work, then sorted into ordered,
 * and the numbers handed out refer to ordered. order_packing fills work from a packing and
 * place_left_out extends a result already settled; both finish through settle_palettes. Every
 * colour list stays ascending, which the unions and comparisons rely on.
 */
#include "palettes/plan_order.h"

#include "palettes/colour_sets.h"

#include <algorithm>

namespace {

// Both lists must be ascending without repeats; the result is too, so calls can be chained on one
// palette.
void merge_into(uint16_t* palette, int32_t* palette_size, const uint16_t* colours, int32_t size)
{
    // std::set_union may not write over its inputs, so the union is built here and copied back.
    uint16_t merged[2 * PLAN_MOST_COLOURS];
    int32_t merged_size = static_cast<int32_t>(
        std::set_union(palette, palette + *palette_size, colours, colours + size, merged) - merged);
    // A union of sets of one palette never exceeds PLAN_MOST_COLOURS.
    merged_size = std::min(merged_size, PLAN_MOST_COLOURS);
    std::copy(merged, merged + merged_size, palette);
    *palette_size = merged_size;
}

// Sorts the palettes of work into ordered, dropping the empty ones.
void sort_palettes(const final_palettes* work, final_palettes* ordered)
{
    int32_t index[PLAN_SEARCH_PALETTES];
    int32_t count = 0;
    for (int32_t p = 0; p < work->count; ++p) {
        if (work->size[p] > 0) {
            index[count++] = p;
        }
    }
    // A list that is a prefix of another sorts first: {1, 2} comes before {1, 2, 5}.
    std::sort(index, index + count, [work](int32_t a, int32_t b) {
        return std::lexicographical_compare(work->colours[a], work->colours[a] + work->size[a], work->colours[b],
                                            work->colours[b] + work->size[b]);
    });
    ordered->count = count;
    for (int32_t p = 0; p < count; ++p) {
        std::copy(work->colours[index[p]], work->colours[index[p]] + work->size[index[p]], ordered->colours[p]);
        ordered->size[p] = work->size[index[p]];
    }
}

int32_t total_size(const final_palettes* palettes)
{
    int32_t total = 0;
    for (int32_t p = 0; p < palettes->count; ++p) {
        total += palettes->size[p];
    }
    return total;
}

} // namespace

int32_t lowest_holding_palette(const final_palettes* palettes, const uint16_t* colours, int32_t size)
{
    for (int32_t p = 0; p < palettes->count; ++p) {
        if (list_contains(palettes->colours[p], palettes->size[p], colours, size)) {
            return p;
        }
    }
    return -1;
}

// Shrinking only removes colours, so the total never rises and an unchanged total means nothing
// moved. With sets {1,2}, {2,3}, {3,4} in palettes {1,2,3} and {2,3,4}, the set {2,3} takes
// palette 0, palette 1 shrinks to {3,4}, and the total goes 6, 5, 5 and stops.
int32_t settle_palettes(const reduced_sets* sets, final_palettes* work, final_palettes* ordered,
                        int16_t* request_palette)
{
    // One more than the real total, so the first pass cannot pass for a settled one.
    int32_t previous_total = total_size(work) + 1;
    while (true) {
        sort_palettes(work, ordered);
        for (int32_t s = 0; s < sets->request_count; ++s) {
            const int32_t size = sets->request_size[s];
            request_palette[s] =
                size < 0 ? -1 : static_cast<int16_t>(lowest_holding_palette(ordered, sets->request_colours[s], size));
        }
        const int32_t total = total_size(ordered);
        if (total == previous_total) {
            break;
        }
        previous_total = total;
        // Shrink each palette to the colours of the sets that chose it.
        work->count = ordered->count;
        // From here work uses ordered's numbering. A palette no set chose stays at size 0 and is
        // dropped by the next sort.
        std::fill(work->size, work->size + work->count, 0);
        for (int32_t s = 0; s < sets->request_count; ++s) {
            if (request_palette[s] >= 0) {
                merge_into(work->colours[request_palette[s]], &work->size[request_palette[s]], sets->request_colours[s],
                           sets->request_size[s]);
            }
        }
    }
    // Sets with no colours take palette 0, which exists whenever there is a set.
    if (ordered->count == 0 && sets->request_count > 0) {
        ordered->count = 1;
        ordered->size[0] = 0;
    }
    for (int32_t s = 0; s < sets->request_count; ++s) {
        if (sets->request_size[s] == 0) {
            request_palette[s] = 0;
        }
    }
    return ordered->count;
}

int32_t order_packing(const reduced_sets* sets, const set_packing* packing, final_palettes* work,
                      final_palettes* ordered, int16_t* request_palette)
{
    work->count = packing->palette_count;
    std::fill(work->size, work->size + work->count, 0);
    for (int32_t s = 0; s < sets->count; ++s) {
        uint16_t values[PLAN_MOST_COLOURS];
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            // value_of ascends with the dense colour, so values comes out sorted as merge_into
            // needs.
            values[c] = sets->value_of[sets->colours[s][c]];
        }
        const int32_t p = packing->set_palette[s];
        if (p < 0) {
            continue;
        }
        merge_into(work->colours[p], &work->size[p], values, sets->size[s]);
    }
    // Request sets are matched by content, so one dropped from the reduction as a duplicate or
    // subset still finds the palette of the set containing it.
    return settle_palettes(sets, work, ordered, request_palette);
}

int32_t place_left_out(const reduced_sets* sets, int32_t most_palettes, final_palettes* work, final_palettes* ordered,
                       int16_t* request_palette, int16_t* order)
{
    // Largest sets first, then by their colours: an order of the contents alone.
    int32_t left_out = 0;
    for (int32_t s = 0; s < sets->request_count; ++s) {
        if (sets->request_size[s] > 0 && request_palette[s] < 0) {
            order[left_out++] = static_cast<int16_t>(s);
        }
    }
    // The index decides only between identical sets, which keeps the order strict and the result
    // repeatable.
    std::sort(order, order + left_out, [sets](int16_t a, int16_t b) {
        const int32_t size_a = sets->request_size[a];
        const int32_t size_b = sets->request_size[b];
        if (size_a != size_b) {
            return size_a > size_b;
        }
        const uint16_t* colours_a = sets->request_colours[a];
        const uint16_t* colours_b = sets->request_colours[b];
        if (!std::equal(colours_a, colours_a + size_a, colours_b)) {
            return std::lexicographical_compare(colours_a, colours_a + size_a, colours_b, colours_b + size_b);
        }
        return a < b;
    });
    // Settling can shrink or drop palettes and so make room, hence another round after any
    // placement. A placed set stays held through settling, so each repeat has fewer sets left and
    // the loop ends.
    bool placed_any = true;
    while (placed_any) {
        placed_any = false;
        work->count = ordered->count;
        for (int32_t p = 0; p < ordered->count; ++p) {
            std::copy(ordered->colours[p], ordered->colours[p] + ordered->size[p], work->colours[p]);
            work->size[p] = ordered->size[p];
        }
        for (int32_t i = 0; i < left_out; ++i) {
            const int32_t s = order[i];
            if (request_palette[s] >= 0) {
                continue;
            }
            const uint16_t* colours = sets->request_colours[s];
            const int32_t size = sets->request_size[s];
            int32_t chosen = -1;
            int32_t chosen_gain = PLAN_MOST_COLOURS + 1;
            for (int32_t p = 0; p < work->count; ++p) {
                const int32_t gain = list_missing(work->colours[p], work->size[p], colours, size);
                // With capacity 15, a palette of 13 takes a set missing 2 colours but not one
                // missing 3. The strict comparison keeps the lowest palette on a tie.
                if (work->size[p] + gain <= sets->capacity && gain < chosen_gain) {
                    chosen = p;
                    chosen_gain = gain;
                }
            }
            // A new palette always has room, since sets larger than capacity have size -1 and
            // never enter order.
            if (chosen < 0 && work->count < std::min(most_palettes, PLAN_SEARCH_PALETTES)) {
                chosen = work->count++;
                work->size[chosen] = 0;
            }
            if (chosen >= 0) {
                merge_into(work->colours[chosen], &work->size[chosen], colours, size);
                // This number is work's and only provisional; settle_palettes replaces it with the
                // ordered one.
                request_palette[s] = static_cast<int16_t>(chosen);
                placed_any = true;
            }
        }
        if (placed_any) {
            settle_palettes(sets, work, ordered, request_palette);
        }
    }
    int32_t still_out = 0;
    for (int32_t i = 0; i < left_out; ++i) {
        still_out += request_palette[order[i]] < 0;
    }
    return still_out;
}
