#include "palettes/cover_designs.h"

#include <algorithm>

namespace {

constexpr int32_t DESIGN_MOST_POINTS = 10;
constexpr int32_t DESIGN_MOST_BLOCKS = 12;
static_assert(DESIGN_MOST_COLOURS == 64, "the colour masks are 64-bit words");

// A small design: blocks as masks over its points, every t of its points
// (repeats allowed) in a common block. Blowing point p up into up to
// most[p] colours (0: as the blocks' room allows) keeps every t colours in
// one palette.
struct design {
    int32_t t;
    int32_t point_count;
    int32_t block_count;
    uint16_t blocks[DESIGN_MOST_BLOCKS];
    int8_t most[DESIGN_MOST_POINTS];
};

// The designs, fewest blocks first for each t.
int32_t make_designs(design* designs)
{
    int32_t count = 0;
    // Pairs: one block; a triangle; a star of pairs beside the triple of its
    // leaves (points 01, 02, 03 and 123 of four blocks).
    designs[count++] = {2, 1, 1, {0x1}, {}};
    designs[count++] = {2, 3, 3, {0x3, 0x5, 0x6}, {}};
    designs[count++] = {2, 4, 4, {0x7, 0x9, 0xA, 0xC}, {}};
    // The ten blocks of a 2-(6,3,2) design ({5, i, i+1} and {i, i+1, i+3}
    // over Z5) as points, any two of which meet; its six points as blocks.
    {
        design d{2, 10, 6, {}, {}};
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t first[3] = {5, i, (i + 1) % 5};
            const int32_t second[3] = {i, (i + 1) % 5, (i + 3) % 5};
            for (int32_t e = 0; e < 3; ++e) {
                d.blocks[first[e]] |= static_cast<uint16_t>(1u << i);
                d.blocks[second[e]] |= static_cast<uint16_t>(1u << (5 + i));
            }
        }
        designs[count++] = d;
    }
    // The Fano plane: lines {i, i+1, i+3} mod 7.
    {
        design d{2, 7, 7, {}, {}};
        for (int32_t i = 0; i < 7; ++i) {
            d.blocks[i] = static_cast<uint16_t>((1u << i) | (1u << ((i + 1) % 7)) | (1u << ((i + 3) % 7)));
        }
        designs[count++] = d;
    }
    // The affine plane of order 3: points (x, y) of Z3 x Z3, the 12 lines
    // y = c, x = c, y = x + c, y = 2x + c.
    {
        design d{2, 9, 12, {}, {}};
        for (int32_t x = 0; x < 3; ++x) {
            for (int32_t y = 0; y < 3; ++y) {
                const uint16_t bit = static_cast<uint16_t>(1u << (x * 3 + y));
                d.blocks[y] |= bit;
                d.blocks[3 + x] |= bit;
                d.blocks[6 + (y - x + 3) % 3] |= bit;
                d.blocks[9 + (y - 2 * x + 6) % 3] |= bit;
            }
        }
        designs[count++] = d;
    }
    // Triples: one block; four blocks each missing one of four points; five
    // blocks missing (as complements) three pairwise-overlapping sets and two
    // more: points of types {2,3,4}, {1,3,4}, {0,3,4} (3 colours each) and
    // {0,1,2,4}, {0,1,2,3} (6 each).
    designs[count++] = {3, 1, 1, {0x1}, {}};
    designs[count++] = {3, 4, 4, {0xE, 0xD, 0xB, 0x7}, {}};
    {
        const uint16_t types[5] = {0x1C, 0x1A, 0x19, 0x17, 0x0F};
        design d{3, 5, 5, {}, {3, 3, 3, 6, 6}};
        for (int32_t p = 0; p < 5; ++p) {
            for (int32_t b = 0; b < 5; ++b) {
                if ((types[p] >> b) & 1u) {
                    d.blocks[b] |= static_cast<uint16_t>(1u << p);
                }
            }
        }
        designs[count++] = d;
    }
    return count;
}

// How many colours each point of the design stands for: dealt out in turn
// (a point takes one more while every block holding it has room and its
// limit allows); returns the colours dealt, at most `wanted`.
int32_t blow_up(const design* d, int32_t capacity, int32_t wanted, int32_t* taken)
{
    int32_t room[DESIGN_MOST_BLOCKS];
    std::fill(room, room + d->block_count, capacity);
    std::fill(taken, taken + d->point_count, 0);
    int32_t dealt = 0;
    for (bool progress = true; progress && dealt < wanted;) {
        progress = false;
        for (int32_t p = 0; p < d->point_count && dealt < wanted; ++p) {
            if (d->most[p] > 0 && taken[p] >= d->most[p]) {
                continue;
            }
            bool fits = true;
            for (int32_t b = 0; b < d->block_count && fits; ++b) {
                fits = !((d->blocks[b] >> p) & 1u) || room[b] > 0;
            }
            if (!fits) {
                continue;
            }
            for (int32_t b = 0; b < d->block_count; ++b) {
                room[b] -= (d->blocks[b] >> p) & 1u;
            }
            ++taken[p];
            ++dealt;
            progress = true;
        }
    }
    return dealt;
}

