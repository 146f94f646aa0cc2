#include "compress/match_finder.h"

#include <cstring>

namespace {

// The place, in memory order, of the first nonzero byte of a word loaded
// from memory.
int first_differing_byte(uint64_t differ)
{
    const uint16_t probe = 1;
    uint8_t low = 0;
    std::memcpy(&low, &probe, 1);
    return low == 1 ? __builtin_ctzll(differ) / 8 : __builtin_clzll(differ) / 8;
}

// In a run of one byte value, the offsets within the run kept besides 1.
constexpr size_t RUN_OFFSETS_KEPT = 8;

// Eight bytes at a time while eight remain, then byte by byte.
uint32_t common_length(const uint8_t* input, size_t earlier, size_t position, uint32_t limit)
{
    if (limit == 0 || input[earlier] != input[position]) {
        return 0; // as most places compared differ at once
    }
    uint32_t length = 0;
    while (length + 8 <= limit) {
        uint64_t here = 0;
        uint64_t there = 0;
        std::memcpy(&here, input + position + length, 8);
        std::memcpy(&there, input + earlier + length, 8);
        const uint64_t differ = here ^ there;
        if (differ != 0) {
            // The first differing byte: the lowest in memory order.
            return length + static_cast<uint32_t>(first_differing_byte(differ));
        }
        length += 8;
    }
    while (length < limit && input[earlier + length] == input[position + length]) {
        ++length;
    }
    return length;
}

// The chains' key: the byte pair itself, or three bytes hashed to 16 bits
// (places of another three bytes are told apart by comparing).
uint32_t key_at(const uint8_t* input, size_t position, uint32_t key_bytes)
{
    const uint32_t pair = static_cast<uint32_t>(input[position]) << 8 | input[position + 1];
    if (key_bytes == 2) {
        return pair;
    }
    return ((pair << 8 | input[position + 2]) * 2654435761u) >> 16;
}

// The length at an offset (at most the position), one shorter than at the
// position before when that is known (it was compared to its end, not cut
// at the longest).
uint32_t length_from(const match_finder& finder, size_t position, uint32_t offset, uint32_t limit)
{
    const size_t before = MATCH_OFFSET_ENTRIES - (position & 1) * MATCH_OFFSET_ENTRIES + offset;
    if (position > 0 && finder.length_stamp[before] == position) {
        const uint32_t known = finder.length_known[before];
        if (known > 0 && known < MATCH_LONGEST) {
            return known - 1;
        }
    }
    return common_length(finder.input, position - offset, position, limit);
}

uint32_t length_limit(const match_finder& finder, size_t position)
{
    const size_t remaining = finder.size - position;
    return remaining < MATCH_LONGEST ? static_cast<uint32_t>(remaining) : MATCH_LONGEST;
}

void remember(match_finder& finder, uint32_t offset, uint32_t length)
{
    match_first_length& lengths = finder.current;
    if (!lengths.told) {
        lengths.first = match_candidate{offset, length};
        lengths.told = true;
    }
    // The first length told for an offset stands.
    const size_t place = (lengths.position & 1) * MATCH_OFFSET_ENTRIES + offset;
    if (finder.length_stamp[place] != lengths.position + 1) {
        finder.length_stamp[place] = static_cast<uint32_t>(lengths.position + 1);
        finder.length_known[place] = length;
    }
}

} // namespace

void match_finder_start(match_finder& finder, const uint8_t* input, size_t size, uint32_t min_match,
                        uint32_t max_offset, int other_most, uint32_t chain_steps, uint32_t carried_length,
                        uint32_t near_offset_most)
{
    finder.near_offset_most = near_offset_most < max_offset ? near_offset_most : 0;
    if (finder.near_offset_most != 0) {
        find_earlier_matches(input, size, finder.earlier_scratch, finder.earlier_lengths, finder.earlier_offsets);
    }
    finder.chain_steps = chain_steps;
    finder.carried_length = carried_length;
    finder.key_bytes = min_match >= 3 ? 3 : 2;
    finder.other_most = other_most < MATCH_OTHERS_MOST ? other_most : MATCH_OTHERS_MOST;
    finder.input = input;
    finder.size = size;
    finder.min_match = min_match;
    finder.max_offset = max_offset;
    for (size_t i = 0; i < MATCH_HEAD_ENTRIES; ++i) {
        finder.head[i] = -1;
    }
    for (size_t i = 0; i < size; ++i) {
        finder.run_start[i] = i > 0 && input[i] == input[i - 1] ? finder.run_start[i - 1] : static_cast<int32_t>(i);
    }
    finder.run_end = 0;
    finder.current.position = SIZE_MAX;
    finder.current.told = false;
    finder.previous = finder.current;
    for (size_t i = 0; i < 2 * MATCH_OFFSET_ENTRIES; ++i) {
        finder.length_stamp[i] = 0;
    }
}

