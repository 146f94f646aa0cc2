#include "palettes/plan_order.h"

#include "palettes/colour_sets.h"

#include <algorithm>

namespace {

void merge_into(uint16_t* palette, int32_t* palette_size, const uint16_t* colours, int32_t size)
{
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

int32_t order_packing(const reduced_sets* sets, const set_packing* packing, final_palettes* work,
                      final_palettes* ordered, int16_t* request_palette)
{
    work->count = packing->palette_count;
    std::fill(work->size, work->size + work->count, 0);
    for (int32_t s = 0; s < sets->count; ++s) {
        uint16_t values[PLAN_MOST_COLOURS];
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            values[c] = sets->value_of[sets->colours[s][c]];
        }
        const int32_t p = packing->set_palette[s];
        if (p < 0) {
            continue;
        }
        merge_into(work->colours[p], &work->size[p], values, sets->size[s]);
    }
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
        std::fill(work->size, work->size + work->count, 0);
        for (int32_t s = 0; s < sets->request_count; ++s) {
            if (request_palette[s] >= 0) {
                merge_into(work->colours[request_palette[s]], &work->size[request_palette[s]],
                           sets->request_colours[s], sets->request_size[s]);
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