// The largest t (3, 2, or 0 for none) such that every t colours of the
// sets lie together in one of them: the colours that share a set with each
// colour (and with each pair) are all the others.
int32_t covered_subsets(const reduced_sets* sets, step_budget* budget, uint64_t (*masks)[DESIGN_MOST_COLOURS])
{
    const int32_t v = sets->value_count;
    const uint64_t all = v == 64 ? ~uint64_t{0} : (uint64_t{1} << v) - 1;
    for (int32_t x = 0; x < v; ++x) {
        std::fill(masks[x], masks[x] + v, 0);
    }
    uint64_t partners[DESIGN_MOST_COLOURS] = {};
    for (int32_t s = 0; s < sets->count; ++s) {
        uint64_t set_mask = 0;
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            set_mask |= uint64_t{1} << sets->colours[s][c];
        }
        for (int32_t a = 0; a < sets->size[s]; ++a) {
            const uint16_t x = sets->colours[s][a];
            partners[x] |= set_mask;
            for (int32_t b = a + 1; b < sets->size[s]; ++b) {
                masks[x][sets->colours[s][b]] |= set_mask;
            }
        }
        budget->used += sets->size[s];
    }
    bool pairs = true;
    bool triples = true;
    for (int32_t x = 0; x < v && pairs; ++x) {
        pairs = partners[x] == all;
        for (int32_t y = x + 1; y < v && triples; ++y) {
            triples = masks[x][y] == all;
        }
    }
    return !pairs ? 0 : triples ? 3 : 2;
}

} // namespace

int32_t design_packing(const reduced_sets* sets, step_budget* budget, uint64_t (*masks)[DESIGN_MOST_COLOURS],
                       set_packing* packing)
{
    const int32_t v = sets->value_count;
    if (sets->count == 0 || v <= sets->capacity || v > DESIGN_MOST_COLOURS) {
        return 0;
    }
    const int32_t t = covered_subsets(sets, budget, masks);
    if (t == 0) {
        return 0;
    }
    design designs[12];
    const int32_t design_count = make_designs(designs);
    // The colours in the order they are given to points, each point taking
    // a run of them: first those of the sets of more than t colours (largest
    // first), so that such a set falls on few points, which share a block.
    uint16_t order[DESIGN_MOST_COLOURS];
    bool placed[DESIGN_MOST_COLOURS] = {};
    int32_t ordered = 0;
    for (int32_t s = 0; s < sets->count && sets->size[s] > t; ++s) {
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            if (!placed[sets->colours[s][c]]) {
                placed[sets->colours[s][c]] = true;
                order[ordered++] = sets->colours[s][c];
            }
        }
    }
    for (int32_t x = 0; x < v; ++x) {
        if (!placed[x]) {
            order[ordered++] = static_cast<uint16_t>(x);
        }
    }
    int8_t point_of[DESIGN_MOST_COLOURS];
    for (int32_t n = 0; n < design_count; ++n) {
        const design* d = &designs[n];
        int32_t taken[DESIGN_MOST_POINTS];
        if (d->t != t || blow_up(d, sets->capacity, v, taken) < v) {
            continue;
        }
        for (int32_t p = 0, i = 0; p < d->point_count; ++p) {
            for (int32_t m = 0; m < taken[p]; ++m) {
                point_of[order[i++]] = static_cast<int8_t>(p);
            }
        }
        // Each set into the lowest block holding all its colours' points; a
        // set of more than t colours may fit none.
        int32_t left_out = 0;
        for (int32_t s = 0; s < sets->count; ++s) {
            int32_t block = -1;
            for (int32_t b = 0; b < d->block_count && block < 0; ++b) {
                bool all = true;
                for (int32_t c = 0; c < sets->size[s] && all; ++c) {
                    all = (d->blocks[b] >> point_of[sets->colours[s][c]]) & 1u;
                }
                if (all) {
                    block = b;
                }
            }
            budget->used += d->block_count;
            packing->set_palette[s] = static_cast<int16_t>(block);
            left_out += block < 0;
        }
        packing->palette_count = d->block_count;
        return left_out > 0 ? -d->block_count : d->block_count;
    }
    return 0;
}
