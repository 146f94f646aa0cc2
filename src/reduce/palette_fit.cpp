// One group's palette from the colours of its classes: median cut for a
// start, then Lloyd's alternation (each colour to its nearest entry, each
// entry to the nearest 12-bit colour of its colours' weighted mean), and a
// last local search on the 12-bit grid that lowers the sum of distances
// itself rather than of squares.
#include "reduce/reduce_workspace.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes a position in the pool, not in pooled_order: code that walks pooled_order looks the
// position up there first. The pool keeps only class and colour numbers, so this reads the
// double-precision original, while the pooled_l, pooled_a and pooled_b arrays hold the
// single-precision values for the distance loops.
const lab& pooled_lab(int32_t at, const reduce_workspace* space)
{
    return space->colour[space->pooled_class[at]][space->pooled_colour[at]];
}

double pooled_weight(int32_t at, const reduce_workspace* space)
{
    return space->colour_weight[space->pooled_class[at]][space->pooled_colour[at]];
}

// Every pooled colour's nearest lane and squared distance, in single
// precision, a block of colours at a time: element-wise steps that a
// compiler turns into vector instructions.
void assign_pooled(const palette_lanes* lanes, reduce_workspace* space)
{
    constexpr int32_t BLOCK = 64;
    for (int32_t first = 0; first < space->pooled_count; first += BLOCK) {
        const int32_t n = std::min(BLOCK, space->pooled_count - first);
        const float* l = space->pooled_l + first;
        const float* a = space->pooled_a + first;
        const float* b = space->pooled_b + first;
        float* best = space->pooled_squared + first;
        int32_t* near = space->pooled_near + first;
        for (int32_t at = 0; at < n; ++at) {
            // A start value near the largest float, so that a lane at any ordinary distance
            // replaces it; lane 0 stands if none does.
            best[at] = 3.0e38f;
            near[at] = 0;
        }
        for (int32_t lane = 0; lane < LANES; ++lane) {
            const float pl = lanes->l[lane];
            const float pa = lanes->a[lane];
            const float pb = lanes->b[lane];
            for (int32_t at = 0; at < n; ++at) {
                const float dl = pl - l[at];
                const float da = pa - a[at];
                const float db = pb - b[at];
                const float d = dl * dl + da * da + db * db;
                // The lane is chosen before best is lowered, because both lines compare with the
                // old best; the other way round, d < best would never hold here. The strict
                // comparison gives a tie to the lowest lane, so of two equal palette entries the
                // later one gets no colours.
                near[at] = d < best[at] ? lane : near[at];
                best[at] = d < best[at] ? d : best[at];
            }
        }
    }
}

// The last lane is reserved for colour zero, which is no entry of the search palette and is
// reported as -1. Every other lane has the number of its entry.
int32_t entry_of_lane(int32_t lane)
{
    return lane == LANES - 1 ? -1 : lane;
}

double axis_of(const lab& colour, int32_t axis)
{
    return axis == 0 ? colour.l : axis == 1 ? colour.a : colour.b;
}

// Statistics of one box of the median cut. The spread is not divided by the weight, so a box shown
// often outranks an equally wide one shown rarely.
struct box_stats {
    double weight;
    double mean[3];
    double spread[3]; // weighted sum of squared deviations per axis
};

// Works on the half-open range begin to end of pooled_order, in two passes because the deviations
// need the finished mean. Lightness 0.2 with weight 1 and 0.6 with weight 3 give the mean 2.0 / 4
// = 0.5 and the spread 1 * 0.09 + 3 * 0.01 = 0.12.
box_stats stats_of(int32_t begin, int32_t end, const reduce_workspace* space)
{
    box_stats stats{};
    for (int32_t at = begin; at < end; ++at) {
        const int32_t p = space->pooled_order[at];
        const double w = pooled_weight(p, space);
        const lab& c = pooled_lab(p, space);
        stats.weight += w;
        stats.mean[0] += w * c.l;
        stats.mean[1] += w * c.a;
        stats.mean[2] += w * c.b;
    }
    // Without weight there is no mean to divide out; the zero spread also keeps such a box from
    // being split.
    if (stats.weight <= 0.0) {
        return stats;
    }
    for (double& m : stats.mean) {
        m /= stats.weight;
    }
    for (int32_t at = begin; at < end; ++at) {
        const int32_t p = space->pooled_order[at];
        const double w = pooled_weight(p, space);
        const lab& c = pooled_lab(p, space);
        for (int32_t axis = 0; axis < 3; ++axis) {
            const double d = axis_of(c, axis) - stats.mean[axis];
            stats.spread[axis] += w * d * d;
        }
    }
    return stats;
}

