// A colour channel of any width as the WonderSwan Color takes it: widened
// (or cut) to 8 bits, then its high 4 bits.
#pragma once

#include <cstdint>

// The high 4 bits of a `bits`-bit channel value after widening it to 8 bits
// by bit replication (2 bits ab become abababab, 5 bits abcde abcdeabc) or
// cutting it to its high 8 bits (16 bits: the high byte). For 4 bits or more
// that is the value's own top 4 bits; narrower values repeat.
inline uint32_t channel_nibble(uint32_t value, int32_t bits)
{
    if (bits >= 4) {
        return value >> (bits - 4);
    }
    if (bits <= 0) {
        return 0;
    }
    uint32_t repeated = 0;
    int32_t filled = 0;
    while (filled < 4) {
        repeated = repeated << bits | value;
        filled += bits;
    }
    return repeated >> (filled - 4);
}
