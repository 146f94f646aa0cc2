// Offsets the optimal parse tries at a position besides the match finder's:
// those that may pay later as the repeat offset. A farther offset costs as
// much as the nearest, or a little more, and the next repeat match pays for
// the choice; the finder, which keeps each length's nearest, misses them.
// Told by the previous pass's path, by how much of what follows the offset
// repeats, and by the offsets found where a match would end.
#pragma once

#include "compress/match_finder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int PARSE_OFFSETS_MOST = 32;     // extra offsets at one position, at most
constexpr int PARSE_SEEN_PER_POSITION = 4; // offsets the first pass records at each position

constexpr uint32_t PARSE_LONGEST = 65535; // a run or match length the decoders count in 16 bits

enum parse_kind : uint8_t {
    PARSE_LITERAL,
    PARSE_MATCH,  // a match at a new offset
    PARSE_REPEAT, // a match at the repeat offset
};

// One step of a path, in stream order.
struct parse_step {
    uint16_t offset;
    uint16_t length;
    uint8_t kind;
};

// What the passes before leave for the next: the matches of the cheapest path
// (their start in `length`) and the offsets the finder saw at each position.
struct parse_memory {
    parse_step* path_matches; // input_size + 1
    size_t path_count;        // 0 in the first pass
    uint16_t* seen;           // (input_size + 1) * PARSE_SEEN_PER_POSITION: the longest's, then others
    uint32_t* tried;          // PARSE_TRIED_ENTRIES: scratch, the position each offset was last tried at
};

constexpr size_t PARSE_TRIED_ENTRIES = 65536;

namespace parse_offsets_detail {

constexpr uint32_t PATH_AHEAD = 64;  // the path's matches starting this far on count
constexpr int SCORED_KEPT = 4;       // offsets kept by how much of what follows they repeat
constexpr int SCORED_CHAIN = 64;     // earlier places of the byte pair scored, at most
constexpr size_t SCORED_SPAN = 16;   // bytes after the pair compared
constexpr size_t LANDING_SPAN = 8;   // positions from a match's end whose offsets count
constexpr size_t UPCOMING_SPAN = 16; // positions ahead whose longest match's offset counts

struct offset_list {
    match_candidate* offsets; // PARSE_OFFSETS_MOST
    int count;
    uint32_t* tried; // by offset: the position + 1 it was last tried at
    size_t position;
};

inline void add_offset(offset_list& list, match_finder& finder, uint32_t offset, uint32_t max_offset,
                       uint32_t min_match)
{
    if (list.count == PARSE_OFFSETS_MOST || offset == 0 || offset > list.position || offset > max_offset ||
        list.tried[offset] == list.position + 1) {
        return;
    }
    list.tried[offset] = static_cast<uint32_t>(list.position + 1);
    const uint32_t length = match_finder_length_at(finder, list.position, offset);
    if (length >= min_match) {
        list.offsets[list.count++] = match_candidate{offset, length};
    }
}

// How many of the SCORED_SPAN bytes from `position` (those before `size`)
// equal the bytes as far from `place`: eight at a time where all are there.
inline int equal_bytes(const uint8_t* input, size_t place, size_t position, size_t size)
{
    static_assert(SCORED_SPAN % 8 == 0, "whole words");
    if (position + SCORED_SPAN > size) {
        int score = 0;
        for (size_t k = 0; position + k < size && k < SCORED_SPAN; ++k) {
            score += input[position + k] == input[place + k] ? 1 : 0;
        }
        return score;
    }
    constexpr uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7Full;
    int score = 0;
    for (size_t k = 0; k < SCORED_SPAN; k += 8) {
        uint64_t here = 0;
        uint64_t there = 0;
        std::memcpy(&here, input + position + k, 8);
        std::memcpy(&there, input + place + k, 8);
        const uint64_t differ = here ^ there;
        // The top bit of each byte set where the byte is zero: equal bytes.
        const uint64_t zero = ~(((differ & LOW_SEVEN) + LOW_SEVEN) | differ | LOW_SEVEN);
        score += static_cast<int>(((zero >> 7) * 0x0101010101010101ull) >> 56); // their count, summed in the top byte
    }
    return score;
}

// The earlier places of this position's byte pair whose offset repeats the
// most of the bytes after it, most first.
inline int scored_offsets(const match_finder& finder, size_t position, uint32_t max_offset, uint32_t* kept)
{
    const uint8_t* input = finder.input;
    if (finder.key_bytes != 2 || position + 2 >= finder.size) {
        return 0;
    }
    int score_of[SCORED_KEPT];
    int count = 0;
    int32_t earlier = finder.chain[position];
    for (int step = 0; earlier >= 0 && step < SCORED_CHAIN; ++step, earlier = finder.chain[earlier]) {
        const size_t place = static_cast<size_t>(earlier);
        const uint32_t offset = static_cast<uint32_t>(position - place);
        if (offset > max_offset) {
            break;
        }
        if (input[place] != input[position] || input[place + 1] != input[position + 1]) {
            continue;
        }
        const int score = equal_bytes(input, place + 2, position + 2, finder.size);
        if (count == SCORED_KEPT && score <= score_of[SCORED_KEPT - 1]) {
            continue;
        }
        int at = count < SCORED_KEPT ? count++ : SCORED_KEPT - 1;
        while (at > 0 && score_of[at - 1] < score) {
            score_of[at] = score_of[at - 1];
            kept[at] = kept[at - 1];
            --at;
        }
        score_of[at] = score;
        kept[at] = offset;
    }
    return count;
}

} // namespace parse_offsets_detail

