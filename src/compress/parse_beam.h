// The ways ("arrivals") the optimal parse keeps at each position: at most a
// beam of them, one for each repeat offset, last step and run class, the
// cheapest by rank; each found by a small key table while its position is
// near (within PARSE_WINDOW of the one being expanded), else by a scan.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t PARSE_NO_COST = UINT32_MAX;
constexpr int PARSE_ARRIVALS = 64;    // ways kept at each position, at most (a model may keep fewer)
constexpr size_t PARSE_WINDOW = 1024; // positions ahead with a key table (a power of two)
constexpr size_t PARSE_TABLE = 256;   // a key table's entries: twice the most arrivals (a power of two)
static_assert(PARSE_TABLE >= 2 * PARSE_ARRIVALS, "a key table stays at most half full");
static_assert((PARSE_TABLE & (PARSE_TABLE - 1)) == 0, "a key table's probes wrap by a mask");
static_assert(PARSE_ARRIVALS < 256, "a slot and its table entry fit a byte");

// One way to reach a position, in 12 bytes: a path over 64 KiB costs under
// 2^22 bits (no step costs 64 bits a byte), and its index under 2^22 too.
struct parse_arrival {
    uint32_t cost : 24;       // bits from the start of the stream
    uint32_t after_match : 2; // 1 after a match, 0 after a literal, 2 at the start
    uint32_t step_kind : 2;   // parse_kind of the step that arrived: its offset is repeat, its length how far from came
    uint32_t run_share : 4;   // half the open run's length code (at most 15): kept or dropped by cost + run_share
    uint32_t from : 26;       // the previous arrival's index (position * stride + slot), PARSE_START at the start
    uint32_t repeat_margin : 6; // at most this many bits more to code the repeat offset anew: its worth
    uint16_t repeat;            // the repeat offset in force (0: none yet)
    uint16_t literals;          // literals since the last match
};
static_assert(sizeof(parse_arrival) == 12, "the workspace holds PARSE_ARRIVALS arrivals a position");
constexpr uint32_t PARSE_START = (1u << 26) - 1;
constexpr uint32_t PARSE_MARGIN_MOST = 63;
constexpr uint32_t PARSE_RUN_SHARE_MOST = 15;
static_assert(65537u * PARSE_ARRIVALS < PARSE_START, "every arrival's index fits its field");
static_assert(65537u * 64u + 64u < (1u << 24), "every path's cost fits its field");

inline uint32_t arrival_rank(const parse_arrival& arrival)
{
    return arrival.cost + arrival.run_share;
}

// The arrival dropped first when a position's slots are full: the one whose
// cost is furthest past what its repeat offset could still save.
inline int32_t arrival_keep_rank(const parse_arrival& arrival)
{
    return static_cast<int32_t>(arrival_rank(arrival)) - arrival.repeat_margin;
}

// Arrivals with one key compete for one slot. A run of one literal and a
// longer one are kept apart: which pays less depends on what follows (one
// literal between repeat matches, or a long run), not on their costs now.
inline uint32_t arrival_key(const parse_arrival& arrival)
{
    const uint32_t run_class = arrival.literals < 2 ? arrival.literals : 2;
    return static_cast<uint32_t>(arrival.repeat) << 4 | static_cast<uint32_t>(arrival.after_match) << 2 | run_class;
}

struct parse_beam {
    parse_arrival* arrivals; // (size + 1) * stride
    uint8_t* count;          // size + 1: the slots used at each position
    uint8_t* worst;          // size + 1: the slot dropped next, once a windowed position is full
    uint8_t* tables;         // PARSE_WINDOW * PARSE_TABLE: slot + 1 by key, 0 for none
    uint32_t* table_keys;    // PARSE_WINDOW * PARSE_TABLE: each used entry's key, compared without the slot
    int32_t* ranks;          // PARSE_WINDOW * PARSE_ARRIVALS: each windowed slot's keep rank
    size_t size;
    size_t window_start; // the position being expanded
    size_t table_size;   // entries of a position's key table: a power of two, at most PARSE_TABLE
    int stride;          // slots a position has
    int beam;            // slots a position uses, at most stride
};

// count, worst and tables must hold size + 1, size + 1 and
// PARSE_WINDOW * PARSE_TABLE bytes, table_keys PARSE_WINDOW * PARSE_TABLE
// entries, ranks PARSE_WINDOW * PARSE_ARRIVALS
// entries, arrivals (size + 1) * stride. Costs stay below 2^31 bits.
void parse_beam_start(parse_beam& beam);
// Makes `position` the one being expanded: the window moves on by one.
void parse_beam_advance(parse_beam& beam, size_t position);
// A candidate at `position` ranking at or past this is dropped: the worst
// kept's rank once the position is full (INT32_MAX before, or beyond the window).
int32_t parse_beam_threshold(const parse_beam& beam, size_t position);
// Keeps the candidate at `position` if it is the cheapest of its key, and
// (when the slots are full) ranks before the worst kept.
void parse_beam_offer(parse_beam& beam, size_t position, const parse_arrival& candidate);
