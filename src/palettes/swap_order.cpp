/*
 * Reduces tiles to patterns that ignore mirroring, then permutes the colours inside a plan's
 * palettes so that tiles of equal pattern find their colours at equal entries. shape_of_tile
 * yields the shape a swap_tile carries. order_palette_colours checks the request, sorts tile
 * indices so that equal patterns are adjacent, and settles the palettes from 1 upwards, each
 * against those already final. The sorted order, the group starts and the candidate list live in
 * the caller's workspace and are overwritten by each accepted call.
 */
#include "palettes/swap_order.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixel (row, column) of the image mirrored left-right and/or top-bottom.
int32_t mirrored_pixel(int32_t index, bool left_right, bool top_bottom)
{
    const int32_t row = index / 8;
    const int32_t column = index % 8;
    // Index 10 is row 1, column 2: mirrored left-right it becomes 13, and mirrored both ways 53.
    return (top_bottom ? 7 - row : row) * 8 + (left_right ? 7 - column : column);
}

// Numbers colours as they first appear, so with colour zero 0 the pixels 5, 0, 9, 5 give the
// pattern 1, 0, 2, 1 and the colours 5, 9. When it returns false the shape is only partly written.
bool shape_of_image(const uint16_t* pixels, uint16_t colour_zero, bool left_right, bool top_bottom, tile_shape* shape)
{
    shape->colour_count = 0;
    for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
        const uint16_t colour = pixels[mirrored_pixel(i, left_right, top_bottom)];
        if (colour == colour_zero) {
            shape->pattern[i] = 0;
            continue;
        }
        int32_t number = 0;
        while (number < shape->colour_count && shape->colours[number] != colour) {
            ++number;
        }
        if (number == shape->colour_count) {
            // The limit is tested only when a new colour turns up, so a tile with exactly
            // PLAN_MOST_COLOURS colours still passes.
            if (shape->colour_count == PLAN_MOST_COLOURS) {
                return false;
            }
            shape->colours[shape->colour_count++] = colour;
        }
        shape->pattern[i] = static_cast<uint8_t>(number + 1);
    }
    return true;
}

int32_t entry_in(const palette_plan* plan, int32_t palette, uint16_t colour)
{
    for (int32_t e = 0; e < plan->colour_count[palette]; ++e) {
        if (plan->colours[palette][e] == colour) {
            return e;
        }
    }
    return -1;
}

// The pattern decides first and the palette second. Both group loops in order_palette_colours
// depend on this: they walk from the start of a group and stop at the first tile whose palette is
// not an earlier one.
bool tile_before(const swap_tile& a, const swap_tile& b)
{
    const int order = std::memcmp(a.shape.pattern, b.shape.pattern, SHAPE_PIXELS);
    if (order != 0) {
        return order < 0;
    }
    if (a.palette != b.palette) {
        return a.palette < b.palette;
    }
    return std::lexicographical_compare(a.shape.colours, a.shape.colours + a.shape.colour_count, b.shape.colours,
                                        b.shape.colours + b.shape.colour_count);
}

bool same_shape(const swap_tile& a, const swap_tile& b)
{
    return std::memcmp(a.shape.pattern, b.shape.pattern, SHAPE_PIXELS) == 0;
}

// Whether tile t's colours sit at the entries of tile u's in their palettes.
bool tiles_match(const palette_plan* plan, const swap_tile& t, const swap_tile& u)
{
    // The tiles passed here have equal patterns, so colour i of one plays the part of colour i of
    // the other. A tile with no colours besides colour zero matches at once.
    for (int32_t i = 0; i < t.shape.colour_count; ++i) {
        if (entry_in(plan, t.palette, t.shape.colours[i]) != entry_in(plan, u.palette, u.shape.colours[i])) {
            return false;
        }
    }
    return true;
}

