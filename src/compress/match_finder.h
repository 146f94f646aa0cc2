// The match finder of the optimal parse: for each position in turn, the
// nearest offset for every longer match (each candidate longer than the one
// before, at a larger offset), and the length of a match at any given offset.
#pragma once

#include "compress/earlier_matches.h"

#include <cstddef>
#include <cstdint>

constexpr int MATCH_NEAREST_MOST = 32;
constexpr int MATCH_OTHERS_MOST = 256;
constexpr int MATCH_CANDIDATES_MOST = MATCH_NEAREST_MOST + MATCH_OTHERS_MOST;
constexpr uint32_t MATCH_LONGEST = 65535; // a length the decoders count in 16 bits

struct match_candidate {
    uint32_t offset;
    uint32_t length;
};

// The candidates at one position: first those each longer than the one
// before (every length's nearest offset), then other offsets of matches not
// longer, which may pay later as the repeat offset.
struct match_found {
    int nearest;
    int count;
};

// The first length told at one position (the longest match, when any was
// found there): inside a long match the next position goes on with it.
struct match_first_length {
    size_t position;
    bool told;
    match_candidate first;
};

struct match_finder {
    const uint8_t* input;
    size_t size;
    uint32_t min_match;
    uint32_t max_offset;
    int other_most;          // other offsets kept, at most MATCH_OTHERS_MOST
    uint32_t chain_steps;    // earlier places of a byte pair compared, at most, per position
    uint32_t carried_length; // a match longer at the position before goes on one byte shorter, unsearched
    uint32_t key_bytes;      // 2: places chained by their byte pair; 3 (a shortest match of 3): by a hash of three
    // 0: the chain walk goes as far as max_offset. Else it stops past this
    // offset, and a longer match farther off is the longest earlier match
    // (earlier_matches.h): for a format whose farther offsets all cost alike.
    uint32_t near_offset_most;
    uint16_t* earlier_lengths; // size: each position's longest earlier match, when near_offset_most is set
    uint16_t* earlier_offsets; // size: and its offset
    earlier_matches_scratch earlier_scratch;
    int32_t* head;      // 65,536: the last place of each byte pair or hash of three (-1: none yet)
    int32_t* chain;     // size: the place of the same pair before each place
    int32_t* run_start; // size: where the run of equal bytes holding each place starts
    size_t run_end;     // where the current position's run ends
    match_first_length current;
    match_first_length previous;
    // The lengths told at a position by offset, for the position of each
    // parity: known[parity][offset] holds position + 1 and the length (0 in
    // stamp: not known there).
    uint32_t* length_stamp; // 2 * MATCH_OFFSET_ENTRIES
    uint32_t* length_known; // 2 * MATCH_OFFSET_ENTRIES
};

constexpr size_t MATCH_HEAD_ENTRIES = 65536;
constexpr size_t MATCH_OFFSET_ENTRIES = 65536;

// head, chain and run_start must point at storage of MATCH_HEAD_ENTRIES, size
// and size entries, length_stamp and length_known at 2 * MATCH_OFFSET_ENTRIES;
// with near_offset_most set, earlier_lengths and earlier_offsets at size
// entries and earlier_scratch at earlier_matches_entries(size) each.
void match_finder_start(match_finder& finder, const uint8_t* input, size_t size, uint32_t min_match,
                        uint32_t max_offset, int other_most, uint32_t chain_steps, uint32_t carried_length,
                        uint32_t near_offset_most);
// The candidates at a position (called for every position, in order).
match_found match_finder_at(match_finder& finder, size_t position, match_candidate* found);
// The length of the match at this offset from the current position (0 when
// none), at most MATCH_LONGEST and what remains of the input.
uint32_t match_finder_length_at(match_finder& finder, size_t position, uint32_t offset);
