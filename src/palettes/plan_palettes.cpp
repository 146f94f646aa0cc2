// plan_palettes: canonical sets, lower bounds, first fit in several orders,
// then the searches, then the documented order and the refusal facts.
#include "palettes/palette_plan.h"

#include "palettes/colour_sets.h"
#include "palettes/cover_bounds.h"
#include "palettes/cover_designs.h"
#include "palettes/cover_search.h"
#include "palettes/exact_search.h"
#include "palettes/first_fit.h"
#include "palettes/merge_packing.h"
#include "palettes/overload_search.h"
#include "palettes/plan_bounds.h"
#include "palettes/plan_order.h"
#include "palettes/plan_random.h"
#include "palettes/plan_workspace.h"

#include <algorithm>

namespace {

constexpr uint64_t PLAN_SEED = 0x74696C7665783230ull;
constexpr int64_t MERGE_STEP_LIMIT = 4000000;
// The covering bound and the cover designs run whole at every effort too.
constexpr int64_t COVER_STEP_LIMIT = 8000000;
constexpr int64_t STAGE_STEPS = 500000;

void clear_plan(palette_plan* plan)
{
    plan->fits = false;
    plan->palette_count = 0;
    plan->lower_bound = 0;
    for (int32_t p = 0; p < PLAN_MOST_PALETTES; ++p) {
        std::fill(plan->colours[p], plan->colours[p] + PLAN_MOST_COLOURS, 0);
        plan->colour_count[p] = 0;
    }
    std::fill(plan->set_palette, plan->set_palette + PLAN_MOST_SETS, 0);
    plan->status = plan_bad_request;
    plan->packed_palettes = 0;
    plan->proven_best = false;
    plan->distinct_colours = 0;
    plan->reduced_sets = 0;
    plan->too_large_count = 0;
    plan->outside_count = 0;
    plan->colours_over = 0;
    std::fill(plan->set_fate, plan->set_fate + PLAN_MOST_SETS, set_placed);
    plan->steps_used = 0;
}

int32_t count_distinct_colours(const plan_request* request)
{
    bool seen[PLAN_MOST_VALUES] = {};
    int32_t count = 0;
    for (int32_t s = 0; s < request->set_count; ++s) {
        for (int32_t c = 0; c < request->sets[s].count; ++c) {
            if (!seen[request->sets[s].colours[c]]) {
                seen[request->sets[s].colours[c]] = true;
                ++count;
            }
        }
    }
    return count;
}

// The ordered palettes into the plan (the first PLAN_MOST_PALETTES of them).
void write_palettes(const final_palettes* ordered, const reduced_sets* sets, const int16_t* request_palette,
                    palette_plan* plan)
{
    plan->packed_palettes = std::min(ordered->count, PLAN_MOST_PALETTES);
    for (int32_t p = 0; p < plan->packed_palettes; ++p) {
        std::copy(ordered->colours[p], ordered->colours[p] + ordered->size[p], plan->colours[p]);
        plan->colour_count[p] = ordered->size[p];
    }
    for (int32_t s = 0; s < sets->request_count; ++s) {
        const int16_t p = request_palette[s];
        plan->set_palette[s] = (p >= 0 && p < PLAN_MOST_PALETTES) ? p : static_cast<int16_t>(-1);
    }
}

// Renumbers the palettes in use 0 upward (by first use in set order) and
// returns how many there are.
int32_t compact_packing(int32_t set_count, set_packing* packing)
{
    int16_t number[PLAN_MOST_SETS + 1];
    std::fill(number, number + packing->palette_count, static_cast<int16_t>(-1));
    int16_t used = 0;
    for (int32_t s = 0; s < set_count; ++s) {
        int16_t& n = number[packing->set_palette[s]];
        if (n < 0) {
            n = used++;
        }
        packing->set_palette[s] = n;
    }
    packing->palette_count = used;
    return used;
}

// Makes the palette with the fewest sets the last one, so that a search
// for one palette fewer starts by dissolving it.
void put_smallest_last(int32_t set_count, set_packing* packing)
{
    int32_t members[PLAN_SEARCH_PALETTES + 1] = {};
    for (int32_t s = 0; s < set_count; ++s) {
        ++members[packing->set_palette[s]];
    }
    const int32_t last = packing->palette_count - 1;
    int32_t smallest = last;
    for (int32_t p = 0; p < last; ++p) {
        if (members[p] < members[smallest]) {
            smallest = p;
        }
    }
    for (int32_t s = 0; s < set_count; ++s) {
        int16_t& p = packing->set_palette[s];
        p = p == smallest ? static_cast<int16_t>(last) : p == last ? static_cast<int16_t>(smallest) : p;
    }
}

// Palette counts down from the best packing while the overload search finds
// one palette fewer.
void descend(const reduced_sets* sets, int32_t lower, plan_random* random, step_budget* budget,
             plan_workspace* workspace)
{
    set_packing* best = &workspace->best;
    while (best->palette_count > lower && best->palette_count - 1 <= PLAN_SEARCH_PALETTES && steps_left(budget)) {
        put_smallest_last(sets->count, best);
        const overload_result result = overload_search(sets, best->palette_count - 1, best, random, budget,
                                                       &workspace->overload, &workspace->trial, &workspace->least);
        if (!result.found) {
            break;
        }
        std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count, best->set_palette);
        best->palette_count = workspace->trial.palette_count;
        compact_packing(sets->count, best);
    }
}

