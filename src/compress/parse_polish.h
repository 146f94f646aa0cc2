// Local edits to the parse's cheapest path, each kept only when the whole
// stream's exact cost falls: a match's bytes covered with the repeat offset
// in force or the offset a later match uses (which may then repeat it), the
// boundary with the match before moved by a byte, a literal taken into the
// match after or before it. The beam keeps a bounded number of ways, and a way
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

// A path's state at a position is an arrival's: the bits so far, the repeat
// offset, the open run and whether a match came last (its other fields stay
// 0). The models price a step from it as the parse does.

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
bool take_step(const Model& model, const uint8_t* input, size_t position, parse_step& step, parse_arrival& state)
{
    const parse_arrival from = state; // the state before the step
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

template <class Model> bool same_state(const parse_arrival& a, const parse_arrival& b)
{
    return a.repeat == b.repeat && a.after_match == b.after_match &&
           (!Model::COUNTS_LITERALS || a.literals == b.literals);
}

template <class Model> uint32_t end_bits(const Model& model, const parse_arrival& state)
{
    const uint32_t end = model.end(state);
    return end == PARSE_NO_COST ? PARSE_NO_COST : model.run(state.literals) + end;
}

struct polish_plan {
    parse_step* steps;     // size + 1, by the position each step starts at
    parse_arrival* before; // size + 1: the state before the step starting there
    size_t size;
    uint32_t total; // the whole stream's bits, end included
};

// The states from `position` on, and the total.
template <class Model> bool replay(const Model& model, const uint8_t* input, polish_plan& plan, size_t position)
{
    parse_arrival state = plan.before[position];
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
    parse_arrival state = plan.before[first];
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
    if (total < plan.total) {
        // The replay stopped part way, its states written: the old path's
        // again (it replayed whole before).
        replay(model, input, plan, first);
    }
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

// The span [position, end) covered anew with one offset: each stretch it
// repeats for two bytes or more a match, the other bytes literals.
inline void cover_with(const uint8_t* input, polish_plan& plan, size_t position, size_t end, uint16_t offset)
{
    size_t at = position;
    while (at < end) {
        uint32_t run = 0;
        while (at + run < end && input[at + run] == input[at + run - offset]) {
            ++run;
        }
        if (run >= 2) {
            plan.steps[at] = parse_step{offset, static_cast<uint16_t>(run), PARSE_MATCH};
            at += run;
        } else {
            plan.steps[at] = literal_step();
            ++at;
        }
    }
}

// The match at `position` covered with another offset: the repeat offset in
// force, or one of the next two matches' (which may then repeat it).
template <class Model> bool edit_offsets(const Model& model, const uint8_t* input, polish_plan& plan, size_t position)
{
    const parse_step match = plan.steps[position];
    const size_t end = position + match.length;
    uint16_t offsets[3] = {plan.before[position].repeat, 0, 0};
    size_t reach_to[3] = {end, 0, 0}; // where the state may differ to
    size_t later = next_match(plan, end);
    for (int ahead = 1; ahead < 3 && later < plan.size; ++ahead) {
        offsets[ahead] = plan.steps[later].offset;
        reach_to[ahead] = later;
        later = next_match(plan, later + plan.steps[later].length);
    }
    for (int i = 0; i < 3; ++i) {
        const uint16_t offset = offsets[i];
        if (offset == 0 || offset == match.offset || offset > position || !repeats(input, position, offset, 2)) {
            continue;
        }
        saved_steps saved{};
        save(saved, plan, position); // the rest of the span lay inside the match: nothing to keep
        cover_with(input, plan, position, end, offset);
        if (keep_if_cheaper(model, input, plan, saved, position, reach_to[i])) {
            return true;
        }
    }
    return false;
}

// The boundary between the match before (at `previous`) and this one moved
// by a byte either way, where the offsets allow.
template <class Model>
bool edit_boundary(const Model& model, const uint8_t* input, polish_plan& plan, size_t previous, size_t position)
{
    const parse_step before = plan.steps[previous];
    const parse_step match = plan.steps[position];
    const size_t end = position + match.length;
    if (before.kind == PARSE_LITERAL || previous + before.length != position) {
        return false;
    }
    // This match takes the last byte of the one before.
    if (before.length >= 3 && match.length < PARSE_LONGEST && match.offset < position &&
        input[position - 1] == input[position - 1 - match.offset]) {
        saved_steps saved{};
        save(saved, plan, previous);
        save(saved, plan, position);
        plan.steps[previous].length = static_cast<uint16_t>(before.length - 1);
        plan.steps[position - 1] = parse_step{match.offset, static_cast<uint16_t>(match.length + 1), PARSE_MATCH};
        if (keep_if_cheaper(model, input, plan, saved, previous, end)) {
            return true;
        }
    }
    // The one before takes this match's first byte.
    if (match.length >= 3 && before.length < PARSE_LONGEST && input[position] == input[position - before.offset]) {
        saved_steps saved{};
        save(saved, plan, previous);
        save(saved, plan, position);
        plan.steps[previous].length = static_cast<uint16_t>(before.length + 1);
        plan.steps[position + 1] = parse_step{match.offset, static_cast<uint16_t>(match.length - 1), PARSE_MATCH};
        if (keep_if_cheaper(model, input, plan, saved, previous, end)) {
            return true;
        }
    }
    return false;
}

// The edits at the match starting at `position` (the step before it starts
// at `previous`, or SIZE_MAX when not known): where the first step an edit
// changed now starts, or SIZE_MAX when none was kept.
template <class Model>
size_t edit_match(const Model& model, const uint8_t* input, polish_plan& plan, size_t previous, size_t position)
{
    const parse_step match = plan.steps[position];
    const size_t end = position + match.length;
    if (edit_offsets(model, input, plan, position)) {
        return position;
    }
    if (previous != SIZE_MAX && edit_boundary(model, input, plan, previous, position)) {
        return previous;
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
                return before;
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
            return position;
        }
    }
    return SIZE_MAX;
}

} // namespace parse_polish_detail

// Edits the path in steps (step_count of them, total_bits in all) while
// they pay, within a counted number of rounds. steps holds size + 1 entries
// (an edit may leave more steps than before); `plan` and `states` are
// scratch of size + 1 entries each.
template <class Model>
void polish_path(const Model& model, const uint8_t* input, size_t size, parse_step* steps, size_t* step_count,
                 uint32_t* total_bits, parse_step* plan_steps, parse_arrival* states)
{
    using namespace parse_polish_detail;
    polish_plan plan{plan_steps, states, size, 0};
    size_t position = 0;
    for (size_t i = 0; i < *step_count; ++i) {
        plan.steps[position] = steps[i];
        position += steps[i].length;
    }
    parse_arrival start{};
    start.repeat = Model::INITIAL_REPEAT;
    start.after_match = 2;
    plan.before[0] = start;
    if (!replay(model, input, plan, 0) || plan.total != *total_bits) {
        return; // a path the model prices otherwise: left as it is
    }
    for (int round = 0; round < ROUNDS; ++round) {
        bool edited = false;
        size_t previous = SIZE_MAX;
        size_t at = 0;
        while (at < size) {
            if (plan.steps[at].kind != PARSE_LITERAL) {
                // An edit may move where steps start: the walk goes on from
                // the first step it changed (each kept edit costs less, so
                // the walk ends).
                const size_t restart = edit_match(model, input, plan, previous, at);
                if (restart != SIZE_MAX) {
                    edited = true;
                    previous = SIZE_MAX;
                    at = restart;
                    continue;
                }
            }
            previous = at;
            at += plan.steps[at].length;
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
