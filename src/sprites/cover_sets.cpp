// The candidate placements: a window whose opaque pixels another window also
// shows, with more, never helps a fewest-sprites cover, so only the maximal
// sets are kept, one per distinct set.
#include "sprites/cover_sets.h"

#include <algorithm>

namespace {

int32_t grid_index(int32_t x, int32_t y)
{
    return (y + COVER_PAD) * (COVER_GRID + 1) + (x + COVER_PAD);
}

// The 8 bits of a padded row from frame column x on.
uint32_t window_row_bits(const cover_sets* sets, int32_t x, int32_t y)
{
    const uint64_t* row = sets->row_bits[y + COVER_PAD];
    const int32_t bit = x + COVER_PAD;
    const int32_t word = bit / 64;
    const int32_t shift = bit % 64;
    uint64_t bits = row[word] >> shift;
    if (shift > 64 - SPRITE_SIDE) {
        bits |= row[word + 1] << (64 - shift);
    }
    return static_cast<uint32_t>(bits & 0xFFu);
}

int32_t find_root(int32_t* parent, int32_t pixel)
{
    while (parent[pixel] != pixel) {
        parent[pixel] = parent[parent[pixel]];
        pixel = parent[pixel];
    }
    return pixel;
}

} // namespace

int32_t opaque_in_box(const cover_sets* sets, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // No opaque pixel lies outside the frame: the box is cut to it.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, sets->width - 1);
    y1 = std::min(y1, sets->height - 1);
    if (x0 > x1 || y0 > y1) {
        return 0;
    }
    // summed[grid_index(x, y)] counts the pixels above and left of (x, y).
    return sets->summed[grid_index(x1 + 1, y1 + 1)] - sets->summed[grid_index(x0, y1 + 1)] -
           sets->summed[grid_index(x1 + 1, y0)] + sets->summed[grid_index(x0, y0)];
}

bool find_opaque_pixels(const sprite_frame* frame, cover_sets* sets)
{
    sets->width = frame->width;
    sets->height = frame->height;
    sets->pixel_count = 0;
    sets->set_count = 0;
    sets->component_count = 0;
    // Only the rows a window of this frame reads: 8 above and below it.
    for (int32_t y = COVER_PAD - SPRITE_SIDE; y < COVER_PAD + frame->height + SPRITE_SIDE; ++y) {
        for (uint64_t& word : sets->row_bits[y]) {
            word = 0;
        }
    }
    for (int32_t y = 0; y < frame->height; ++y) {
        for (int32_t x = 0; x < frame->width; ++x) {
            int16_t& at = sets->pixel_at[y * FRAME_MOST_SIDE + x];
            at = -1;
            if (frame_pixel(frame, x, y) == frame->transparent) {
                continue;
            }
            if (sets->pixel_count == FRAME_MOST_OPAQUE) {
                sets->pixel_count = FRAME_MOST_OPAQUE + 1;
                return false;
            }
            at = static_cast<int16_t>(sets->pixel_count);
            sets->pixels[sets->pixel_count++] = cover_pixel{static_cast<int16_t>(x), static_cast<int16_t>(y), 0};
            const int32_t bit = x + COVER_PAD;
            sets->row_bits[y + COVER_PAD][bit / 64] |= uint64_t{1} << (bit % 64);
        }
    }
    // Summed areas over the padded grid, only as far as a box cut to the
    // frame reaches (one past its last row and column).
    // Grid place (gx, gy) counts the frame pixels above and left of frame
    // pixel (gx - 1 - COVER_PAD, gy - 1 - COVER_PAD), which lies left of
    // or above the frame or inside it, never past it.
    for (int32_t gy = 0; gy <= COVER_PAD + frame->height; ++gy) {
        const int32_t y = gy - 1 - COVER_PAD;
        const int16_t* at = y >= 0 ? sets->pixel_at + y * FRAME_MOST_SIDE : nullptr;
        int32_t* line = sets->summed + gy * (COVER_GRID + 1);
        const int32_t* above = gy > 0 ? line - (COVER_GRID + 1) : nullptr;
        int32_t row_sum = 0;
        for (int32_t gx = 0; gx <= COVER_PAD + frame->width; ++gx) {
            const int32_t x = gx - 1 - COVER_PAD;
            if (at != nullptr && x >= 0 && at[x] >= 0) {
                ++row_sum;
            }
            line[gx] = (above != nullptr ? above[gx] : 0) + row_sum;
        }
    }
    return true;
}