// The best packing into most_palettes found, the sets it leaves out and
// the colours over capacity it had; its palettes go into the plan.
void refusal_facts(const plan_request* request, const reduced_sets* sets, plan_random* random, int64_t steps,
                   palette_plan* plan, plan_workspace* workspace)
{
    const int32_t k = request->most_palettes;
    step_budget budget{0, steps};
    const set_packing* start = workspace->best.palette_count <= PLAN_SEARCH_PALETTES ? &workspace->best : nullptr;
    overload_search(sets, k, start, random, &budget, &workspace->overload, &workspace->trial, &workspace->least);
    plan->steps_used += budget.used;
    plan->colours_over = shed_overload(sets, k, &workspace->overload, &workspace->least);
    workspace->least.palette_count = k;
    order_packing(sets, &workspace->least, &workspace->palettes, &workspace->sorted, workspace->request_palette);
    place_left_out(sets, k, &workspace->palettes, &workspace->sorted, workspace->request_palette,
                   workspace->request_order);
    for (int32_t p = 0; p < PLAN_MOST_PALETTES; ++p) {
        plan->colour_count[p] = 0;
    }
    write_palettes(&workspace->sorted, sets, workspace->request_palette, plan);
    for (int32_t s = 0; s < request->set_count; ++s) {
        if (sets->request_size[s] >= 0 && workspace->request_palette[s] < 0) {
            plan->set_fate[s] = set_outside;
            ++plan->outside_count;
        }
    }
}

// The best packing in the documented order: each set in the lowest palette
// holding it, palettes left empty dropped, which may take palettes away; so
// the count the plan reports is the count the searches go on from.
void settle_best(const reduced_sets* sets, palette_plan* plan, plan_workspace* workspace)
{
    set_packing* best = &workspace->best;
    if (sets->count == 0 || best->palette_count > PLAN_SEARCH_PALETTES) {
        return;
    }
    const final_palettes* ordered = &workspace->sorted;
    best->palette_count =
        order_packing(sets, best, &workspace->palettes, &workspace->sorted, workspace->request_palette);
    for (int32_t s = 0; s < sets->count; ++s) {
        uint16_t values[PLAN_MOST_COLOURS];
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            values[c] = sets->value_of[sets->colours[s][c]];
        }
        best->set_palette[s] = static_cast<int16_t>(lowest_holding_palette(ordered, values, sets->size[s]));
    }
    plan->steps_used += static_cast<int64_t>(sets->count) * ordered->count;
}

