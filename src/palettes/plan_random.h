// The planner's seeded pseudo-random numbers (splitmix64): the same seed
// gives the same search on every machine.
#pragma once

#include <cstdint>

struct plan_random {
    uint64_t state;
};

inline uint64_t next_random(plan_random* random)
{
    uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number below bound (bound > 0); the slight bias of the modulo is harmless here.
inline uint32_t random_below(plan_random* random, uint32_t bound)
{
    return static_cast<uint32_t>(next_random(random) % bound);
}
