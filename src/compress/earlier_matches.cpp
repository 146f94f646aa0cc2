#include "compress/earlier_matches.h"

#include <climits>

namespace {

// Sorts the suffixes by prefix doubling: sorted by their first byte, then by
// their first 2, 4, 8... bytes, each round a counting sort of pairs of the
// round before's ranks, until every suffix has a rank of its own. A round
// costs a few passes over the input, and a 64 KiB input needs at most 17.
void sort_suffixes(const uint8_t* input, int32_t n, int32_t* order, int32_t* rank, int32_t* spare, int32_t* counts)
{
    for (int32_t value = 0; value < 256; ++value) {
        counts[value] = 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        ++counts[input[i]];
    }
    for (int32_t value = 0, start = 0; value < 256; ++value) {
        const int32_t count = counts[value];
        counts[value] = start;
        start += count;
    }
    for (int32_t i = 0; i < n; ++i) {
        order[counts[input[i]]++] = i;
    }
    int32_t classes = 0;
    for (int32_t r = 0; r < n; ++r) {
        if (r > 0 && input[order[r]] != input[order[r - 1]]) {
            ++classes;
        }
        rank[order[r]] = classes;
    }
    ++classes;

    for (int32_t half = 1; classes < n; half *= 2) {
        // By the second half's rank: the suffixes too short to have one
        // first, then the others as the sorted order gives them.
        int32_t placed = 0;
        for (int32_t i = n - half; i < n; ++i) {
            spare[placed++] = i;
        }
        for (int32_t r = 0; r < n; ++r) {
            if (order[r] >= half) {
                spare[placed++] = order[r] - half;
            }
        }
        // Then stably by the first half's rank.
        for (int32_t c = 0; c < classes; ++c) {
            counts[c] = 0;
        }
        for (int32_t i = 0; i < n; ++i) {
            ++counts[rank[i]];
        }
        for (int32_t c = 0, start = 0; c < classes; ++c) {
            const int32_t count = counts[c];
            counts[c] = start;
            start += count;
        }
        for (int32_t r = 0; r < n; ++r) {
            order[counts[rank[spare[r]]]++] = spare[r];
        }
        // The new ranks, in spare, then in rank.
        const auto second = [&](int32_t start) { return start + half < n ? rank[start + half] : -1; };
        classes = 0;
        spare[order[0]] = 0;
        for (int32_t r = 1; r < n; ++r) {
            const int32_t a = order[r - 1];
            const int32_t b = order[r];
            if (rank[a] != rank[b] || second(a) != second(b)) {
                ++classes;
            }
            spare[b] = classes;
        }
        ++classes;
        for (int32_t i = 0; i < n; ++i) {
            rank[i] = spare[i];
        }
    }
}

// common[r]: the length of the prefix the suffix sorted at r shares with the
// one sorted before it (Kasai's walk in text order, each one at most one
// shorter than the one before).
void common_prefixes(const uint8_t* input, int32_t n, const int32_t* order, const int32_t* rank, int32_t* common)
{
    common[0] = 0;
    int32_t length = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = rank[i];
        if (r == 0) {
            length = 0;
            continue;
        }
        const int32_t j = order[r - 1];
        while (i + length < n && j + length < n && input[i + length] == input[j + length]) {
            ++length;
        }
        common[r] = length;
        if (length > 0) {
            --length;
        }
    }
}

// The longest match with an earlier start is with the nearest suffix on
// either side in sorted order that starts earlier (the shared prefix only
// shrinks farther off). One pass per side finds each suffix's nearest with a
// stack of those that start earlier than all after them; each entry holds
// the prefix it shares with the one above it (the top: with the suffix last
// passed).
void nearest_earlier(int32_t n, const int32_t* order, const int32_t* common, bool forward, int32_t* stack,
                     int32_t* shared, uint16_t* lengths, uint16_t* offsets)
{
    int32_t height = 0;
    for (int32_t step = 0; step < n; ++step) {
        const int32_t r = forward ? step : n - 1 - step;
        const int32_t start = order[r];
        // The prefix shared with the suffix passed just before.
        int32_t run = 0;
        if (forward && r > 0) {
            run = common[r];
        } else if (!forward && r + 1 < n) {
            run = common[r + 1];
        }
        while (height > 0) {
            const int32_t with_top = shared[height - 1] < run ? shared[height - 1] : run;
            const int32_t earlier = order[stack[height - 1]];
            if (earlier > start) {
                run = with_top;
                --height;
                continue;
            }
            shared[height - 1] = with_top;
            const int32_t offset = start - earlier;
            if (with_top > lengths[start] || (with_top > 0 && with_top == lengths[start] && offset < offsets[start])) {
                lengths[start] = static_cast<uint16_t>(with_top);
                offsets[start] = static_cast<uint16_t>(offset);
            }
            break;
        }
        stack[height] = r;
        shared[height] = INT_MAX;
        ++height;
    }
}

} // namespace

size_t earlier_matches_entries(size_t size)
{
    return (size > 256 ? size : 256) + 1;
}

void find_earlier_matches(const uint8_t* input, size_t size, const earlier_matches_scratch& scratch, uint16_t* lengths,
                          uint16_t* offsets)
{
    const int32_t n = static_cast<int32_t>(size);
    for (int32_t i = 0; i < n; ++i) {
        lengths[i] = 0;
        offsets[i] = 0;
    }
    if (n < 2) {
        return;
    }
    sort_suffixes(input, n, scratch.order, scratch.rank, scratch.spare, scratch.counts);
    common_prefixes(input, n, scratch.order, scratch.rank, scratch.spare);
    // rank and counts are free now: the stack and its shared prefixes.
    nearest_earlier(n, scratch.order, scratch.spare, true, scratch.counts, scratch.rank, lengths, offsets);
    nearest_earlier(n, scratch.order, scratch.spare, false, scratch.counts, scratch.rank, lengths, offsets);
}
