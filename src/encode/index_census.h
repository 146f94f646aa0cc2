// The colour indices a picture's pixels use, counted over 8-bit indices: which
// of the 256 occur, how many and the highest. Explains a refused picture (an
// 8-bit bitmap, a PNG with an index of 16 or more); the conversion never
// needs it.
#pragma once

#include <cstdint>

struct index_census {
    bool counted;     // every pixel was seen
    uint64_t used[4]; // bit i % 64 of word i / 64: index i occurs
};

inline void census_add(index_census* census, const unsigned char* indices, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        census->used[indices[i] >> 6] |= uint64_t{1} << (indices[i] & 63);
    }
}

inline bool census_uses(const index_census* census, unsigned index)
{
    return index < 256 && (census->used[index >> 6] >> (index & 63) & 1) != 0;
}

inline unsigned census_distinct(const index_census* census)
{
    unsigned distinct = 0;
    for (uint64_t word : census->used) {
        for (; word != 0; word &= word - 1) {
            ++distinct;
        }
    }
    return distinct;
}

// The highest index used; 0 when none is.
inline unsigned census_highest(const index_census* census)
{
    for (unsigned index = 256; index-- > 0;) {
        if (census_uses(census, index)) {
            return index;
        }
    }
    return 0;
}
