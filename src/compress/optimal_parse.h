// The optimal parse every format shares: a forward dynamic programme over the
// input's positions, each holding the cheapest few ways ("arrivals") to reach
// it, told apart by the repeat offset in force and whether a match came last.
// A format supplies its exact bit costs (a model); the parse returns the
// cheapest path as steps for the format's writer.
#pragma once

#include "compress/match_finder.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t PARSE_NO_COST = UINT32_MAX;
constexpr int PARSE_ARRIVALS = 64;        // ways kept at each position, at most (a model may keep fewer)
constexpr uint32_t PARSE_LONGEST = 65535; // a run or match length the decoders count in 16 bits

enum parse_kind : uint8_t {
    PARSE_LITERAL,
    PARSE_MATCH,  // a match at a new offset
    PARSE_REPEAT, // a match at the repeat offset
};

// One way to reach a position.
struct parse_arrival {
    uint32_t cost;         // bits from the start of the stream
    uint32_t from;         // the previous arrival's index (position * Model::ARRIVALS + slot)
    uint16_t repeat;       // the repeat offset in force (0: none yet)
    uint16_t literals;     // literals since the last match
    uint8_t after_match;   // 1 after a match, 0 after a literal, 2 at the start
    uint8_t step_kind;     // parse_kind of the step that arrived: its offset is repeat, its length how far from came
    uint8_t run_share;     // half the open run's length code: kept or dropped by cost + run_share
    uint8_t repeat_margin; // at most this many bits more to code the repeat offset anew: its worth
};
static_assert(sizeof(parse_arrival) == 16, "the workspace holds 64 arrivals a position");

inline uint32_t arrival_rank(const parse_arrival& arrival)
{
    return arrival.cost + arrival.run_share;
}

// The arrival dropped first when a position's slots are full: the one whose
// cost is furthest past what its repeat offset could still save.
inline int64_t arrival_keep_rank(const parse_arrival& arrival)
{
    return static_cast<int64_t>(arrival_rank(arrival)) - arrival.repeat_margin;
}

// One step of the chosen path, in stream order.
struct parse_step {
    uint16_t offset;
    uint16_t length;
    uint8_t kind;
};

struct parse_workspace {
    parse_arrival* arrivals; // (input_size + 1) * PARSE_ARRIVALS
    parse_step* steps;       // input_size + 1
    match_finder finder;
};

namespace parse_detail {

// Lengths past this many are tried only where a length's cost can change
// (just either side of a power of two) and at the longest: a long match is
// cut only where that saves bits.
constexpr uint32_t EVERY_LENGTH_UP_TO = 64;

// The next length to try after this one, up to the longest.
inline uint32_t next_length(uint32_t length, uint32_t longest)
{
    if (length < EVERY_LENGTH_UP_TO) {
        return length + 1;
    }
    // The next power of two p past this length: p - 1, p, p + 1 in turn.
    uint32_t power = 1;
    while (power <= length + 1) {
        power <<= 1;
    }
    uint32_t next = length + 1;
    const uint32_t below = power >> 1; // at most length + 1
    if (next != below - 1 && next != below && next != below + 1) {
        next = power - 1;
    }
    return next < longest ? next : longest;
}

// Keeps the cheaper of two arrivals with the same repeat offset and last
// step, else the cheapest few.
template <int ARRIVALS> inline void relax(parse_arrival* slots, const parse_arrival& candidate)
{
    int worst = 0;
    for (int slot = 0; slot < ARRIVALS; ++slot) {
        parse_arrival& here = slots[slot];
        if (here.cost == PARSE_NO_COST) {
            here = candidate;
            return;
        }
        if (here.repeat == candidate.repeat && here.after_match == candidate.after_match) {
            if (arrival_rank(candidate) < arrival_rank(here)) {
                here = candidate;
            }
            return;
        }
        if (arrival_keep_rank(here) > arrival_keep_rank(slots[worst])) {
            worst = slot;
        }
    }
    if (arrival_keep_rank(candidate) < arrival_keep_rank(slots[worst])) {
        slots[worst] = candidate;
    }
}

// Arrivals that cut a long repeat match short, at most: the cheapest few.
constexpr int REPEAT_CUTTERS = 8;

// The cost (run included) of the REPEAT_CUTTERS-th cheapest arrival here that
// may take a repeat match: arrivals costing more take long ones whole.
template <class Model> uint32_t repeat_cutting_cost(const Model& model, const parse_arrival* here, size_t position)
{
    uint32_t cheapest[REPEAT_CUTTERS]; // ascending
    int count = 0;
    for (int slot = 0; slot < Model::ARRIVALS; ++slot) {
        const parse_arrival& from = here[slot];
        if (from.cost == PARSE_NO_COST || from.repeat == 0 || from.repeat > position || !model.repeat_allowed(from)) {
            continue;
        }
        const uint32_t cost = from.cost + model.run(from.literals);
        if (count == REPEAT_CUTTERS && cost >= cheapest[count - 1]) {
            continue;
        }
        int place = count < REPEAT_CUTTERS ? count++ : count - 1;
        while (place > 0 && cheapest[place - 1] > cost) {
            cheapest[place] = cheapest[place - 1];
            --place;
        }
        cheapest[place] = cost;
    }
    return count < REPEAT_CUTTERS ? PARSE_NO_COST : cheapest[count - 1];
}

} // namespace parse_detail