// Keeps an entry's 12-bit value and its Oklab colour in step. Lanes built earlier do not follow:
// they must be rebuilt with lanes_of_palette before the next assignment.
void set_entry(search_palette* palette, int32_t entry, uint16_t value, const reduce_workspace* space)
{
    palette->value[entry] = value;
    palette->colour[entry] = space->grid[value];
}

// Boxes are adjacent ranges of pooled_order that together cover the whole pool. The box with the
// largest total spread is split until there are as many as the capacity or the number of colours
// allows, so the palette may end up with fewer entries than the capacity.
void median_cut(const reduce_request* request, search_palette* palette, reduce_workspace* space)
{
    const int32_t wanted = std::min(request->capacity, space->pooled_count);
    int32_t begin[REDUCE_MOST_COLOURS];
    int32_t end[REDUCE_MOST_COLOURS];
    box_stats stats[REDUCE_MOST_COLOURS];
    for (int32_t at = 0; at < space->pooled_count; ++at) {
        space->pooled_order[at] = at;
    }
    int32_t boxes = 0;
    if (wanted > 0) {
        begin[0] = 0;
        end[0] = space->pooled_count;
        stats[0] = stats_of(0, end[0], space);
        boxes = 1;
    }
    while (boxes < wanted) {
        int32_t split = -1;
        // Starting at zero with a strict comparison leaves out boxes without spread, and on a tie
        // the earlier box is split.
        double most = 0.0;
        for (int32_t box = 0; box < boxes; ++box) {
            const double total = stats[box].spread[0] + stats[box].spread[1] + stats[box].spread[2];
            if (end[box] - begin[box] >= 2 && total > most) {
                most = total;
                split = box;
            }
        }
        if (split < 0) {
            break;
        }
        // The axis of largest spread; on a tie lightness goes before a, and a before b.
        int32_t axis = 0;
        for (int32_t other = 1; other < 3; ++other) {
            if (stats[split].spread[other] > stats[split].spread[axis]) {
                axis = other;
            }
        }
        // Equal axis values are ordered by pool position. That makes the order total, so
        // std::sort, which promises nothing about equal elements, gives the same result with every
        // library.
        std::sort(space->pooled_order + begin[split], space->pooled_order + end[split],
                  [space, axis](int32_t x, int32_t y) {
                      const double cx = axis_of(pooled_lab(x, space), axis);
                      const double cy = axis_of(pooled_lab(y, space), axis);
                      return cx < cy || (cx == cy && x < y);
                  });
        // The cut: at the weighted median, between two different values of
        // the axis (the nearest such place to it), so that no colour lies on
        // both sides.
        double below = 0.0;
        // The median stays between begin + 1 and end - 1, so neither side can be empty. With the
        // weights 1, 1, 5, 1 the running sum reaches half of 8 at the third colour, and the median
        // is begin + 3.
        int32_t median = begin[split] + 1;
        for (int32_t at = begin[split]; at < end[split] - 1; ++at) {
            below += pooled_weight(space->pooled_order[at], space);
            median = at + 1;
            if (below * 2.0 >= stats[split].weight) {
                break;
            }
        }
        // Compares the colours on the two sides of a cut before position at, so at must be greater
        // than the box's begin.
        auto differs_at = [&](int32_t at) {
            return axis_of(pooled_lab(space->pooled_order[at - 1], space), axis) !=
                   axis_of(pooled_lab(space->pooled_order[at], space), axis);
        };
        int32_t cut = -1;
        // Looks outward from the median, the lower side first at each distance. With the axis
        // values 1, 1, 1, 2 and the median at offset 2, offsets 2 and 1 separate equal values, so
        // the cut falls at offset 3.
        for (int32_t reach = 0; cut < 0 && reach < end[split] - begin[split]; ++reach) {
            if (median - reach > begin[split] && differs_at(median - reach)) {
                cut = median - reach;
            } else if (median + reach < end[split] && differs_at(median + reach)) {
                cut = median + reach;
            }
        }
        if (cut < 0) {
            break; // the box's spread lies along no axis value (cannot happen)
        }
        begin[boxes] = cut;
        // The new box takes over the old end before the split box is shortened; swapping these two
        // lines would leave the new box empty.
        end[boxes] = end[split];
        end[split] = cut;
        stats[split] = stats_of(begin[split], end[split], space);
        stats[boxes] = stats_of(begin[boxes], end[boxes], space);
        ++boxes;
    }
    palette->count = boxes;
    for (int32_t box = 0; box < boxes; ++box) {
        // Two box means can snap to the same 12-bit colour, so entries may repeat at this point.
        const lab mean{stats[box].mean[0], stats[box].mean[1], stats[box].mean[2]};
        set_entry(palette, box, snap_colour(&mean, space), space);
    }
}