void find_cover_sets(cover_sets* sets)
{
    sets->set_count = 0;
    if (sets->pixel_count == 0) {
        sets->member_start[0] = 0;
        return;
    }
    int32_t left = FRAME_MOST_SIDE, top = FRAME_MOST_SIDE, right = -1, bottom = -1;
    for (int32_t p = 0; p < sets->pixel_count; ++p) {
        left = std::min<int32_t>(left, sets->pixels[p].x);
        right = std::max<int32_t>(right, sets->pixels[p].x);
        top = std::min<int32_t>(top, sets->pixels[p].y);
        bottom = std::max<int32_t>(bottom, sets->pixels[p].y);
    }
    for (int32_t wy = top - WINDOW_REACH; wy <= bottom; ++wy) {
        for (int32_t wx = left - WINDOW_REACH; wx <= right; ++wx) {
            // One window per set: the one whose bottom right is its box's,
            // so its bottom row and right column both hold opaque pixels.
            // The bottom row is looked at first: most windows end there.
            uint32_t rows[SPRITE_SIDE];
            rows[SPRITE_SIDE - 1] = window_row_bits(sets, wx, wy + SPRITE_SIDE - 1);
            if (rows[SPRITE_SIDE - 1] == 0) {
                continue;
            }
            uint32_t columns = rows[SPRITE_SIDE - 1];
            int32_t y0 = SPRITE_SIDE - 1;
            for (int32_t row = SPRITE_SIDE - 2; row >= 0; --row) {
                rows[row] = window_row_bits(sets, wx, wy + row);
                if (rows[row] != 0) {
                    y0 = row;
                    columns |= rows[row];
                }
            }
            if ((columns & 0x80u) == 0) {
                continue;
            }
            const int32_t y1 = SPRITE_SIDE - 1;
            const int32_t x0 = __builtin_ctz(columns);
            const int32_t x1 = SPRITE_SIDE - 1;
            const int32_t bx0 = wx + x0, bx1 = wx + x1, by0 = wy + y0, by1 = wy + y1;
            // Maximal when no opaque pixel that could share a sprite with the
            // whole box lies outside it.
            const int32_t inside = opaque_in_box(sets, bx0, by0, bx1, by1);
            const int32_t reach =
                opaque_in_box(sets, bx1 - WINDOW_REACH, by1 - WINDOW_REACH, bx0 + WINDOW_REACH, by0 + WINDOW_REACH);
            if (reach != inside) {
                continue;
            }
            sets->sets[sets->set_count++] = cover_set{static_cast<int16_t>(bx0),    static_cast<int16_t>(by0),
                                                      static_cast<int16_t>(bx1),    static_cast<int16_t>(by1),
                                                      static_cast<int16_t>(inside), 0};
        }
    }
    // Each pixel's sets, and the components through them.
    for (int32_t p = 0; p <= sets->pixel_count; ++p) {
        sets->member_start[p] = 0;
    }
    for (int32_t p = 0; p < sets->pixel_count; ++p) {
        sets->component_parent[p] = p;
    }
    for (int32_t s = 0; s < sets->set_count; ++s) {
        const cover_set& set = sets->sets[s];
        // The root of the set's first pixel stays the root as the others
        // join it: found once a set.
        int32_t first_root = -1;
        for (int32_t y = set.y0; y <= set.y1; ++y) {
            for (int32_t x = set.x0; x <= set.x1; ++x) {
                const int32_t p = sets->pixel_at[y * FRAME_MOST_SIDE + x];
                if (p < 0) {
                    continue;
                }
                ++sets->member_start[p + 1];
                if (first_root < 0) {
                    first_root = find_root(sets->component_parent, p);
                } else {
                    sets->component_parent[find_root(sets->component_parent, p)] = first_root;
                }
            }
        }
    }
    for (int32_t p = 0; p < sets->pixel_count; ++p) {
        sets->member_start[p + 1] += sets->member_start[p];
    }
    for (int32_t s = 0; s < sets->set_count; ++s) {
        const cover_set& set = sets->sets[s];
        for (int32_t y = set.y0; y <= set.y1; ++y) {
            for (int32_t x = set.x0; x <= set.x1; ++x) {
                const int32_t p = sets->pixel_at[y * FRAME_MOST_SIDE + x];
                if (p >= 0) {
                    // member_start[p] moves up as the pixel's places fill.
                    sets->members[sets->member_start[p]++] = s;
                }
            }
        }
    }
    for (int32_t p = sets->pixel_count; p > 0; --p) {
        sets->member_start[p] = sets->member_start[p - 1];
    }
    sets->member_start[0] = 0;
    // Components numbered in the order of their first pixel.
    for (int32_t p = 0; p < sets->pixel_count; ++p) {
        sets->component_of_root[p] = -1;
    }
    for (int32_t p = 0; p < sets->pixel_count; ++p) {
        const int32_t root = find_root(sets->component_parent, p);
        if (sets->component_of_root[root] < 0) {
            sets->component_of_root[root] = sets->component_count++;
        }
        sets->pixels[p].component = sets->component_of_root[root];
    }
    for (int32_t s = 0; s < sets->set_count; ++s) {
        const cover_set& set = sets->sets[s];
        for (int32_t y = set.y0; y <= set.y1; ++y) {
            for (int32_t x = set.x0; x <= set.x1; ++x) {
                const int32_t p = sets->pixel_at[y * FRAME_MOST_SIDE + x];
                if (p >= 0) {
                    sets->sets[s].component = static_cast<int16_t>(sets->pixels[p].component);
                    y = set.y1 + 1;
                    break;
                }
            }
        }
    }
}
