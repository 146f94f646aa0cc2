// reduce_tiles: classes, a first grouping of them by mean colour, then
// rounds of a palette per group and each class to the palette that shows it
// best, a polish, the rendering, and the result in a fixed order.
#include "reduce/reduce_workspace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The later steps use these numbers as array sizes and indices without checking them again, so a
// new field that sizes or indexes anything needs its limits here.
bool request_is_valid(const reduce_request* request)
{
    // A null tile pointer is accepted only together with a count of zero.
    if (request->tile_count < 0 || (request->tile_count > 0 && request->tiles == nullptr)) {
        return false;
    }
    if (request->most_palettes < 1 || request->most_palettes > REDUCE_MOST_PALETTES) {
        return false;
    }
    if (request->capacity < 1 || request->capacity > REDUCE_MOST_COLOURS || request->colour_zero > 0xFFF) {
        return false;
    }
    // Weights of at least 1, their sum small enough that a class's pixels
    // times its weight stay exact in single precision.
    if (request->tile_weights != nullptr) {
        // Summed in 64 bits, so large 32-bit weights cannot wrap round and slip under the limit.
        int64_t total = 0;
        for (int32_t tile = 0; tile < request->tile_count; ++tile) {
            if (request->tile_weights[tile] < 1) {
                return false;
            }
            total += request->tile_weights[tile];
        }
        if (total > REDUCE_MOST_WEIGHT) {
            return false;
        }
    }
    if (request->effort < 1 || request->effort > REDUCE_MOST_EFFORT) {
        return false;
    }
    if (request->dither_weight < 0 || request->dither_weight > 100) {
        return false;
    }
    if (request->candidates != nullptr &&
        (request->candidate_count < 1 || request->candidate_count > REDUCE_MOST_CANDIDATES)) {
        return false;
    }
    // Chosen greys and given candidates both go into space->candidate, so a request may ask for
    // only one of them.
    if (request->choose_greys < 0 || request->choose_greys > REDUCE_MOST_CANDIDATES ||
        (request->choose_greys > 0 && request->candidates != nullptr)) {
        return false;
    }
    return true;
}

// The first grouping: seeds far apart in mean colour (each next seed the
// class whose opaque pixels stand farthest from every seed so far), then a
// few rounds of k-means on the means.
void first_grouping(reduce_workspace* space, int32_t groups)
{
    // A class's feature is the weighted mean of its opaque colours. A wholly transparent class
    // keeps a feature of zero and has no weight in what follows.
    const int32_t count = space->class_count;
    double total = 0.0;
    lab mean{0.0, 0.0, 0.0};
    for (int32_t number = 0; number < count; ++number) {
        lab f{0.0, 0.0, 0.0};
        double w = 0.0;
        for (int32_t colour = 0; colour < space->colour_count[number]; ++colour) {
            const double cw = space->colour_weight[number][colour];
            f.l += cw * space->colour[number][colour].l;
            f.a += cw * space->colour[number][colour].a;
            f.b += cw * space->colour[number][colour].b;
            w += cw;
        }
        if (w > 0.0) {
            // The undivided sums are added, so the overall mean counts pixels and not classes: a
            // class with 60 opaque pixels pulls six times as hard as one with 10.
            mean.l += f.l;
            mean.a += f.a;
            mean.b += f.b;
            total += w;
            f.l /= w;
            f.a /= w;
            f.b /= w;
        }
        space->feature[number] = f;
    }
    if (total > 0.0) {
        mean.l /= total;
        mean.a /= total;
        mean.b /= total;
    }
    lab seed[REDUCE_MOST_PALETTES];
    double* nearest = space->class_error; // scratch: squared distance to the nearest seed
    for (int32_t number = 0; number < count; ++number) {
        // With no seed yet, the distance to the overall mean stands in, so the first seed is the
        // class of greatest weight times distance from it. The factor does not change that first
        // pick, but the value stays as a cap on the later distances.
        nearest[number] = lab_squared(space->feature[number], mean) * 4.0;
    }
    int32_t seeds = 0;
    while (seeds < groups) {
        int32_t best = -1;
        double best_score = -1.0;
        for (int32_t number = 0; number < count; ++number) {
            const double score = nearest[number] * space->opaque_weight[number];
            // Starting from -1 lets a score of 0 win, so seeds can repeat when there are fewer
            // distinct means than groups. The loop stops early only when no class has an opaque
            // pixel.
            if (space->opaque_weight[number] > 0 && score > best_score) {
                best_score = score;
                best = number;
            }
        }
        if (best < 0) {
            break;
        }
        seed[seeds++] = space->feature[best];
        for (int32_t number = 0; number < count; ++number) {
            nearest[number] = std::min(nearest[number], lab_squared(space->feature[number], space->feature[best]));
        }
    }
    // One group exists even when nothing is opaque, so that each class still has a group to belong
    // to.
    space->group_count = std::max(seeds, 1);
    if (seeds == 0) {
        seed[0] = mean;
    }
    for (int32_t round = 0; round < 8; ++round) {
        double sum[REDUCE_MOST_PALETTES][4] = {};
        for (int32_t number = 0; number < count; ++number) {
            // Ties stay with the lowest group, so of two equal seeds the later one gets no
            // classes. refill_empty_groups deals with such groups afterwards.
            int32_t best = 0;
            double best_squared = lab_squared(space->feature[number], seed[0]);
            for (int32_t group = 1; group < space->group_count; ++group) {
                const double d = lab_squared(space->feature[number], seed[group]);
                if (d < best_squared) {
                    best_squared = d;
                    best = group;
                }
            }
            space->group_of[number] = best;
            const double w = space->opaque_weight[number];
            sum[best][0] += w * space->feature[number].l;
            sum[best][1] += w * space->feature[number].a;
            sum[best][2] += w * space->feature[number].b;
            sum[best][3] += w;
        }
        for (int32_t group = 0; group < space->group_count; ++group) {
            // A group without opaque weight keeps its seed, which also avoids dividing by zero.
            if (sum[group][3] > 0.0) {
                seed[group] =
                    lab{sum[group][0] / sum[group][3], sum[group][1] / sum[group][3], sum[group][2] / sum[group][3]};
            }
        }
    }
}

