// Local edits to the parse's cheapest path, each kept only when the whole
// stream's exact cost falls: a match moved to the offset a later match uses
// (which may then repeat it), a match cut to the part the repeat offset in
// force reaches, a literal taken into the match after it, a match grown over
// the literal after it. The beam keeps a bounded number of ways, and a way
// that would have paid later can be dropped before it does; the edits win
// back some of those. A replay through the format's model prices each edit,
// from where it starts to where the path's state is again the one before.
#pragma once

#include "compress/parse_beam.h"
#include "compress/parse_offsets.h"

#include <cstddef>
#include <cstdint>

namespace parse_polish_detail {

constexpr int ROUNDS = 4; // passes over the path, at most, while an edit pays

// The state a path is in at a position, and the bits it has cost so far.
struct path_state {
    uint32_t cost;
    uint16_t repeat;
    uint16_t literals;
    uint8_t after_match;
};

inline parse_arrival as_arrival(const path_state& state)
{
    parse_arrival arrival{};
    arrival.after_match = state.after_match;
    arrival.repeat = state.repeat;
    arrival.literals = state.literals;
    return arrival;
}

inline bool repeats(const uint8_t* input, size_t position, uint32_t offset, uint32_t length)
{
    if (offset == 0 || offset > position) {
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        if (input[position + i] != input[position + i - offset]) {
            return false;
        }
    }
    return true;
}

// One step from `state` at `position`; the plan's entry there gets its kind
// (a repeat wherever that codes cheaper). False when the format cannot code it.
template <class Model>
bool take_step(const Model& model, const uint8_t* input, size_t position, parse_step& step, path_state& state)
{
    const parse_arrival from = as_arrival(state);
    if (step.kind == PARSE_LITERAL) {
        if (Model::COUNTS_LITERALS && state.literals == PARSE_LONGEST) {
            return false;
        }
        const uint32_t bits = model.literal(from, input, position);
        if (bits == PARSE_NO_COST) {
            return false;
        }
        state.cost += bits;
        state.literals = static_cast<uint16_t>(state.literals < PARSE_LONGEST ? state.literals + 1 : state.literals);
        state.after_match = 0;
        return true;
    }
    const uint32_t again = step.offset == state.repeat && model.repeat_allowed(from)
                               ? model.repeat(from, position, step.length)
                               : PARSE_NO_COST;
    const uint32_t anew = step.offset <= Model::MAX_OFFSET ? model.match(from, step.offset, step.length)
                                                           : PARSE_NO_COST;
    if (again == PARSE_NO_COST && anew == PARSE_NO_COST) {
        return false;
    }
    step.kind = again <= anew ? PARSE_REPEAT : PARSE_MATCH;
    state.cost += model.run(state.literals) + (again <= anew ? again : anew);
    state.repeat = step.offset;
    state.literals = 0;
    state.after_match = 1;
    return true;
}

template <class Model> bool same_state(const path_state& a, const path_state& b)
{
    return a.repeat == b.repeat && a.after_match == b.after_match &&
           (!Model::COUNTS_LITERALS || a.literals == b.literals);
}

template <class Model> uint32_t end_bits(const Model& model, const path_state& state)
{
    const uint32_t end = model.end(as_arrival(state));
    return end == PARSE_NO_COST ? PARSE_NO_COST : model.run(state.literals) + end;
}

struct polish_plan {
    parse_step* steps;  // size + 1, by the position each step starts at
    path_state* before; // size + 1: the state before the step starting there
    size_t size;
    uint32_t total; // the whole stream's bits, end included
};

// The states from `position` on, and the total.
template <class Model> bool replay(const Model& model, const uint8_t* input, polish_plan& plan, size_t position)
{
    path_state state = plan.before[position];
    while (position < plan.size) {
        plan.before[position] = state;
        parse_step& step = plan.steps[position];
        if (!take_step(model, input, position, step, state)) {
            return false;
        }
        position += step.length;
    }
    plan.before[plan.size] = state;
    const uint32_t end = end_bits(model, state);
    if (end == PARSE_NO_COST) {
        return false;
    }
    plan.total = state.cost + end;
    return true;
}

// The total with the plan changed from `first` on (the entries there already
// edited, the states before them not), PARSE_NO_COST when it cannot be coded.
// The replay stops where it meets the old path's state past `last`.
template <class Model>
uint32_t priced(const Model& model, const uint8_t* input, const polish_plan& plan, size_t first, size_t last)
{
    path_state state = plan.before[first];
    size_t position = first;
    while (position < plan.size) {
        if (position > last && same_state<Model>(state, plan.before[position])) {
            return plan.total - plan.before[position].cost + state.cost;
        }
        parse_step step = plan.steps[position];
        if (!take_step(model, input, position, step, state)) {
            return PARSE_NO_COST;
        }
        position += step.length;
    }
    const uint32_t end = end_bits(model, state);
    return end == PARSE_NO_COST ? PARSE_NO_COST : state.cost + end;
}

// Up to three steps of the plan, as they were before a trial edit.
struct saved_steps {
    size_t at[3];
    parse_step step[3];
    int count;
};

inline void save(saved_steps& saved, const polish_plan& plan, size_t position)
{
    saved.at[saved.count] = position;
    saved.step[saved.count] = plan.steps[position];
    ++saved.count;
}

inline void restore(const saved_steps& saved, polish_plan& plan)
{
    for (int i = saved.count - 1; i >= 0; --i) {
        plan.steps[saved.at[i]] = saved.step[i];
    }
}

inline parse_step literal_step()
{
    return parse_step{0, 1, PARSE_LITERAL};
}

// Keeps the edit (already in the plan, from `first` to `last`) when it pays.
template <class Model>
bool keep_if_cheaper(const Model& model, const uint8_t* input, polish_plan& plan, const saved_steps& saved,
                     size_t first, size_t last)
{
    const uint32_t total = priced(model, input, plan, first, last);
    if (total < plan.total && replay(model, input, plan, first)) {
        return true;
    }
    restore(saved, plan);
    return false;
}

// The start of the next match after `position`, or the plan's size.
inline size_t next_match(const polish_plan& plan, size_t position)
{
    while (position < plan.size && plan.steps[position].kind == PARSE_LITERAL) {
        position += plan.steps[position].length;
    }
    return position;
}

// The edits at the match starting at `position`; true when one was kept.
template <class Model> bool edit_match(const Model& model, const uint8_t* input, polish_plan& plan, size_t position)
{
    const parse_step match = plan.steps[position];
    const size_t end = position + match.length;
    // Moved to the offset of one of the next two matches.
    size_t later = next_match(plan, end);
    for (int ahead = 0; ahead < 2 && later < plan.size; ++ahead) {
        const uint16_t offset = plan.steps[later].offset;
        if (offset != match.offset && repeats(input, position, offset, match.length)) {
            saved_steps saved{};
            save(saved, plan, position);
            plan.steps[position].offset = offset;
            if (keep_if_cheaper(model, input, plan, saved, position, later)) {
                return true;
            }
        }
        later = next_match(plan, later + plan.steps[later].length);
    }
    // Cut to what the repeat offset in force reaches, literals after.
    const uint16_t repeat = plan.before[position].repeat;
    if (repeat != match.offset && repeat != 0 && repeat <= position) {
        uint32_t reach = 0;
        while (reach < match.length && input[position + reach] == input[position + reach - repeat]) {
            ++reach;
        }
        if (reach == match.length || reach >= Model::MIN_MATCH) {
            parse_step* steps = plan.steps;
            saved_steps saved{};
            save(saved, plan, position);
            steps[position].offset = repeat;
            steps[position].length = static_cast<uint16_t>(reach);
            // The literals after it are new entries of the plan: nothing was
            // kept there, so they need no saving.
            for (size_t at = position + reach; at < end; ++at) {
                steps[at] = literal_step();
            }
            if (keep_if_cheaper(model, input, plan, saved, position, end)) {
                return true;
            }
        }
    }
    // The literal before taken in.
    if (position > 0) {
        size_t before = position - 1;
        if (plan.steps[before].kind == PARSE_LITERAL && plan.steps[before].length == 1 &&
            plan.before[position].literals > 0 && match.length < PARSE_LONGEST &&
            repeats(input, before, match.offset, match.length + 1)) {
            saved_steps saved{};
            save(saved, plan, before);
            save(saved, plan, position);
            plan.steps[before] = parse_step{match.offset, static_cast<uint16_t>(match.length + 1), PARSE_MATCH};
            if (keep_if_cheaper(model, input, plan, saved, before, end)) {
                return true;
            }
        }
    }
    // The literal after taken in.
    if (end < plan.size && plan.steps[end].kind == PARSE_LITERAL && match.length < PARSE_LONGEST &&
        repeats(input, position, match.offset, match.length + 1)) {
        saved_steps saved{};
        save(saved, plan, position);
        save(saved, plan, end);
        plan.steps[position].length = static_cast<uint16_t>(match.length + 1);
        if (keep_if_cheaper(model, input, plan, saved, position, end + 1)) {
            return true;
        }
    }
    return false;
}

} // namespace parse_polish_detail

