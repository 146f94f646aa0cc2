// The optimal parse every format shares: a forward dynamic programme over the
// input's positions, each holding the cheapest ways ("arrivals") to reach it,
// told apart by the repeat offset in force, whether a match came last and the
// open run. A format supplies its exact bit costs (a model); the parse returns
// the cheapest path as steps for the format's writer. Formats with a repeat
// offset take two passes: a narrow one, then a full one that also tries the
// offsets the first path used and saw (parse_offsets.h); the cheaper path
// stands, and local edits then polish it (parse_polish.h).
#pragma once

#include "compress/match_finder.h"
#include "compress/parse_beam.h"
#include "compress/parse_offsets.h"
#include "compress/parse_polish.h"

#include <cstddef>
#include <cstdint>


struct parse_workspace {
    parse_arrival* arrivals; // (input_size + 1) * PARSE_ARRIVALS
    parse_step* steps;       // input_size + 1: the path
    parse_step* best_steps;  // input_size + 1: the cheapest path of the passes so far
    parse_memory memory;     // what one pass leaves the next
    uint8_t* slot_counts;    // input_size + 1
    uint8_t* worst_slots;    // input_size + 1
    uint8_t* key_tables;     // PARSE_WINDOW * PARSE_TABLE
    uint32_t* table_keys;    // PARSE_WINDOW * PARSE_TABLE
    int32_t* keep_ranks;     // PARSE_WINDOW * PARSE_ARRIVALS
    match_finder finder;
};