// Records what the finder found here, in the first pass.
inline void parse_remember_seen(parse_memory& memory, size_t position, const match_candidate* found,
                                match_found found_count)
{
    uint16_t* seen = memory.seen + position * PARSE_SEEN_PER_POSITION;
    for (int k = 0; k < PARSE_SEEN_PER_POSITION; ++k) {
        const int candidate = k == 0 ? found_count.nearest - 1 : found_count.nearest + k - 1;
        seen[k] = candidate >= 0 && candidate < found_count.count ? static_cast<uint16_t>(found[candidate].offset) : 0;
    }
}

// The extra offsets at this position, each with its longest match here.
// *path_low walks the previous path's matches along with the position.
template <class Model>
int parse_extra_offsets(const parse_memory& memory, size_t* path_low, match_finder& finder, size_t position,
                        const match_candidate* found, match_found found_count, match_candidate* extra)
{
    using namespace parse_offsets_detail;
    offset_list list{};
    list.offsets = extra;
    list.tried = memory.tried;
    list.position = position;
    const size_t size = finder.size;
    const auto add = [&](uint32_t offset) { add_offset(list, finder, offset, Model::MAX_OFFSET, Model::MIN_MATCH); };
    // The previous path's offsets a little ahead.
    while (*path_low < memory.path_count && memory.path_matches[*path_low].length < position) {
        ++*path_low;
    }
    for (size_t i = *path_low; i < memory.path_count && memory.path_matches[i].length <= position + PATH_AHEAD; ++i) {
        add(memory.path_matches[i].offset);
    }
    uint32_t scored[SCORED_KEPT];
    const int scored_count = scored_offsets(finder, position, Model::MAX_OFFSET, scored);
    for (int i = 0; i < scored_count; ++i) {
        add(scored[i]);
    }
    if (memory.path_count > 0) {
        // The offsets found just where each match would end, and the longest
        // matches' a little ahead.
        for (int c = 0; c < found_count.nearest && list.count < PARSE_OFFSETS_MOST; ++c) {
            const size_t end = position + found[c].length;
            for (size_t at = end; at < end + LANDING_SPAN && at < size; ++at) {
                const uint16_t* seen = memory.seen + at * PARSE_SEEN_PER_POSITION;
                for (int k = 0; k < PARSE_SEEN_PER_POSITION; ++k) {
                    if (seen[k] != found[c].offset) {
                        add(seen[k]);
                    }
                }
            }
        }
        for (size_t at = position + 1; at <= position + UPCOMING_SPAN && at < size; ++at) {
            add(memory.seen[at * PARSE_SEEN_PER_POSITION]);
        }
    }
    return list.count;
}