// The other first grouping: each seed a palette fitted to one class alone,
// the first the class of most colours, each next the class that the
// palettes so far show worst; then every class to its best palette.
void error_seeding(const reduce_request* request, reduce_workspace* space, int32_t groups, int32_t rounds)
{
    // Each turn puts one class alone into a new group, fits a palette to it, and measures all
    // classes against that palette. Errors and floors are filled on the way.
    const int32_t count = space->class_count;
    int32_t seed = 0;
    for (int32_t number = 0; number < count; ++number) {
        // No class may belong to a group at the start, so that a group being fitted has its seed
        // as the only member.
        space->group_of[number] = REDUCE_NO_GROUP;
        space->class_error[number] = 1e300;
        if (space->colour_count[number] > space->colour_count[seed]) {
            seed = number;
        }
    }
    space->group_count = 0;
    while (space->group_count < groups) {
        const int32_t group = space->group_count++;
        space->group_of[seed] = group;
        space->palette[group].count = 0;
        fit_palette(request, group, true, rounds, space);
        // The seed is taken out again because the final groups are given out only at the end, by
        // least error; a later palette may suit this class better.
        space->group_of[seed] = REDUCE_NO_GROUP;
        palette_lanes lanes;
        lanes_of_palette(request, &space->palette[group], space, &lanes);
        int32_t worst = -1;
        double worst_error = 0.0;
        for (int32_t number = 0; number < count; ++number) {
            const double error = class_palette_error(number, &lanes, space->class_error[number], space);
            // Kept for each pair of class and group, whether or not it improves on the best, since
            // regroup reads the whole row.
            space->floor_error[number][group] = error;
            if (error < space->class_error[number]) {
                space->class_error[number] = error;
                // This overwrites the mean lightness from first_grouping, so grouping by means
                // again has to begin with that function.
                space->feature[number].l = group; // scratch: the best group so far
            }
            if (space->class_error[number] > worst_error) {
                worst_error = space->class_error[number];
                worst = number;
            }
        }
        if (worst < 0) {
            break; // every class shown exactly
        }
        seed = worst;
    }
    // The group numbers are small whole numbers, so they come back exactly from the floating-point
    // field.
    for (int32_t number = 0; number < count; ++number) {
        space->group_of[number] = static_cast<int32_t>(space->feature[number].l);
    }
    // What the seeding measured serves the first regrouping as floors (a
    // group of the seeding that stopped early has none).
    for (int32_t group = 0; group < space->group_count; ++group) {
        space->last_seen[group] = space->palette[group];
    }
}

