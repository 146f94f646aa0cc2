// The search's scans: each tests the stored tiles' mirror keys of the probe
// row against the candidate's, several slots a step where the processor
// allows, and compares a slot that passes in full. One portable form and, on
// x86-64, SSE2 (4 slots a step) and AVX2 (8 slots a step) forms that give the
// same answers; the fastest this processor runs is chosen at run time.
#pragma once

#include <cstdint>

enum probe_scan {
    scan_portable, // plain C++, 8 slots a turn: any processor
    scan_sse2,     // 4 slots a step, 32 a turn: every x86-64 processor
    scan_avx2,     // 8 slots a step, 64 a turn: x86-64 processors that have it
};
constexpr int PROBE_SCAN_KINDS = 3;

// Slots a turn of a scan's loop at most, one lane bit each in a 64-bit
// mask: each key array is a whole number of turns long, so that a turn that
// starts below the last slot stays inside it.
constexpr int32_t TILE_SCAN_SPAN = 64;
static_assert(TILE_SCAN_SPAN <= 64, "a turn's lanes fit one 64-bit mask");

// True when this processor, and this build, can run `scan`.
bool probe_scan_available(probe_scan scan);

// The fastest scan this processor runs.
probe_scan fastest_probe_scan();