namespace parse_detail {

constexpr int PASSES = 2;
constexpr int FIRST_PASS_BEAM = 4; // the first pass only finds a path for the next to start from
constexpr uint32_t NARROW_CHAIN_STEPS = 1024;

// Lengths past this many are tried only where a length's cost can change
// (just either side of a power of two) and at the longest: a long match is
// cut only where that saves bits.
constexpr uint32_t EVERY_LENGTH_UP_TO = 64;

// A new match's repeat offset counts for its margin only when it matches two
// bytes again within this many positions of the match's end.
constexpr size_t REPEAT_LIVE_SPAN = 8;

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

// Arrivals that cut a long repeat match short, at most: the cheapest few.
constexpr int REPEAT_CUTTERS = 8;

// The cost (run included) of the REPEAT_CUTTERS-th cheapest arrival here that
// may take a repeat match: arrivals costing more take long ones whole.
template <class Model>
uint32_t repeat_cutting_cost(const Model& model, const parse_arrival* here, int used, size_t position)
{
    uint32_t cheapest[REPEAT_CUTTERS]; // ascending
    int count = 0;
    for (int slot = 0; slot < used; ++slot) {
        const parse_arrival& from = here[slot];
        if (from.repeat == 0 || from.repeat > position || !model.repeat_allowed(from)) {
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

// The ways here by repeat offset: first[slot] for the first way with each
// offset (each offset is tried once as a new one), cheapest[slot] for the
// cheapest (its run paid) of those that may take a repeat match: from any
// other such way the match leaves the same way behind, only dearer.
template <class Model>
void ways_by_repeat(const Model& model, const parse_arrival* here, int used, size_t position, bool* first,
                    bool* cheapest)
{
    constexpr int TABLE = 2 * PARSE_ARRIVALS; // at most half full
    static_assert((TABLE & (TABLE - 1)) == 0, "the probes wrap by a mask");
    static_assert(PARSE_ARRIVALS <= INT8_MAX, "a slot fits the table's entries");
    int8_t first_slot[TABLE];    // the first way with the entry's offset, or -1
    int8_t cheapest_slot[TABLE]; // the cheapest that may repeat, or -1
    for (int i = 0; i < TABLE; ++i) {
        first_slot[i] = -1;
    }
    for (int slot = 0; slot < used; ++slot) {
        const parse_arrival& from = here[slot];
        first[slot] = false;
        cheapest[slot] = false;
        if (from.repeat == 0 || from.repeat > position) {
            continue;
        }
        uint32_t place = (from.repeat * 2654435761u) >> 24 & (TABLE - 1);
        while (first_slot[place] >= 0 && here[first_slot[place]].repeat != from.repeat) {
            place = (place + 1) & (TABLE - 1);
        }
        if (first_slot[place] < 0) {
            first_slot[place] = static_cast<int8_t>(slot);
            cheapest_slot[place] = -1;
            first[slot] = true;
        }
        if (!model.repeat_allowed(from)) {
            continue;
        }
        const int held = cheapest_slot[place];
        const uint32_t cost = from.cost + model.run(from.literals);
        if (held < 0 || cost < here[held].cost + model.run(here[held].literals)) {
            if (held >= 0) {
                cheapest[held] = false;
            }
            cheapest_slot[place] = static_cast<int8_t>(slot);
            cheapest[slot] = true;
        }
    }
}

// Whether the offset matches two bytes again soon after `position`.
inline bool repeat_live(const uint8_t* input, size_t size, size_t position, uint32_t offset)
{
    for (size_t at = position; at < position + REPEAT_LIVE_SPAN && at + 1 < size; ++at) {
        if (input[at] == input[at - offset] && input[at + 1] == input[at + 1 - offset]) {
            return true;
        }
    }
    return false;
}

// Each offset's margin: the most bits a new match at it costs past a repeat
// match of the same length.
template <class Model> void repeat_margins(const Model& model, size_t size, uint8_t* margins)
{
    parse_arrival after_literal{};
    after_literal.after_match = 0;
    const uint32_t farthest = size < Model::MAX_OFFSET ? static_cast<uint32_t>(size) : Model::MAX_OFFSET;
    for (uint32_t offset = 0; offset <= farthest; ++offset) {
        margins[offset] = 0; // no repeat offset, no margin
    }
    for (uint32_t offset = 1; Model::HAS_REPEAT && offset <= farthest; ++offset) {
        uint32_t most = 0;
        for (uint32_t length = 2; length <= 16; ++length) {
            const uint32_t coded = model.match(after_literal, offset, length);
            const uint32_t again = model.repeat(after_literal, 0, length);
            if (coded != PARSE_NO_COST && again != PARSE_NO_COST && coded > again && coded - again > most) {
                most = coded - again;
            }
        }
        margins[offset] = static_cast<uint8_t>(most < PARSE_MARGIN_MOST ? most : PARSE_MARGIN_MOST);
    }
}

// One pass: the cheapest path under this beam, in workspace.steps.
template <class Model>
bool parse_pass(const Model& model, const uint8_t* input, size_t size, parse_workspace& workspace, int beam_width,
                const uint8_t* margins, size_t* step_count, uint32_t* total_bits)
{
    constexpr int STRIDE = Model::ARRIVALS;
    parse_arrival* arrivals = workspace.arrivals;
    parse_beam beam{arrivals,
                    workspace.slot_counts,
                    workspace.worst_slots,
                    workspace.key_tables,
                    workspace.table_keys,
                    workspace.keep_ranks,
                    size,
                    0,
                    0,
                    STRIDE,
                    beam_width};
    parse_beam_start(beam);
    for (size_t i = 0; Model::HAS_REPEAT && i < PARSE_TRIED_ENTRIES; ++i) {
        workspace.memory.tried[i] = 0; // this pass tries each offset anew
    }
    parse_arrival start{};
    start.cost = 0;
    start.from = PARSE_START;
    start.repeat = Model::INITIAL_REPEAT;
    start.after_match = 2;
    parse_beam_offer(beam, 0, start);

    parse_memory& memory = workspace.memory;
    match_finder& finder = workspace.finder;
    // The narrow first pass keeps only the other offsets it records.
    const bool narrow = beam_width < Model::ARRIVALS;
    match_finder_start(finder, input, size, Model::MIN_MATCH, Model::MAX_OFFSET,
                       narrow ? PARSE_SEEN_PER_POSITION - 1 : Model::OTHER_OFFSETS,
                       narrow ? NARROW_CHAIN_STEPS : Model::CHAIN_STEPS, Model::CARRIED_LENGTH,
                       Model::NEAR_OFFSET_MOST);
    match_candidate found[MATCH_CANDIDATES_MOST];
    match_candidate extra[PARSE_OFFSETS_MOST];
    size_t path_low = 0;

    for (size_t position = 0; position < size; ++position) {
        parse_beam_advance(beam, position);
        parse_arrival* here = arrivals + position * STRIDE;
        const int used = workspace.slot_counts[position];
        const uint32_t here_index = static_cast<uint32_t>(position * STRIDE);
        const match_found found_count = match_finder_at(finder, position, found);
        if (Model::HAS_REPEAT && memory.path_count == 0) {
            parse_remember_seen(memory, position, found, found_count);
        }
        const uint32_t remaining = static_cast<uint32_t>(size - position);

        int best_of_class[2] = {-1, -1};
        uint32_t best_cost_of_class[2] = {PARSE_NO_COST, PARSE_NO_COST};
        // Inside a long run or repeat every repeat offset reaches far alike:
        // only the few cheapest arrivals that may repeat cut such a repeat
        // match short; the others take it whole (else each of them tries
        // every length, and a run after varied data costs seconds).
        uint32_t cutting_cost = PARSE_NO_COST; // the costliest arrival that cuts
        bool cutting_known = false;
        bool first_with_repeat[PARSE_ARRIVALS];
        bool repeats_from[PARSE_ARRIVALS];
        if (Model::HAS_REPEAT) {
            ways_by_repeat(model, here, used, position, first_with_repeat, repeats_from);
        }
        for (int slot = 0; slot < used; ++slot) {
            const parse_arrival& from = here[slot];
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
                    const uint32_t share = model.run(next.literals) / 2;
                    next.run_share = share < PARSE_RUN_SHARE_MOST ? share : PARSE_RUN_SHARE_MOST;
                    parse_beam_offer(beam, position + 1, next);
                }
            }
            // A match at the repeat offset.
            if (Model::HAS_REPEAT && repeats_from[slot]) {
                const uint32_t longest = match_finder_length_at(finder, position, from.repeat);
                if (longest > Model::CARRIED_LENGTH && !cutting_known) {
                    cutting_cost = repeat_cutting_cost(model, here, used, position);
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
                    parse_beam_offer(beam, position + length, next);
                }
            }
        }
        // The repeat offsets in force here, as new offsets too (after a match
        // ZX0 and aPLib have no repeat match): each at its longest.
        match_candidate repeats[STRIDE];
        int repeat_count = 0;
        int extra_count = 0;
        if (Model::HAS_REPEAT) {
            for (int slot = 0; slot < used; ++slot) {
                const parse_arrival& from = here[slot];
                if (!first_with_repeat[slot] || from.repeat > Model::MAX_OFFSET) {
                    continue;
                }
                const uint32_t length = match_finder_length_at(finder, position, from.repeat);
                if (length >= Model::MIN_MATCH) {
                    repeats[repeat_count++] = match_candidate{from.repeat, length};
                }
            }
            extra_count = parse_extra_offsets<Model>(memory, &path_low, finder, position, found, found_count, extra);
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
            // The arrival a match of `length` at `offset` makes from here.
            const auto offer_match = [&](uint32_t offset, uint32_t length, uint32_t bits) {
                const uint32_t cost = from.cost + run_bits + bits;
                // Dropped even at its offset's whole margin: not worth the
                // look ahead that tells the margin.
                if (static_cast<int32_t>(cost) - margins[offset] >= parse_beam_threshold(beam, position + length)) {
                    return;
                }
                parse_arrival next = from;
                next.cost = cost;
                next.from = here_index + static_cast<uint32_t>(slot);
                next.repeat = static_cast<uint16_t>(offset);
                next.literals = 0;
                next.after_match = 1;
                next.step_kind = PARSE_MATCH;
                next.repeat_margin = repeat_live(input, size, position + length, offset) ? margins[offset] : 0;
                next.run_share = 0;
                parse_beam_offer(beam, position + length, next);
            };
            // Each length from `shortest` to the offset's longest here.
            const auto offer_lengths = [&](uint32_t offset, uint32_t shortest, uint32_t longest) {
                for (uint32_t length = shortest; length <= longest;
                     length = length == longest ? longest + 1 : next_length(length, longest)) {
                    const uint32_t bits = model.match(from, offset, length);
                    if (bits != PARSE_NO_COST) {
                        offer_match(offset, length, bits);
                    }
                }
            };
            uint32_t shortest = Model::MIN_MATCH;
            for (int candidate = 0; candidate < found_count.count; ++candidate) {
                const uint32_t offset = found[candidate].offset;
                const uint32_t longest = found[candidate].length < remaining ? found[candidate].length : remaining;
                // Other offsets are tried at their longest only.
                offer_lengths(offset, candidate >= found_count.nearest ? longest : shortest, longest);
                if (longest + 1 > shortest) {
                    shortest = longest + 1;
                }
            }
            for (int candidate = 0; candidate < extra_count; ++candidate) {
                const uint32_t longest = extra[candidate].length < remaining ? extra[candidate].length : remaining;
                // Past CARRIED_LENGTH (a long run, where every extra offset
                // reaches as far) at its longest only: else each of them
                // tries some 90 lengths at every position, and 64 KiB of one
                // value takes seconds.
                offer_lengths(extra[candidate].offset, longest > Model::CARRIED_LENGTH ? longest : Model::MIN_MATCH,
                              longest);
            }
            for (int candidate = 0; candidate < repeat_count; ++candidate) {
                const uint32_t longest = repeats[candidate].length < remaining ? repeats[candidate].length : remaining;
                offer_lengths(repeats[candidate].offset, longest, longest);
            }
        }
    }

    // The cheapest way to end, end marker included.
    const parse_arrival* last = arrivals + size * STRIDE;
    int best = -1;
    uint32_t best_bits = PARSE_NO_COST;
    for (int slot = 0; slot < workspace.slot_counts[size]; ++slot) {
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
    uint32_t index = static_cast<uint32_t>(size * STRIDE + static_cast<size_t>(best));
    while (arrivals[index].from != PARSE_START) {
        const parse_arrival& step = arrivals[index];
        const uint32_t length = index / STRIDE - step.from / STRIDE;
        const uint16_t offset = step.step_kind == PARSE_LITERAL ? 0 : step.repeat;
        workspace.steps[count++] =
            parse_step{offset, static_cast<uint16_t>(length), static_cast<uint8_t>(step.step_kind)};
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

// The matches of a path, each with its start, for the next pass.
inline size_t path_matches(const parse_step* steps, size_t step_count, parse_step* matches)
{
    size_t count = 0;
    size_t position = 0;
    for (size_t i = 0; i < step_count; ++i) {
        if (steps[i].kind != PARSE_LITERAL) {
            matches[count++] = parse_step{steps[i].offset, static_cast<uint16_t>(position), steps[i].kind};
        }
        position += steps[i].length;
    }
    return count;
}

} // namespace parse_detail

// The cheapest path found through the input under the model's costs: its
// steps in workspace.steps, their number in *step_count and the stream's size
// in bits in *total_bits; false when no path exists.
// Model:
//   ARRIVALS (at most PARSE_ARRIVALS), OTHER_OFFSETS (offsets beyond the
//   nearest per length, for formats with a repeat offset), CHAIN_STEPS (the
//   match finder's effort), CARRIED_LENGTH (past this length a match goes on
//   at the next position unsearched: long runs and repeats stay quick),
//   NEAR_OFFSET_MOST (0, or the offset past which every offset costs alike:
//   there only each position's longest match is found),
//   MIN_MATCH, MAX_OFFSET, HAS_REPEAT, INITIAL_REPEAT, COUNTS_LITERALS (a
//   run's length is stored, so a run is at most PARSE_LONGEST);
//   uint32_t literal(const parse_arrival&, const uint8_t* input, size_t position)
//   uint32_t run(uint32_t literals): the code of a run's length, paid when it ends
//   uint32_t match(const parse_arrival&, uint32_t offset, uint32_t length)
//   bool repeat_allowed(const parse_arrival&)
//   uint32_t repeat(const parse_arrival&, size_t position, uint32_t length)
//   uint32_t end(const parse_arrival&)
//   int match_class(const parse_arrival&): arrivals of one class pay alike for a new match
template <class Model>
bool optimal_parse(const Model& model, const uint8_t* input, size_t size, parse_workspace& workspace,
                   size_t* step_count, uint32_t* total_bits)
{
    using namespace parse_detail;
    static_assert(Model::ARRIVALS <= PARSE_ARRIVALS, "the workspace holds PARSE_ARRIVALS a position");
    static_assert(Model::MAX_OFFSET < 65536, "offsets in 16 bits");
    uint8_t margins[65536];
    repeat_margins(model, size, margins);
    workspace.memory.path_count = 0;
    const int passes = Model::HAS_REPEAT ? PASSES : 1;
    const int first_beam = passes > 1 && FIRST_PASS_BEAM < Model::ARRIVALS ? FIRST_PASS_BEAM : Model::ARRIVALS;
    if (!parse_pass(model, input, size, workspace, first_beam, margins, step_count, total_bits)) {
        return false;
    }
    for (int pass = 1; pass < passes; ++pass) {
        parse_step* kept = workspace.best_steps;
        for (size_t i = 0; i < *step_count; ++i) {
            kept[i] = workspace.steps[i];
        }
        workspace.memory.path_count = path_matches(kept, *step_count, workspace.memory.path_matches);
        size_t count = 0;
        uint32_t bits = 0;
        if (!parse_pass(model, input, size, workspace, Model::ARRIVALS, margins, &count, &bits) ||
            bits >= *total_bits) {
            // No cheaper path: the one before stands, and the next pass would
            // start from the same.
            for (size_t i = 0; i < *step_count; ++i) {
                workspace.steps[i] = kept[i];
            }
            break;
        }
        *step_count = count;
        *total_bits = bits;
    }
    if (Model::HAS_REPEAT) {
        // The ways are spent: their storage holds the polish's states, the
        // kept path's its plan.
        polish_path(model, input, size, workspace.steps, step_count, total_bits, workspace.best_steps,
                    workspace.arrivals);
    }
    return true;
}