// The cost polish_palette lowers: weighted plain distances from one colour to a range of
// pooled_order. Unlike squares, they do not let a few far colours dominate.
double distance_sum(const lab& colour, int32_t begin, int32_t end, const reduce_workspace* space)
{
    double sum = 0.0;
    for (int32_t at = begin; at < end; ++at) {
        const int32_t p = space->pooled_order[at];
        sum += pooled_weight(p, space) * std::sqrt(lab_squared(colour, pooled_lab(p, space)));
    }
    return sum;
}

} // namespace

// The nearest permitted colour: from the candidates when there are any, otherwise from a small
// window of the 12-bit grid. On a tie the first one tried wins, which on the grid is the lowest
// value.
uint16_t snap_colour(const lab* colour, const reduce_workspace* space)
{
    if (space->candidate_count > 0) {
        uint16_t best = space->candidate[0];
        double best_squared = lab_squared(space->grid[best], *colour);
        for (int32_t at = 1; at < space->candidate_count; ++at) {
            const double d = lab_squared(space->grid[space->candidate[at]], *colour);
            if (d < best_squared) {
                best_squared = d;
                best = space->candidate[at];
            }
        }
        return best;
    }
    double linear[3];
    linear_of_oklab(colour, linear);
    // For each channel, finds the last level not above the linear value, then starts the window
    // one below it. Level 6 gives levels 5 to 8: the two that enclose the value and one more on
    // each side. Values outside 0..1 end at level 0 or 15, so the window stays on the grid. At
    // most 64 colours are compared instead of 4096.
    int32_t low[3];
    for (int32_t channel = 0; channel < 3; ++channel) {
        int32_t level = 0;
        while (level < 15 && space->level_linear[level + 1] <= linear[channel]) {
            ++level;
        }
        low[channel] = std::max(level - 1, 0);
    }
    uint16_t best = 0;
    double best_squared = 1e300;
    for (int32_t r = low[0]; r <= std::min(low[0] + 3, 15); ++r) {
        for (int32_t g = low[1]; g <= std::min(low[1] + 3, 15); ++g) {
            for (int32_t b = low[2]; b <= std::min(low[2] + 3, 15); ++b) {
                const uint16_t value = static_cast<uint16_t>(r << 8 | g << 4 | b);
                const double d = lab_squared(space->grid[value], *colour);
                if (d < best_squared) {
                    best_squared = d;
                    best = value;
                }
            }
        }
    }
    return best;
}

// Fills the one pool in the workspace with the colours of a group's classes, in order of class and
// then colour. Each call overwrites the previous group's pool, so everything that reads pooled
// data must finish before another group is pooled.
void pool_group(int32_t group, reduce_workspace* space)
{
    int32_t count = 0;
    for (int32_t number = 0; number < space->class_count; ++number) {
        if (space->group_of[number] != group) {
            continue;
        }
        for (int32_t colour = 0; colour < space->colour_count[number]; ++colour) {
            space->pooled_class[count] = number;
            space->pooled_colour[count] = static_cast<uint8_t>(colour);
            // Neither an entry nor the -1 of colour zero, so the first assignment always counts as
            // a change.
            space->pooled_entry[count] = -2;
            space->pooled_l[count] = space->colour_l[number][colour];
            space->pooled_a[count] = space->colour_a[number][colour];
            space->pooled_b[count] = space->colour_b[number][colour];
            ++count;
        }
    }
    space->pooled_count = count;
}