// Each class to the palette that shows it with the least error; true when
// any class moved.
bool regroup(const reduce_request* request, reduce_workspace* space)
{
    // Saves work by keeping, for each class and group, a floor below which the error cannot lie.
    // Palettes that have barely moved since the last call lower their floors only a little, and a
    // group whose floor is above the best error need not be measured.
    palette_lanes lanes[REDUCE_MOST_PALETTES];
    double drift[REDUCE_MOST_PALETTES];
    for (int32_t group = 0; group < space->group_count; ++group) {
        const search_palette& now = space->palette[group];
        search_palette& seen = space->last_seen[group];
        lanes_of_palette(request, &now, space, &lanes[group]);
        drift[group] = 0.0;
        // With a different number of entries the old and new ones cannot be paired, so 1e300 marks
        // the floors as worthless. forget_floors sets a count of -1 to bring this about.
        if (seen.count != now.count) {
            drift[group] = 1e300;
        }
        for (int32_t entry = 0; entry < now.count && drift[group] < 1e300; ++entry) {
            // The farthest move of any entry: no pixel's distance to its nearest entry can shrink
            // by more than this.
            drift[group] = std::max(drift[group], std::sqrt(lab_squared(seen.colour[entry], now.colour[entry])));
        }
        // Must follow the drift, which needs the old copy. From here the floors are counted from
        // the present palettes.
        seen = now;
    }
    bool moved = false;
    for (int32_t number = 0; number < space->class_count; ++number) {
        const int32_t current = space->group_of[number];
        double* floor = space->floor_error[number];
        // The drift applies to each weighted opaque pixel. A floor of 10 with a drift of 0.01 and
        // a weight of 200 falls to just under 8, which still rules the group out if the best error
        // is 7.
        const double weight = space->opaque_weight[number];
        // The present group is measured first and with no real limit, which gives the others a
        // good value to beat.
        double best = class_palette_error(number, &lanes[current], 1e300, space);
        floor[current] = best;
        int32_t best_group = current;
        for (int32_t group = 0; group < space->group_count; ++group) {
            if (group == current) {
                continue;
            }
            // A margin for the single-precision distances.
            floor[group] = drift[group] >= 1e300 ? -1.0 : (floor[group] - drift[group] * weight) * (1.0 - 1e-5);
            // The lowered floor stays stored even when the group is skipped, so the drifts of
            // several calls add up correctly. A floor of -1 never skips, since errors are not
            // negative.
            if (floor[group] > best) {
                continue;
            }
            const double error = class_palette_error(number, &lanes[group], best, space);
            floor[group] = error;
            // On equal errors the lower group wins. This makes the choice independent of where the
            // class was, and a class cannot swing for ever between two equal palettes.
            if (error < best || (error == best && group < best_group)) {
                best = error;
                best_group = group;
            }
        }
        // refill_empty_groups and the total in search_rounds_from_here read this, so both depend
        // on a regroup having run.
        space->class_error[number] = best;
        if (best_group != current) {
            space->group_of[number] = best_group;
            moved = true;
        }
    }
    return moved;
}

// Regrouping knows nothing of the palettes (a new start).
void forget_floors(reduce_workspace* space)
{
    // No palette has a count of -1, so the next regroup finds each count changed and measures
    // every group anew.
    for (search_palette& seen : space->last_seen) {
        seen.count = -1;
    }
}

// A group left without classes takes the class that is worst off (of a
// group with others in it) and starts afresh from it.
bool refill_empty_groups(const reduce_request* request, reduce_workspace* space, int32_t rounds)
{
    // Relies on class_error from the regroup just before it, and returns true when any class was
    // moved.
    bool refilled = false;
    for (int32_t group = 0; group < space->group_count; ++group) {
        // Counted again for each group, because an earlier refill in this loop may have changed
        // the members.
        int32_t members[REDUCE_MOST_PALETTES] = {};
        for (int32_t number = 0; number < space->class_count; ++number) {
            members[space->group_of[number]] += 1;
        }
        if (members[group] > 0) {
            continue;
        }
        int32_t worst = -1;
        double worst_error = 0.0;
        for (int32_t number = 0; number < space->class_count; ++number) {
            // The giving group must hold more than one class, or filling one group would empty
            // another. It also keeps a class just moved from being taken again, as it is alone in
            // its group while its old error still stands.
            if (members[space->group_of[number]] > 1 && space->class_error[number] > worst_error) {
                worst_error = space->class_error[number];
                worst = number;
            }
        }
        // When no class with an error can be spared, the group stays empty; order_result leaves it
        // out.
        if (worst < 0) {
            continue;
        }
        const int32_t old_group = space->group_of[worst];
        space->group_of[worst] = group;
        // Both groups have changed: the filled one is fitted afresh, and the old one is refitted
        // without the class it gave up.
        fit_palette(request, group, true, rounds, space);
        fit_palette(request, old_group, false, rounds, space);
        refilled = true;
    }
    return refilled;
}