// The cheapest path through the input under the model's costs: its steps in
// workspace.steps, their number in *step_count and the stream's size in bits
// in *total_bits; false when no path exists.
// Model:
//   ARRIVALS (at most PARSE_ARRIVALS), OTHER_OFFSETS (offsets beyond the
//   nearest per length, for formats with a repeat offset), CHAIN_STEPS (the
//   match finder's effort), CARRIED_LENGTH (past this length a match goes on
//   at the next position unsearched: long runs and repeats stay quick), MIN_MATCH, MAX_OFFSET, HAS_REPEAT,
//   INITIAL_REPEAT, COUNTS_LITERALS (a run's length is stored, so a run is at most PARSE_LONGEST) uint32_t
//   literal(const parse_arrival&, const uint8_t* input, size_t position) uint32_t run(uint32_t literals): the code of a
//   run's length, paid when it ends uint32_t match(const parse_arrival&, uint32_t offset, uint32_t length) bool
//   repeat_allowed(const parse_arrival&) uint32_t repeat(const parse_arrival&, size_t position, uint32_t length)
//   uint32_t end(const parse_arrival&)
//   int match_class(const parse_arrival&): arrivals of one class pay alike for a new match
template <class Model>
bool optimal_parse(const Model& model, const uint8_t* input, size_t size, parse_workspace& workspace,
                   size_t* step_count, uint32_t* total_bits)
{
    using namespace parse_detail;
    parse_arrival* arrivals = workspace.arrivals;
    const size_t slot_count = (size + 1) * Model::ARRIVALS;
    for (size_t i = 0; i < slot_count; ++i) {
        arrivals[i].cost = PARSE_NO_COST;
    }
    parse_arrival start{};
    start.cost = 0;
    start.from = UINT32_MAX;
    start.repeat = Model::INITIAL_REPEAT;
    start.after_match = 2;
    start.run_share = 0;
    start.repeat_margin = 0;
    arrivals[0] = start;

    // Each offset's margin: the most bits a new match at it costs past a
    // repeat match of the same length.
    static_assert(Model::MAX_OFFSET < 65536, "offsets in 16 bits");
    uint8_t margins[65536];
    {
        parse_arrival after_literal = start;
        after_literal.after_match = 0;
        const uint32_t farthest = size < Model::MAX_OFFSET ? static_cast<uint32_t>(size) : Model::MAX_OFFSET;
        for (uint32_t offset = 1; offset <= farthest; ++offset) {
            uint32_t most = 0;
            for (uint32_t length = 2; length <= 16; ++length) {
                const uint32_t coded = model.match(after_literal, offset, length);
                const uint32_t again = Model::HAS_REPEAT ? model.repeat(after_literal, 0, length) : PARSE_NO_COST;
                if (coded != PARSE_NO_COST && again != PARSE_NO_COST && coded > again && coded - again > most) {
                    most = coded - again;
                }
            }
            margins[offset] = static_cast<uint8_t>(most < 255 ? most : 255);
        }
        margins[0] = 0;
    }

    match_finder& finder = workspace.finder;
    match_finder_start(finder, input, size, Model::MIN_MATCH, Model::MAX_OFFSET, Model::OTHER_OFFSETS,
                       Model::CHAIN_STEPS, Model::CARRIED_LENGTH);
    match_candidate found[MATCH_CANDIDATES_MOST];

    for (size_t position = 0; position < size; ++position) {
        parse_arrival* here = arrivals + position * Model::ARRIVALS;
        const uint32_t here_index = static_cast<uint32_t>(position * Model::ARRIVALS);
        const match_found found_count = match_finder_at(finder, position, found);
        const uint32_t remaining = static_cast<uint32_t>(size - position);

        int best_of_class[2] = {-1, -1};
        uint32_t best_cost_of_class[2] = {PARSE_NO_COST, PARSE_NO_COST};
        // Inside a long run or repeat every repeat offset reaches far alike:
        // only the few cheapest arrivals that may repeat cut such a repeat
        // match short; the others take it whole (else each of them tries
        // every length, and a run after varied data costs seconds).
        uint32_t cutting_cost = PARSE_NO_COST; // the costliest arrival that cuts
        bool cutting_known = false;
        for (int slot = 0; slot < Model::ARRIVALS; ++slot) {
            const parse_arrival& from = here[slot];
            if (from.cost == PARSE_NO_COST) {
                continue;
            }
            // The run before a match is paid for when the match ends it.
            const uint32_t run_bits = model.run(from.literals);
            const int match_class = model.match_class(from);
            if (best_of_class[match_class] < 0 || from.cost + run_bits < best_cost_of_class[match_class]) {
                best_of_class[match_class] = slot;
                best_cost_of_class[match_class] = from.cost + run_bits;
            }
            // A literal.
            if (from.literals < PARSE_LONGEST || !Model::COUNTS_LITERALS) {
                const uint32_t bits = model.literal(from, input, position);
                if (bits != PARSE_NO_COST) {
                    parse_arrival next = from;
                    next.cost = from.cost + bits;
                    next.from = here_index + static_cast<uint32_t>(slot);
                    next.literals =
                        static_cast<uint16_t>(from.literals < PARSE_LONGEST ? from.literals + 1 : from.literals);
                    next.after_match = 0;
                    next.step_kind = PARSE_LITERAL;
                    // An open run's code is paid when the run ends: half of it
                    // counts already, so that neither a long run nor a fresh
                    // one looks cheaper than it is.
                    next.run_share = static_cast<uint8_t>(model.run(next.literals) / 2);
                    relax<Model::ARRIVALS>(arrivals + (position + 1) * Model::ARRIVALS, next);
                }
            }
            // A match at the repeat offset.
            if (Model::HAS_REPEAT && from.repeat != 0 && from.repeat <= position && model.repeat_allowed(from)) {
                const uint32_t longest = match_finder_length_at(finder, position, from.repeat);
                if (longest > Model::CARRIED_LENGTH && !cutting_known) {
                    cutting_cost = repeat_cutting_cost(model, here, position);
                    cutting_known = true;
                }
                const uint32_t shortest =
                    longest > Model::CARRIED_LENGTH && from.cost + run_bits > cutting_cost ? longest : 1;
                for (uint32_t length = shortest; length <= longest;
                     length = length == longest ? longest + 1 : next_length(length, longest)) {
                    const uint32_t bits = model.repeat(from, position, length);
                    if (bits == PARSE_NO_COST) {
                        continue;
                    }
                    parse_arrival next = from;
                    next.cost = from.cost + run_bits + bits;
                    next.from = here_index + static_cast<uint32_t>(slot);
                    next.literals = 0;
                    next.after_match = 1;
                    next.step_kind = PARSE_REPEAT;
                    next.run_share = 0;
                    relax<Model::ARRIVALS>(arrivals + (position + length) * Model::ARRIVALS, next);
                }
            }
        }
        // The repeat offsets in force here, as new offsets too (after a match
        // ZX0 and aPLib have no repeat match): each at its longest.
        match_candidate repeats[Model::ARRIVALS];
        int repeat_count = 0;
        if (Model::HAS_REPEAT) {
            for (int slot = 0; slot < Model::ARRIVALS; ++slot) {
                const parse_arrival& from = here[slot];
                if (from.cost == PARSE_NO_COST || from.repeat == 0 || from.repeat > position ||
                    from.repeat > Model::MAX_OFFSET) {
                    continue;
                }
                bool known = false;
                for (int i = 0; i < repeat_count && !known; ++i) {
                    known = repeats[i].offset == from.repeat;
                }
                if (!known) {
                    const uint32_t length = match_finder_length_at(finder, position, from.repeat);
                    if (length >= Model::MIN_MATCH) {
                        repeats[repeat_count++] = match_candidate{from.repeat, length};
                    }
                }
            }
        }
        // Matches at new offsets: only the cheapest arrival of each class can
        // gain, as the match's cost and the state it leaves are theirs alike.
        for (int match_class = 0; match_class < 2; ++match_class) {
            if (best_of_class[match_class] < 0) {
                continue;
            }
            const int slot = best_of_class[match_class];
            const parse_arrival& from = here[slot];
            const uint32_t run_bits = model.run(from.literals);
            // The arrival a match of `length` at `offset` makes from here, a
            // new offset's or a repeat's alike.
            const auto offer_match = [&](uint32_t offset, uint32_t length, uint32_t bits) {
                parse_arrival next = from;
                next.cost = from.cost + run_bits + bits;
                next.from = here_index + static_cast<uint32_t>(slot);
                next.repeat = static_cast<uint16_t>(offset);
                next.literals = 0;
                next.after_match = 1;
                next.step_kind = PARSE_MATCH;
                next.repeat_margin = margins[offset];
                next.run_share = 0;
                relax<Model::ARRIVALS>(arrivals + (position + length) * Model::ARRIVALS, next);
            };
            uint32_t shortest = Model::MIN_MATCH;
            for (int candidate = 0; candidate < found_count.count; ++candidate) {
                const uint32_t offset = found[candidate].offset;
                const uint32_t longest = found[candidate].length < remaining ? found[candidate].length : remaining;
                // Other offsets are tried at their longest only.
                if (candidate >= found_count.nearest) {
                    shortest = longest;
                }
                for (uint32_t length = shortest; length <= longest;
                     length = length == longest ? longest + 1 : next_length(length, longest)) {
                    const uint32_t bits = model.match(from, offset, length);
                    if (bits == PARSE_NO_COST) {
                        continue;
                    }
                    offer_match(offset, length, bits);
                }
                if (longest + 1 > shortest) {
                    shortest = longest + 1;
                }
            }
            for (int candidate = 0; candidate < repeat_count; ++candidate) {
                const uint32_t offset = repeats[candidate].offset;
                const uint32_t length = repeats[candidate].length < remaining ? repeats[candidate].length : remaining;
                const uint32_t bits = model.match(from, offset, length);
                if (bits == PARSE_NO_COST) {
                    continue;
                }
                offer_match(offset, length, bits);
            }
        }
    }

    // The cheapest way to end, end marker included.
    const parse_arrival* last = arrivals + size * Model::ARRIVALS;
    int best = -1;
    uint32_t best_bits = PARSE_NO_COST;
    for (int slot = 0; slot < Model::ARRIVALS; ++slot) {
        if (last[slot].cost == PARSE_NO_COST) {
            continue;
        }
        const uint32_t bits = last[slot].cost + model.run(last[slot].literals) + model.end(last[slot]);
        if (bits < best_bits) {
            best_bits = bits;
            best = slot;
        }
    }
    if (best < 0) {
        return false;
    }
    *total_bits = best_bits;
    // Back from the end, then the steps turned to stream order.
    size_t count = 0;
    uint32_t index = static_cast<uint32_t>(size * Model::ARRIVALS + static_cast<size_t>(best));
    while (arrivals[index].from != UINT32_MAX) {
        const parse_arrival& step = arrivals[index];
        const uint32_t length = index / Model::ARRIVALS - step.from / Model::ARRIVALS;
        const uint16_t offset = step.step_kind == PARSE_LITERAL ? 0 : step.repeat;
        workspace.steps[count++] = parse_step{offset, static_cast<uint16_t>(length), step.step_kind};
        index = step.from;
    }
    for (size_t low = 0, high = count; low + 1 < high; ++low, --high) {
        const parse_step swap = workspace.steps[low];
        workspace.steps[low] = workspace.steps[high - 1];
        workspace.steps[high - 1] = swap;
    }
    *step_count = count;
    return true;
}