// One stage: a clique bound, first fit in several orders, the exact search
// from the lower bound up, the descent by the overload search; each with a
// share of the stage's steps and the stage's own seed, each keeping the best
// packing found so far when it finds none better.
void run_stage(const reduced_sets* sets, int32_t stage, int64_t steps, int32_t* lower, palette_plan* plan,
               plan_workspace* workspace)
{
    plan_random random{PLAN_SEED + static_cast<uint64_t>(stage) * 0x9E3779B97F4A7C15ull};
    set_packing* best = &workspace->best;
    step_budget clique_budget{0, steps / 20};
    *lower = std::max(*lower, clique_bound(sets, &clique_budget, &workspace->clique));
    step_budget bound_budget{0, steps / 20};
    *lower = std::max(*lower, conflict_bound(sets, &random, &bound_budget));
    plan->steps_used += clique_budget.used + bound_budget.used;
    if (best->palette_count <= *lower) {
        return;
    }

    step_budget fit_budget{0, steps / 20};
    fit_in_several_orders(sets, 16, &random, &workspace->first_fit, &workspace->trial, &workspace->least, &fit_budget);
    plan->steps_used += fit_budget.used;
    if (workspace->least.palette_count < best->palette_count) {
        std::copy(workspace->least.set_palette, workspace->least.set_palette + sets->count, best->set_palette);
        best->palette_count = workspace->least.palette_count;
    }

    // Exact search from the lower bound up: a refuted count raises the
    // bound, a packing found at the bound is the best.
    step_budget exact_budget{0, steps * 3 / 10};
    for (int32_t k = *lower; k < best->palette_count && k <= PLAN_MOST_PALETTES && steps_left(&exact_budget); ++k) {
        const exact_outcome outcome = exact_search(sets, k, &exact_budget, &workspace->exact, &workspace->trial);
        if (outcome == exact_found) {
            std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count, best->set_palette);
            best->palette_count = workspace->trial.palette_count;
            compact_packing(sets->count, best);
            break;
        }
        if (outcome == exact_out_of_steps) {
            break;
        }
        *lower = k + 1;
    }
    plan->steps_used += exact_budget.used;

    if (best->palette_count <= PLAN_SEARCH_PALETTES + 1) {
        step_budget search_budget{0, steps * 3 / 10};
        descend(sets, *lower, &random, &search_budget, workspace);
        plan->steps_used += search_budget.used;
    }

    // The cover search down from the best count, dissolving the palette
    // with the fewest sets first, then others at random.
    step_budget cover_budget{0, steps / 5};
    for (int32_t attempt = 0;
         best->palette_count > *lower && best->palette_count <= PLAN_SEARCH_PALETTES && steps_left(&cover_budget);
         ++attempt) {
        int32_t members[PLAN_SEARCH_PALETTES] = {};
        for (int32_t s = 0; s < sets->count; ++s) {
            ++members[best->set_palette[s]];
        }
        int32_t victim = 0;
        for (int32_t p = 1; p < best->palette_count; ++p) {
            victim = members[p] < members[victim] ? p : victim;
        }
        if (attempt > 0) {
            victim = static_cast<int32_t>(random_below(&random, static_cast<uint32_t>(best->palette_count)));
        }
        step_budget attempt_budget{0, std::max<int64_t>(cover_budget.limit / 4, 1)};
        const bool found = cover_search(sets, &workspace->index, best->palette_count - 1, best, victim, &random,
                                        &attempt_budget, &workspace->cover, &workspace->trial);
        cover_budget.used += attempt_budget.used;
        if (found) {
            std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count, best->set_palette);
            best->palette_count = workspace->trial.palette_count;
            compact_packing(sets->count, best);
        }
    }
    plan->steps_used += cover_budget.used;
}

} // namespace

int64_t plan_step_budget(int32_t effort)
{
    const int32_t level = std::clamp(effort, 1, 10);
    return STAGE_STEPS << (level - 1);
}

