// The mono console's shade table as the reduction sees it: `count` of the
// 16 greys, chosen by dynamic programming over the greys in order. A
// colour's distance to the greys falls and then rises along them, so its
// nearest chosen grey is the chosen one just below or just above its own
// nearest grey: the cost splits into independent spans between
// consecutive chosen greys, and the best choice is exact.
#include "reduce/reduce_workspace.h"

#include <cmath>

namespace {

constexpr int32_t GREYS = 16;

uint16_t grey_value(int32_t v)
{
    return static_cast<uint16_t>(v << 8 | v << 4 | v);
}

} // namespace

void choose_greys(int32_t count, reduce_workspace* space)
{
    // span[i][j] (i < j): the colours whose nearest grey lies in [i, j),
    // each at its nearer of i and j; below[i]: those under i, at i;
    // above[j]: those from j up, at j.
    double span[GREYS][GREYS] = {};
    double below[GREYS] = {};
    double above[GREYS] = {};
    for (int32_t number = 0; number < space->class_count; ++number) {
        for (int32_t colour = 0; colour < space->colour_count[number]; ++colour) {
            const lab& c = space->colour[number][colour];
            const double w = space->colour_weight[number][colour];
            double d[GREYS];
            int32_t nearest = 0;
            for (int32_t v = 0; v < GREYS; ++v) {
                d[v] = std::sqrt(lab_squared(space->grid[grey_value(v)], c));
                if (d[v] < d[nearest]) {
                    nearest = v;
                }
            }
            for (int32_t v = 0; v < GREYS; ++v) {
                if (nearest < v) {
                    below[v] += w * d[v];
                } else {
                    above[v] += w * d[v];
                }
            }
            for (int32_t i = 0; i <= nearest; ++i) {
                for (int32_t j = nearest + 1; j < GREYS; ++j) {
                    span[i][j] += w * (d[i] < d[j] ? d[i] : d[j]);
                }
            }
        }
    }
    // best[k][j]: the least cost of the colours below grey j with k greys
    // chosen, the highest j; from[k][j] the grey chosen before it.
    double best[GREYS + 1][GREYS];
    int32_t from[GREYS + 1][GREYS];
    for (int32_t j = 0; j < GREYS; ++j) {
        best[1][j] = below[j];
        from[1][j] = -1;
        for (int32_t k = 2; k <= count; ++k) {
            best[k][j] = 1e300;
            from[k][j] = -1;
            for (int32_t i = k - 2; i < j; ++i) {
                const double cost = best[k - 1][i] + span[i][j];
                if (cost < best[k][j]) {
                    best[k][j] = cost;
                    from[k][j] = i;
                }
            }
        }
    }
    int32_t last = count - 1;
    for (int32_t j = count - 1; j < GREYS; ++j) {
        if (best[count][j] + above[j] < best[count][last] + above[last]) {
            last = j;
        }
    }
    int32_t chosen[GREYS];
    for (int32_t k = count, j = last; k >= 1; j = from[k][j], --k) {
        chosen[k - 1] = j;
    }
    space->candidate_count = count;
    for (int32_t k = 0; k < count; ++k) {
        space->candidate[k] = grey_value(chosen[k]);
    }
}