// Rounds of regrouping and refitting, until nothing moves; the total error
// of the last regrouping.
double search_rounds_from_here(const reduce_request* request, reduce_workspace* space, int32_t rounds,
                               int32_t lloyd_rounds)
{
    for (int32_t round = 0; round < rounds; ++round) {
        bool moved = regroup(request, space);
        // The refill stands to the left of the `||` so that it runs even when regroup has already
        // moved something.
        moved = refill_empty_groups(request, space, lloyd_rounds) || moved;
        if (!moved) {
            break;
        }
        // The refit follows the regrouping, so when the rounds run out the palettes are newer than
        // the errors added up below.
        for (int32_t group = 0; group < space->group_count; ++group) {
            fit_palette(request, group, false, lloyd_rounds, space);
        }
    }
    double total = 0.0;
    for (int32_t number = 0; number < space->class_count; ++number) {
        total += space->class_error[number];
    }
    return total;
}

// Only the grouping and the palettes are kept. Errors, floors and last_seen are not, so after a
// restore the floors belong to other palettes.
void keep_search(reduce_workspace* space)
{
    space->kept_group_count = space->group_count;
    std::copy(space->group_of, space->group_of + space->class_count, space->kept_group_of);
    std::copy(space->palette, space->palette + REDUCE_MOST_PALETTES, space->kept_palette);
}

// Call forget_floors after this and before the next regroup; floors left by the other start could
// wrongly rule groups out.
void restore_search(reduce_workspace* space)
{
    space->group_count = space->kept_group_count;
    std::copy(space->kept_group_of, space->kept_group_of + space->class_count, space->group_of);
    std::copy(space->kept_palette, space->kept_palette + REDUCE_MOST_PALETTES, space->palette);
}

bool palette_less(const uint16_t* x, const uint16_t* y, int32_t entries)
{
    return std::lexicographical_compare(x, x + entries, y, y + entries);
}