// Edits the path in steps (step_count of them, total_bits in all) while
// they pay, within a counted number of rounds. `plan` and `states` are
// scratch of size + 1 entries each.
template <class Model>
void polish_path(const Model& model, const uint8_t* input, size_t size, parse_step* steps, size_t* step_count,
                 uint32_t* total_bits, parse_step* plan_steps, void* states)
{
    using namespace parse_polish_detail;
    polish_plan plan{plan_steps, static_cast<path_state*>(states), size, 0};
    size_t position = 0;
    for (size_t i = 0; i < *step_count; ++i) {
        plan.steps[position] = steps[i];
        position += steps[i].length;
    }
    plan.before[0] = path_state{0, Model::INITIAL_REPEAT, 0, 2};
    if (!replay(model, input, plan, 0) || plan.total != *total_bits) {
        return; // a path the model prices otherwise: left as it is
    }
    for (int round = 0; round < ROUNDS; ++round) {
        bool edited = false;
        for (size_t at = 0; at < size; at += plan.steps[at].length) {
            if (plan.steps[at].kind != PARSE_LITERAL && edit_match(model, input, plan, at)) {
                edited = true;
            }
        }
        if (!edited) {
            break;
        }
    }
    size_t count = 0;
    for (size_t at = 0; at < size; at += plan.steps[at].length) {
        steps[count++] = plan.steps[at];
    }
    *step_count = count;
    *total_bits = plan.total;
}