// With fresh false, a palette that has entries is refined from where it stands, so a search can
// change a group's classes and continue; an empty one is started by median cut. A group without
// colours gets an empty palette. When the rounds run out, the entries have moved since the last
// assignment, so pooled_entry may not match the final palette.
void fit_palette(const reduce_request* request, int32_t group, bool fresh, int32_t rounds, reduce_workspace* space)
{
    search_palette* palette = &space->palette[group];
    pool_group(group, space);
    if (space->pooled_count == 0) {
        palette->count = 0;
        return;
    }
    if (fresh || palette->count == 0) {
        median_cut(request, palette, space);
    }
    for (int32_t round = 0; round < rounds; ++round) {
        // For each entry the weighted sums of l, a and b, and in the fourth place the weight to
        // divide them by.
        double sum[REDUCE_MOST_COLOURS][4] = {};
        bool changed = false;
        int32_t worst = -1;
        double worst_error = -1.0;
        palette_lanes lanes;
        lanes_of_palette(request, palette, space, &lanes);
        assign_pooled(&lanes, space);
        for (int32_t at = 0; at < space->pooled_count; ++at) {
            const float squared = space->pooled_squared[at];
            const lab& c = pooled_lab(at, space);
            const int32_t entry = entry_of_lane(space->pooled_near[at]);
            if (entry != space->pooled_entry[at]) {
                changed = true;
                space->pooled_entry[at] = static_cast<int8_t>(entry);
            }
            const double w = pooled_weight(at, space);
            // The worst colour is measured by weight times squared distance: weight 10 at 0.01
            // (0.1) goes before weight 2 at 0.04 (0.08). Colours that took colour zero compete
            // too, so a spare entry can come to their aid.
            if (w * squared > worst_error) {
                worst_error = w * squared;
                worst = at;
            }
            // Colours on colour zero pull on no entry, since that colour is fixed.
            if (entry >= 0) {
                sum[entry][0] += w * c.l;
                sum[entry][1] += w * c.a;
                sum[entry][2] += w * c.b;
                sum[entry][3] += w;
            }
        }
        // The same assignment gives the same means, so the entries in use would snap to the
        // colours they already have.
        if (!changed) {
            break;
        }
        for (int32_t entry = 0; entry < palette->count; ++entry) {
            if (sum[entry][3] > 0.0) {
                const lab mean{sum[entry][0] / sum[entry][3], sum[entry][1] / sum[entry][3],
                               sum[entry][2] / sum[entry][3]};
                set_entry(palette, entry, snap_colour(&mean, space), space);
            } else if (worst >= 0) {
                // An entry nobody takes moves to the colour that is worst off.
                set_entry(palette, entry, snap_colour(&pooled_lab(worst, space), space), space);
                // Only one unused entry moves in a round; a second would land on the same colour.
                // The others keep their colours until a later round.
                worst = -1;
            }
        }
    }
}

// Starts from the palette as it stands and alternates between assigning the colours and moving
// each entry with its colours held fixed. Entries are never added or removed.
void polish_palette(const reduce_request* request, int32_t group, int32_t rounds, reduce_workspace* space)
{
    search_palette* palette = &space->palette[group];
    pool_group(group, space);
    if (space->pooled_count == 0 || palette->count == 0) {
        return;
    }
    for (int32_t round = 0; round < rounds; ++round) {
        // Each entry's colours together in pooled_order.
        int32_t start[REDUCE_MOST_COLOURS + 2] = {};
        palette_lanes lanes;
        lanes_of_palette(request, palette, space, &lanes);
        assign_pooled(&lanes, space);
        for (int32_t at = 0; at < space->pooled_count; ++at) {
            const int32_t entry = entry_of_lane(space->pooled_near[at]);
            space->pooled_entry[at] = static_cast<int8_t>(entry);
            // The first half of a counting sort, shifted by two so that colour zero's -1 lands in
            // start[1] and entry 0 in start[2]. After the running sums, entry e covers start[e +
            // 1] to start[e + 2]. Two colours on colour zero, three on entry 0 and four on entry 1
            // give 0, 2, 5, 9, so entry 1 covers 5 to 9.
            start[entry + 2] += 1;
        }
        for (int32_t entry = 0; entry <= palette->count; ++entry) {
            start[entry + 1] += start[entry];
        }
        // Placing the colours advances these positions, so they are a copy: start must keep the
        // range bounds for the search below.
        int32_t fill[REDUCE_MOST_COLOURS + 1];
        std::copy(start, start + palette->count + 1, fill);
        for (int32_t at = 0; at < space->pooled_count; ++at) {
            space->pooled_order[fill[space->pooled_entry[at] + 1]++] = at;
        }
        bool moved = false;
        for (int32_t entry = 0; entry < palette->count; ++entry) {
            const int32_t begin = start[entry + 1];
            const int32_t end = start[entry + 2];
            // An entry without colours has no cost to lower and keeps its value.
            if (begin == end) {
                continue;
            }
            uint16_t value = palette->value[entry];
            // The present value sets the cost to beat, and only a strictly lower sum replaces it,
            // so ties cannot make an entry wander between equal colours.
            double cost = distance_sum(space->grid[value], begin, end, space);
            if (space->candidate_count > 0) {
                for (int32_t at = 0; at < space->candidate_count; ++at) {
                    const double other = distance_sum(space->grid[space->candidate[at]], begin, end, space);
                    if (other < cost) {
                        cost = other;
                        value = space->candidate[at];
                    }
                }
            } else {
                // Descends on the grid: each step tries up to 26 neighbours of the centre and
                // moves to the best, so a channel can shift by at most 4 levels in a round. The
                // centre stays fixed during a step even when value changes.
                for (int32_t step = 0; step < 4; ++step) {
                    const uint16_t centre = value;
                    const int32_t r0 = centre >> 8;
                    const int32_t g0 = (centre >> 4) & 0xF;
                    const int32_t b0 = centre & 0xF;
                    for (int32_t r = std::max(r0 - 1, 0); r <= std::min(r0 + 1, 15); ++r) {
                        for (int32_t g = std::max(g0 - 1, 0); g <= std::min(g0 + 1, 15); ++g) {
                            for (int32_t b = std::max(b0 - 1, 0); b <= std::min(b0 + 1, 15); ++b) {
                                const uint16_t other_value = static_cast<uint16_t>(r << 8 | g << 4 | b);
                                if (other_value == centre) {
                                    continue;
                                }
                                const double other = distance_sum(space->grid[other_value], begin, end, space);
                                if (other < cost) {
                                    cost = other;
                                    value = other_value;
                                }
                            }
                        }
                    }
                    if (value == centre) {
                        break;
                    }
                }
            }
            if (value != palette->value[entry]) {
                set_entry(palette, entry, value, space);
                moved = true;
            }
        }
        // With no entry moved, the next round would assign and search exactly the same again.
        if (!moved) {
            break;
        }
    }
}