// The palettes in their fixed order: unused entries dropped, equal entries
// merged, the rest ascending from entry 1; palettes ascending by their lists.
void order_result(const reduce_request* request, reduce_workspace* space, reduce_result* result)
{
    // Must run after render_classes, as it reads the drawn indices. It then rewrites class_indices
    // and group_of to the result's numbering, after which they no longer match space->palette.
    const int32_t entries = request->capacity + 1;
    uint8_t remap[REDUCE_MOST_PALETTES][REDUCE_MOST_COLOURS + 1];
    uint16_t lists[REDUCE_MOST_PALETTES][REDUCE_MOST_COLOURS + 1];
    bool used_group[REDUCE_MOST_PALETTES] = {};
    bool used_entry[REDUCE_MOST_PALETTES][REDUCE_MOST_COLOURS + 1] = {};
    for (int32_t number = 0; number < space->class_count; ++number) {
        used_group[space->group_of[number]] = true;
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            // Use is judged by the drawn pixels, so an entry that was fitted but never drawn drops
            // out.
            used_entry[space->group_of[number]][space->class_indices[number][pixel]] = true;
        }
    }
    int32_t kept = 0;
    int32_t group_at[REDUCE_MOST_PALETTES];
    for (int32_t group = 0; group < space->group_count; ++group) {
        if (!used_group[group]) {
            continue;
        }
        uint16_t values[REDUCE_MOST_COLOURS];
        int32_t count = 0;
        for (int32_t entry = 1; entry < entries; ++entry) {
            if (used_entry[group][entry]) {
                values[count++] = space->palette[group].value[entry - 1];
            }
        }
        // Ascending, equal values once (insertion: at most 15 of them).
        int32_t distinct = 0;
        // Sorts within `values` itself. The sorted part never grows past the value being read, so
        // nothing unread is lost: {0x0F0, 0x00F, 0x0F0} becomes {0x00F, 0x0F0} with a count of 2.
        for (int32_t at = 0; at < count; ++at) {
            const uint16_t value = values[at];
            int32_t place = 0;
            while (place < distinct && values[place] < value) {
                ++place;
            }
            if (place < distinct && values[place] == value) {
                continue;
            }
            for (int32_t move = distinct; move > place; --move) {
                values[move] = values[move - 1];
            }
            values[place] = value;
            ++distinct;
        }
        count = distinct;
        lists[group][0] = request->colour_zero;
        for (int32_t entry = 1; entry < entries; ++entry) {
            lists[group][entry] = entry <= count ? values[entry - 1] : request->colour_zero;
        }
        remap[group][0] = 0;
        for (int32_t entry = 1; entry < entries; ++entry) {
            const uint16_t value = space->palette[group].value[entry - 1];
            // A drawn entry's value is sure to be in the list, so its place plus one is its new
            // index: in the example above, entries 1 and 3 become 2 and entry 2 becomes 1. Undrawn
            // entries get a number too, but no pixel looks it up.
            remap[group][entry] = static_cast<uint8_t>(std::lower_bound(values, values + count, value) - values + 1);
        }
        group_at[kept++] = group;
    }
    // Only group numbers are sorted, while `lists` and `remap` stay indexed by the old group.
    // Groups with equal lists are not merged.
    std::sort(group_at, group_at + kept,
              [&lists, entries](int32_t x, int32_t y) { return palette_less(lists[x], lists[y], entries); });
    int32_t place_of[REDUCE_MOST_PALETTES] = {};
    for (int32_t place = 0; place < kept; ++place) {
        place_of[group_at[place]] = place;
        for (int32_t entry = 0; entry <= REDUCE_MOST_COLOURS; ++entry) {
            result->palette[place][entry] = entry < entries ? lists[group_at[place]][entry] : request->colour_zero;
        }
    }
    // The remaining palettes are filled with colour zero, so the result keeps nothing from an
    // earlier call.
    for (int32_t place = kept; place < REDUCE_MOST_PALETTES; ++place) {
        for (int32_t entry = 0; entry <= REDUCE_MOST_COLOURS; ++entry) {
            result->palette[place][entry] = request->colour_zero;
        }
    }
    // Without any class the result still has one palette, made of colour zero throughout.
    result->palette_count = std::max(kept, 1);
    // Indices are translated through the old group's table, so group_of may change only after the
    // class's pixels are done.
    for (int32_t number = 0; number < space->class_count; ++number) {
        const int32_t group = space->group_of[number];
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            space->class_indices[number][pixel] = remap[group][space->class_indices[number][pixel]];
        }
        space->group_of[number] = place_of[group];
    }
}

} // namespace