// Runs before the plan is written. Because every colour is found in its palette here, later
// results of entry_in can serve as array indices without a test for -1.
bool request_is_sound(const swap_tile* tiles, int32_t tile_count, const palette_plan* plan)
{
    if (tile_count < 0 || tile_count > SWAP_MOST_TILES || (tile_count > 0 && tiles == nullptr) || !plan->fits) {
        return false;
    }
    for (int32_t t = 0; t < tile_count; ++t) {
        const swap_tile& tile = tiles[t];
        if (tile.palette < 0 || tile.palette >= plan->palette_count || tile.shape.colour_count < 0 ||
            tile.shape.colour_count > PLAN_MOST_COLOURS) {
            return false;
        }
        for (int32_t i = 0; i < tile.shape.colour_count; ++i) {
            if (entry_in(plan, tile.palette, tile.shape.colours[i]) < 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool shape_of_tile(const uint16_t* pixels, uint16_t colour_zero, tile_shape* shape)
{
    if (!shape_of_image(pixels, colour_zero, false, false, shape)) {
        return false;
    }
    for (int32_t image = 1; image < 4; ++image) {
        tile_shape other;
        // Bit 0 of image mirrors left-right and bit 1 top-bottom. The result needs no test: a
        // mirror image has the same colours as the unmirrored tile, which already passed the
        // limit.
        shape_of_image(pixels, colour_zero, (image & 1) != 0, (image & 2) != 0, &other);
        // On a tie the earlier image stays, and with it the order of its colours.
        if (std::memcmp(other.pattern, shape->pattern, SHAPE_PIXELS) < 0) {
            *shape = other;
        }
    }
    return true;
}

int32_t order_palette_colours(const swap_tile* tiles, int32_t tile_count, palette_plan* plan, swap_workspace* workspace)
{
    if (!request_is_sound(tiles, tile_count, plan)) {
        return -1;
    }
    int32_t* order = workspace->order;
    for (int32_t t = 0; t < tile_count; ++t) {
        order[t] = t;
    }
    std::sort(order, order + tile_count, [tiles](int32_t a, int32_t b) {
        // Equal tiles fall back to their index, which makes the result independent of how
        // std::sort treats equals.
        return tile_before(tiles[a], tiles[b]) || (!tile_before(tiles[b], tiles[a]) && a < b);
    });
    int32_t* group_start = workspace->group_start;
    for (int32_t i = 0; i < tile_count; ++i) {
        // Sorted shapes A, A, B give the group starts 0, 0, 2.
        group_start[i] = (i > 0 && same_shape(tiles[order[i - 1]], tiles[order[i]])) ? group_start[i - 1] : i;
    }
    // Palette 0 stays ascending; each later one is ordered against those before it.
    for (int32_t q = 1; q < plan->palette_count; ++q) {
        int32_t candidate_count = 0;
        for (int32_t i = 0; i < tile_count; ++i) {
            const swap_tile& t = tiles[order[i]];
            // A tile of one colour steers nothing: it matches a plain tile of
            // the other palette at whatever entry its colour takes.
            if (t.palette != q || t.shape.colour_count < 2) {
                continue;
            }
            // Tiles of the same shape are neighbours in order; earlier palettes come first.
            for (int32_t j = group_start[i]; j < i && tiles[order[j]].palette < q; ++j) {
                // Once the list is full, further pairs are dropped in sorted tile order, before
                // weights are compared.
                if (candidate_count == SWAP_MOST_CANDIDATES) {
                    break;
                }
                workspace->candidates[candidate_count++] = swap_candidate{t.weight, order[i], order[j], 0};
            }
        }
        // Heaviest first; of equal weight, the tiles of fewer colours, which
        // leave more room to the others.
        // A total order (the candidates' own places break ties, in the
        // order they were found), so that the sort needs no memory.
        for (int32_t c = 0; c < candidate_count; ++c) {
            workspace->candidates[c].found = c;
        }
        std::sort(workspace->candidates, workspace->candidates + candidate_count,
                  [tiles](const swap_candidate& a, const swap_candidate& b) {
                      if (a.weight != b.weight) {
                          return a.weight > b.weight;
                      }
                      if (tiles[a.tile].shape.colour_count != tiles[b.tile].shape.colour_count) {
                          return tiles[a.tile].shape.colour_count < tiles[b.tile].shape.colour_count;
                      }
                      return a.found < b.found;
                  });
        const int32_t size = plan->colour_count[q];
        int32_t entry_of[PLAN_MOST_COLOURS];  // by the palette's ascending colour position
        int32_t colour_at[PLAN_MOST_COLOURS]; // entry -> ascending position
        std::fill(entry_of, entry_of + size, -1);
        std::fill(colour_at, colour_at + size, -1);
        for (int32_t c = 0; c < candidate_count; ++c) {
            const swap_tile& t = tiles[workspace->candidates[c].tile];
            const swap_tile& u = tiles[workspace->candidates[c].other];
            bool agrees = true;
            for (int32_t n = 0; n < t.shape.colour_count && agrees; ++n) {
                // Palette q keeps its old order until the copy at the end of this pass, so
                // entry_in gives the ascending position here, while for the earlier palette it
                // gives the final entry.
                const int32_t position = entry_in(plan, q, t.shape.colours[n]);
                const int32_t entry = entry_in(plan, u.palette, u.shape.colours[n]);
                // The other palette may be longer, so the entry is tested against size before it
                // indexes colour_at. A pair is accepted if it is already in place or if both its
                // sides are free. One clash rejects the whole candidate, and nothing has been
                // written by then.
                agrees = entry < size &&
                         (entry_of[position] == entry || (entry_of[position] < 0 && colour_at[entry] < 0));
            }
            if (!agrees) {
                continue;
            }
            for (int32_t n = 0; n < t.shape.colour_count; ++n) {
                const int32_t position = entry_in(plan, q, t.shape.colours[n]);
                const int32_t entry = entry_in(plan, u.palette, u.shape.colours[n]);
                entry_of[position] = entry;
                colour_at[entry] = position;
            }
        }
        // The colours left fill the entries left, ascending.
        int32_t next_entry = 0;
        for (int32_t position = 0; position < size; ++position) {
            if (entry_of[position] >= 0) {
                continue;
            }
            // Positions and entries are taken in pairs, so as many entries as positions are free
            // and the search stays below size. With size 4 and position 1 placed at entry 3,
            // positions 0, 2 and 3 get entries 0, 1 and 2.
            while (colour_at[next_entry] >= 0) {
                ++next_entry;
            }
            entry_of[position] = next_entry;
            colour_at[next_entry] = position;
        }
        // The permutation goes through a copy, since writing in place would overwrite colours not
        // yet moved.
        uint16_t reordered[PLAN_MOST_COLOURS];
        for (int32_t position = 0; position < size; ++position) {
            reordered[entry_of[position]] = plan->colours[q][position];
        }
        std::copy(reordered, reordered + size, plan->colours[q]);
    }
    // The weight of the tiles that match one of an earlier palette.
    int32_t matched = 0;
    // Counted afresh once the palettes are final, because tiles can also match without an accepted
    // candidate, such as those of one colour. The break keeps a tile that matches several others
    // from being counted twice.
    for (int32_t i = 0; i < tile_count; ++i) {
        const swap_tile& t = tiles[order[i]];
        for (int32_t j = group_start[i]; j < i && tiles[order[j]].palette < t.palette; ++j) {
            const swap_tile& u = tiles[order[j]];
            if (tiles_match(plan, t, u)) {
                matched += t.weight;
                break;
            }
        }
    }
    return matched;
}