void plan_palettes(const plan_request* request, palette_plan* plan, plan_workspace* workspace)
{
    clear_plan(plan);
    reduced_sets* sets = &workspace->sets;
    if (!reduce_colour_sets(request, sets)) {
        return;
    }
    plan->distinct_colours = count_distinct_colours(request);
    plan->reduced_sets = sets->count;
    for (int32_t s = 0; s < request->set_count; ++s) {
        if (sets->request_size[s] < 0) {
            plan->set_fate[s] = set_too_large;
            ++plan->too_large_count;
        }
    }

    // What every effort runs whole: the bounds from colours and covers, a
    // cover design where the sets are one, merging (polynomial in the sets
    // it takes, MERGE_MOST_SETS at most).
    set_packing* best = &workspace->best;
    best->palette_count = sets->count == 0 ? 0 : 1 << 30;
    step_budget cover_budget{0, COVER_STEP_LIMIT};
    index_colour_sets(sets, &workspace->index);
    int32_t lower = std::max(colour_bound(sets), covering_bound(sets, &workspace->index, &cover_budget));
    const int32_t designed = design_packing(sets, &cover_budget, workspace->design_masks, &workspace->trial);
    if (designed < 0) {
        // Sets beyond the pairs (or triples) that fit no block of the design:
        // the cover search moves colours until they do.
        std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count,
                  workspace->least.set_palette);
        workspace->least.palette_count = -designed;
        plan_random random{PLAN_SEED};
        step_budget search_budget{0, COVER_STEP_LIMIT / 2};
        const bool found = cover_search(sets, &workspace->index, -designed, &workspace->least, -1, &random,
                                        &search_budget, &workspace->cover, &workspace->trial);
        cover_budget.used += search_budget.used;
        if (!found) {
            workspace->trial.palette_count = 0;
        }
    }
    if (designed != 0 && workspace->trial.palette_count > 0) {
        std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count, best->set_palette);
        best->palette_count = workspace->trial.palette_count;
        compact_packing(sets->count, best);
    }
    plan->steps_used += cover_budget.used;
    if (sets->count > 0) {
        // A start for the rest: first fit in the canonical order.
        int16_t* order = workspace->request_order;
        for (int32_t s = 0; s < sets->count; ++s) {
            order[s] = static_cast<int16_t>(s);
        }
        step_budget fit_budget{0, int64_t{1} << 40};
        const int32_t fitted = fit_in_order(sets, order, false, &workspace->first_fit, &workspace->trial, &fit_budget);
        plan->steps_used += fit_budget.used;
        if (fitted < best->palette_count) {
            std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count, best->set_palette);
            best->palette_count = fitted;
        }
    }
    for (merge_rule rule : {merge_most_shared, merge_most_similar}) {
        if (best->palette_count <= lower) {
            break;
        }
        step_budget merge_budget{0, MERGE_STEP_LIMIT};
        const int32_t merged = merge_palettes(sets, rule, &workspace->merge, &workspace->trial, &merge_budget);
        plan->steps_used += merge_budget.used;
        if (merged > 0 && merged < best->palette_count) {
            best->palette_count = merged;
            std::copy(workspace->trial.set_palette, workspace->trial.set_palette + sets->count, best->set_palette);
        }
    }

    settle_best(sets, plan, workspace);

    // The stages: effort e runs the stages of effort e - 1, then one more
    // with as many steps as those together, so a higher effort never finds
    // less and its plan is the lower effort's where it finds nothing better.
    // While the best found does not fit the palettes allowed and the bound
    // does not rule them out, further stages run, up to the last effort's:
    // no effort refuses what the highest packs.
    const int32_t level = std::clamp(request->effort, 1, 10);
    int32_t stage = 1;
    for (; stage <= 10 && best->palette_count > lower; ++stage) {
        if (stage > level && (best->palette_count <= request->most_palettes || lower > request->most_palettes)) {
            break;
        }
        const int64_t steps = stage == 1 ? STAGE_STEPS : STAGE_STEPS << (stage - 2);
        run_stage(sets, stage, steps, &lower, plan, workspace);
        settle_best(sets, plan, workspace);
    }

    int32_t count = best->palette_count;
    if (count <= PLAN_SEARCH_PALETTES) {
        count = order_packing(sets, best, &workspace->palettes, &workspace->sorted, workspace->request_palette);
        write_palettes(&workspace->sorted, sets, workspace->request_palette, plan);
    }
    lower = std::min(lower, count);
    plan->palette_count = count;
    plan->lower_bound = lower;
    plan->proven_best = count == lower;

    const bool too_many = count > request->most_palettes;
    plan->fits = !too_many && plan->too_large_count == 0;
    plan->status = plan->too_large_count > 0 ? plan_set_too_large : too_many ? plan_too_many_palettes : plan_fits;
    if (too_many) {
        plan_random random{PLAN_SEED};
        refusal_facts(request, sets, &random, plan_step_budget(std::max(level, stage - 1)) / 10, plan, workspace);
    }
}