// Copies a palette into single-precision lanes for the distance loops. Lanes without an entry are
// put far away, so the loops can run over a fixed number of lanes without testing the count.
void lanes_of_palette(const reduce_request* request, const search_palette* palette, const reduce_workspace* space,
                      palette_lanes* lanes)
{
    for (int32_t lane = 0; lane < LANES; ++lane) {
        lanes->l[lane] = FAR_AWAY;
        lanes->a[lane] = FAR_AWAY;
        lanes->b[lane] = FAR_AWAY;
    }
    for (int32_t entry = 0; entry < palette->count; ++entry) {
        lanes->l[entry] = static_cast<float>(palette->colour[entry].l);
        lanes->a[entry] = static_cast<float>(palette->colour[entry].a);
        lanes->b[entry] = static_cast<float>(palette->colour[entry].b);
    }
    // Only when opaque pixels may take index 0 does colour zero compete; otherwise the last lane
    // stays far away.
    if (request->zero_is_visible) {
        const lab& zero = space->grid[request->colour_zero];
        lanes->l[LANES - 1] = static_cast<float>(zero.l);
        lanes->a[LANES - 1] = static_cast<float>(zero.a);
        lanes->b[LANES - 1] = static_cast<float>(zero.b);
    }
}

// The weighted sum of distances from a class's colours to their nearest lanes. A result above the
// bound serves only to reject the palette: with the bound 1.0 and block sums of 0.7, 0.5 and 0.4,
// the return value is 1.2, not 1.6. A result up to the bound is the complete sum.
double class_palette_error(int32_t class_number, const palette_lanes* lanes, double bound,
                           const reduce_workspace* space)
{
    // Blocks of 16 colours (the last padded with weight 0); past the bound
    // after a block, the sum so far is returned: a floor of the whole.
    constexpr int32_t BLOCK = 16;
    const int32_t count = space->colour_count[class_number];
    double sum = 0.0;
    for (int32_t first = 0; first < count; first += BLOCK) {
        const float* l = space->colour_l[class_number] + first;
        const float* a = space->colour_a[class_number] + first;
        const float* b = space->colour_b[class_number] + first;
        const float* w = space->colour_w[class_number] + first;
        float best[BLOCK];
        for (int32_t at = 0; at < BLOCK; ++at) {
            // This has to be finite: an infinite distance times a padding weight of 0 would be NaN
            // and spoil the sum.
            best[at] = 3.0e38f;
        }
        for (int32_t lane = 0; lane < LANES; ++lane) {
            const float pl = lanes->l[lane];
            const float pa = lanes->a[lane];
            const float pb = lanes->b[lane];
            for (int32_t at = 0; at < BLOCK; ++at) {
                const float dl = pl - l[at];
                const float da = pa - a[at];
                const float db = pb - b[at];
                const float d = dl * dl + da * da + db * db;
                best[at] = d < best[at] ? d : best[at];
            }
        }
        for (int32_t at = 0; at < BLOCK; ++at) {
            best[at] = w[at] * std::sqrt(best[at]);
        }
        // Added one by one in a fixed order, in double precision, since floating-point sums depend
        // on the order of their terms.
        for (int32_t at = 0; at < BLOCK; ++at) {
            sum += best[at];
        }
        if (sum > bound) {
            return sum;
        }
    }
    return sum;
}