match_found match_finder_at(match_finder& finder, size_t position, match_candidate* found)
{
    const uint8_t* input = finder.input;
    finder.previous = finder.current;
    finder.current.position = position;
    finder.current.told = false;
    if (position >= finder.run_end) {
        size_t end = position + 1;
        while (end < finder.size && input[end] == input[position]) {
            ++end;
        }
        finder.run_end = end;
    }
    if (position + finder.key_bytes > finder.size) {
        return match_found{0, 0};
    }
    const uint32_t limit = length_limit(finder, position);
    const uint32_t pair = key_at(input, position, finder.key_bytes);
    int count = 0;
    match_candidate others[MATCH_OTHERS_MOST];
    int other_count = 0;

    // Inside a long match the same offset goes on, one byte shorter.
    const match_first_length& previous = finder.previous;
    if (previous.position + 1 == position && previous.told) {
        const match_candidate& longest = previous.first;
        if (longest.length > finder.carried_length && longest.length < MATCH_LONGEST) {
            found[count++] = match_candidate{longest.offset, longest.length - 1};
        }
    }
    if (count == 0 && limit >= finder.min_match) {
        uint32_t best = finder.min_match - 1;
        uint32_t steps = 0;
        // In a run of one byte value every earlier place of the pair is in
        // such a run too: of the current run only the nearest place counts
        // (all reach its end alike), of an earlier one only the place whose
        // run ends as many bytes on as this one (the others stop short).
        const bool in_run = input[position] == input[position + 1] &&
                            (finder.key_bytes == 2 || input[position] == input[position + 2]);
        const size_t run_left = finder.run_end - position;
        const uint32_t walk_most = finder.near_offset_most != 0 ? finder.near_offset_most : finder.max_offset;
        int32_t earlier = finder.head[pair];
        while (earlier >= 0 && steps < finder.chain_steps) {
            ++steps;
            int32_t next = finder.chain[earlier];
            size_t place = static_cast<size_t>(earlier);
            if (in_run) {
                const int32_t start = finder.run_start[earlier];
                next = finder.chain[start];
                if (start == finder.run_start[position]) {
                    // The run's nearer offsets past 1 reach its end alike: kept
                    // as offsets that may pay later as the repeat offset (2 for
                    // a map's 16-bit entries).
                    const size_t reach = run_left < limit ? run_left : limit;
                    const size_t behind = position - static_cast<size_t>(start);
                    for (size_t back = 2; back <= RUN_OFFSETS_KEPT && back <= behind && reach > finder.min_match &&
                                          other_count < finder.other_most;
                         ++back) {
                        others[other_count++] =
                            match_candidate{static_cast<uint32_t>(back), static_cast<uint32_t>(reach)};
                    }
                } else {
                    const size_t its_end = place + finder.key_bytes; // the first place met is the run's last key
                    // A shorter run reaches farthest from its start; a run
                    // as long, from where its end lines up with this one's.
                    place = its_end < static_cast<size_t>(start) + run_left ? static_cast<size_t>(start)
                                                                            : its_end - run_left;
                }
            }
            earlier = next;
            const uint32_t offset = static_cast<uint32_t>(position - place);
            if (offset > walk_most) {
                break;
            }
            const bool longer = input[place + best] == input[position + best];
            if (!longer && other_count == finder.other_most) {
                continue;
            }
            const uint32_t length = length_from(finder, position, offset, limit);
            if (length > best) {
                found[count++] = match_candidate{offset, length};
                best = length;
                if (best == limit || count == MATCH_NEAREST_MOST) {
                    break;
                }
            } else if (length > finder.min_match && other_count < finder.other_most) {
                others[other_count++] = match_candidate{offset, length};
            }
        }
        if (finder.near_offset_most != 0) {
            // Farther off only the longest counts.
            const uint32_t far = finder.earlier_lengths[position] < limit ? finder.earlier_lengths[position] : limit;
            if (far > best && finder.earlier_offsets[position] <= finder.max_offset) {
                count -= count == MATCH_NEAREST_MOST ? 1 : 0;
                found[count++] = match_candidate{finder.earlier_offsets[position], far};
            }
        }
    }
    finder.chain[position] = finder.head[pair];
    finder.head[pair] = static_cast<int32_t>(position);

    // The longest first, for the next position's carry.
    if (count > 0) {
        remember(finder, found[count - 1].offset, found[count - 1].length);
        for (int i = 0; i + 1 < count; ++i) {
            remember(finder, found[i].offset, found[i].length);
        }
    }
    for (int i = 0; i < other_count; ++i) {
        found[count + i] = others[i];
        remember(finder, others[i].offset, others[i].length);
    }
    return match_found{count, count + other_count};
}

uint32_t match_finder_length_at(match_finder& finder, size_t position, uint32_t offset)
{
    const size_t here = (position & 1) * MATCH_OFFSET_ENTRIES + offset;
    if (finder.length_stamp[here] == position + 1) {
        return finder.length_known[here];
    }
    // An offset past the position was 0 at the position before too.
    const uint32_t length = offset <= position ? length_from(finder, position, offset, length_limit(finder, position))
                                               : 0;
    remember(finder, offset, length);
    return length;
}
