// The longest earlier match at every position of an input, found through its
// suffix array: where only a match's length counts past some offset (LZSA1
// codes every offset over 256 in two bytes), one search of the whole input
// tells each position's longest at once, in place of a long chain walk there.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t EARLIER_MATCHES_LARGEST = 65536; // lengths and offsets in 16 bits

// Storage for the search: four arrays of earlier_matches_entries(size) each.
struct earlier_matches_scratch {
    int32_t* order;  // the suffixes' starts in sorted order
    int32_t* rank;   // each start's place in that order
    int32_t* spare;  // a sort's other half, then the common prefix of each sorted neighbour
    int32_t* counts; // a counting sort's buckets, then the stack of the nearest-earlier search
};

size_t earlier_matches_entries(size_t size);

// For each position, the longest match with an earlier start (the copy may
// overlap the position, as every decoder copies byte by byte) in lengths[]
// (0: none), and the nearest offset of the two sorted neighbours that give it
// in offsets[]. size at most EARLIER_MATCHES_LARGEST; pure over its arrays.
void find_earlier_matches(const uint8_t* input, size_t size, const earlier_matches_scratch& scratch, uint16_t* lengths,
                          uint16_t* offsets);