void reduce_tiles(const reduce_request* request, reduce_workspace* space, reduce_result* result)
{
    // Set before the first check, so that a request that fails leaves zero counts and sums.
    result->palette_count = 0;
    result->class_count = 0;
    result->oklab_distance_sum = 0.0;
    result->rgb_squared_sum = 0.0;
    result->pixel_count = 0;
    if (!request_is_valid(request)) {
        result->status = reduce_bad_request;
        return;
    }
    // Comes before the classes and the greys: find_colours reads the linear table and choose_greys
    // the grid.
    fill_colour_tables(space);
    space->candidate_count = 0;
    if (request->candidates != nullptr) {
        space->candidate_count = request->candidate_count;
        std::copy(request->candidates, request->candidates + request->candidate_count, space->candidate);
        // Keeps the 12 bits of an 0xRGB value: 0x1ABC becomes 0xABC.
        for (int32_t at = 0; at < space->candidate_count; ++at) {
            space->candidate[at] &= 0xFFF;
        }
    }
    if (!build_classes(request, space)) {
        result->status = reduce_too_many_tiles;
        return;
    }
    result->class_count = space->class_count;
    result->grey_count = 0;
    // Has to wait for build_classes, because the greys are chosen from the classes' colours and
    // weights.
    if (request->choose_greys > 0) {
        choose_greys(request->choose_greys, space);
        result->grey_count = space->candidate_count;
        std::copy(space->candidate, space->candidate + space->candidate_count, result->greys);
    }

    // The counted steps: Lloyd rounds per palette fit, rounds of
    // regrouping for each start and for the one that goes on, and polish
    // rounds.
    const int32_t effort = request->effort;
    // An effort of 1 gives 6, 1, 6 and 1 for these four counts, and an effort of 4 gives 12, 2, 15
    // and 2. The divisions round down, so the start and polish rounds grow only at every fourth
    // step.
    const int32_t lloyd_rounds = 4 + 2 * effort;
    const int32_t start_rounds = 1 + effort / 4;
    const int32_t search_rounds = 3 + 3 * effort;
    const int32_t polish_rounds = 1 + effort / 4;

    // Two starts, each searched a little; the better goes on. Grouping by
    // mean colour suits photographs; seeding by error finds palettes that
    // show tiles exactly.
    const int32_t groups = std::min(request->most_palettes, std::max(space->class_count, 1));
    // The workspace may still hold floors and palettes from an earlier call. `groups` is never
    // above the number of classes, and it is 1 when there are none.
    forget_floors(space);
    first_grouping(space, groups);
    for (int32_t group = 0; group < space->group_count; ++group) {
        space->palette[group].count = 0;
        fit_palette(request, group, true, lloyd_rounds, space);
    }
    const double mean_start = search_rounds_from_here(request, space, start_rounds, lloyd_rounds);
    // Saved here because error_seeding overwrites both the grouping and the palettes.
    keep_search(space);
    // Stands before the seeding and not after it, since error_seeding leaves floors and last_seen
    // that the next regroup can use.
    forget_floors(space);
    error_seeding(request, space, groups, lloyd_rounds);
    const double error_start = search_rounds_from_here(request, space, start_rounds, lloyd_rounds);
    // On equal errors the start by mean colour goes on. If the other start wins, its state is
    // already in place and its floors still hold.
    if (mean_start <= error_start) {
        restore_search(space);
        forget_floors(space);
    }
    search_rounds_from_here(request, space, search_rounds, lloyd_rounds);
    for (int32_t round = 0; round < polish_rounds; ++round) {
        for (int32_t group = 0; group < space->group_count; ++group) {
            polish_palette(request, group, 2, space);
        }
        // Polishing changes the palettes, so classes may now suit another one better. Once none
        // moves, further rounds are left out.
        if (!regroup(request, space)) {
            break;
        }
    }
    // Drawing comes first, because order_result needs the indices to know which entries are used.
    render_classes(request, space);
    order_result(request, space, result);

    // A class was drawn and measured once, so its sums count once for each unit of its weight.
    for (int32_t number = 0; number < space->class_count; ++number) {
        result->oklab_distance_sum += space->class_distance[number] * space->weight[number];
        result->rgb_squared_sum += space->class_rgb_squared[number] * space->weight[number];
    }
    result->pixel_count = 0;
    for (int32_t number = 0; number < space->class_count; ++number) {
        // Widened before multiplying, so the product cannot overflow 32 bits. Transparent pixels
        // are counted too, and they lower the mean distance.
        result->pixel_count += int64_t{space->weight[number]} * REDUCE_TILE_PIXELS;
    }
    for (int32_t tile = 0; tile < request->tile_count; ++tile) {
        int32_t number = 0;
        int32_t way = 0;
        // build_classes gave each of these tiles a class, so the lookup finds one, and the number
        // already follows the sorted order.
        class_of_tile(&request->tiles[tile], space, &number, &way);
        result->tile_palette[tile] = static_cast<uint8_t>(space->group_of[number]);
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            // The class is drawn in its first image. As each way undoes itself, the way that led
            // there also turns the drawing, dither included, back to the tile's own orientation.
            result->tile_indices[tile][pixel] = space->class_indices[number][pixel_in_way(pixel, way)];
        }
    }
    result->status = reduce_done;
}

// The mean distance per weighted pixel times 100, or 0 when there are no pixels to divide by.
double reduce_mean_distance_100(const reduce_result* result)
{
    return result->pixel_count > 0 ? 100.0 * result->oklab_distance_sum / static_cast<double>(result->pixel_count)
                                   : 0.0;
}

double reduce_rgb_psnr(const reduce_result* result)
{
    // An exact result has no finite ratio, so 99 stands for it, and for a result without pixels.
    if (result->pixel_count == 0 || result->rgb_squared_sum <= 0.0) {
        return 99.0;
    }
    // The sum runs over three channels, hence the 3. A mean squared error of 65.025 gives a ratio
    // of 1000, which is 30 dB.
    const double mse = result->rgb_squared_sum / (3.0 * static_cast<double>(result->pixel_count));
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}
