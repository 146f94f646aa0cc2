// The matcher's worst case: 1024 unique tiles stored and a candidate that
// scans them all. Reports nanoseconds per candidate (the benchmark's time) and
// per 32-byte comparison (the counter per_compare).
#include "bench_tiles.h"

#include "tilemap/tile_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t BENCH_SEED = 1;
constexpr double COMPARISONS_PER_CANDIDATE = 4.0 * BENCH_UNIQUE_TILES;

tile_store store;

void run_search(benchmark::State& state, bench_tile_set set, bool matches_last)
{
    static bench_tiles tiles;
    make_bench_tiles(set, BENCH_SEED, &tiles);
    for (int n = 0; n < BENCH_UNIQUE_TILES; ++n) {
        store_tile(&store, n, tiles.unique[n]);
    }
    store_tile(&store, BENCH_UNIQUE_TILES, matches_last ? tiles.repeat : tiles.stranger);
    const int32_t expected = matches_last ? (BENCH_UNIQUE_TILES - 1) | MAP_HFLIP | MAP_VFLIP : TILE_NO_MATCH;
    if (find_tile_match(&store, BENCH_UNIQUE_TILES) != expected) {
        state.SkipWithError("the candidate does not scan the whole store");
        return;
    }
    for (auto _ : state) {
        int32_t entry = find_tile_match(&store, BENCH_UNIQUE_TILES);
        benchmark::DoNotOptimize(entry);
        benchmark::ClobberMemory();
    }
    // Time per comparison: the inverse of the comparison rate (shown as
    // seconds with an SI prefix, "p" for picoseconds).
    state.counters["per_compare"] = benchmark::Counter(
        COMPARISONS_PER_CANDIDATE, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// No match among 1024 random unique tiles: every comparison is decided by its
// first 8 bytes.
static void no_match_random_tiles(benchmark::State& state) { run_search(state, tiles_random, false); }
// No match among tiles that differ only in their last row: half the
// comparisons run through all 32 bytes.
static void no_match_common_prefix(benchmark::State& state) { run_search(state, tiles_common_prefix, false); }
// The map benchmark's repeat: found at the fourth test of the last slot.
static void match_at_last_test_random_tiles(benchmark::State& state) { run_search(state, tiles_random, true); }
static void match_at_last_test_common_prefix(benchmark::State& state) { run_search(state, tiles_common_prefix, true); }

// Tile art: a pool of `state.range(1)` unique tiles stored, and candidates
// that are pool tiles drawn at random, randomly mirrored, as a map of
// ordinary graphics searches them (time per candidate), with the scan
// `state.range(0)`; each candidate is copied to the slot above the pool
// first, as the map pass does (it keys only the tiles it keeps).
static void pool_search(benchmark::State& state)
{
    const probe_scan scan = static_cast<probe_scan>(state.range(0));
    const int32_t pool = static_cast<int32_t>(state.range(1));
    if (!probe_scan_available(scan)) {
        state.SkipWithError("this processor does not run the scan");
        return;
    }
    static bench_tiles tiles;
    make_bench_tiles(tiles_random, BENCH_SEED, &tiles);
    for (int32_t n = 0; n < pool; ++n) {
        store_tile(&store, n, tiles.unique[n]);
    }
    constexpr int CANDIDATES = 4096;
    static unsigned char candidates[CANDIDATES][BENCH_TILE_BYTES];
    uint32_t draw = BENCH_SEED;
    for (auto& candidate : candidates) {
        draw = draw * 1664525u + 1013904223u;
        mirror_bench_tile(tiles.unique[(draw >> 8) % static_cast<uint32_t>(pool)], (draw >> 4) & 1, (draw >> 5) & 1,
                          candidate);
    }
    int next = 0;
    for (auto _ : state) {
        std::memcpy(store.slots[pool].bytes, candidates[next], BENCH_TILE_BYTES);
        int32_t entry = find_tile_match_using(&store, pool, scan);
        benchmark::DoNotOptimize(entry);
        next = (next + 1) % CANDIDATES;
    }
}

// Calibration: a chain of dependent additions, one core clock cycle per
// iteration on any current x86-64 or ARM core. Its per_cycle counter shows
// the clock the other benchmarks ran at (a shared or throttled machine runs
// far below its nominal clock), so their figures can be read as cycles.
static void clock_calibration(benchmark::State& state)
{
    constexpr int64_t CHAIN = 1 << 16;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int64_t i = 0; i < CHAIN; ++i) {
            sum += static_cast<uint64_t>(i);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.counters["per_cycle"] = benchmark::Counter(
        static_cast<double>(CHAIN), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// With --benchmark_repetitions, "min" is the figure least disturbed by other
// work on a shared machine.
double fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

BENCHMARK(clock_calibration)->ComputeStatistics("min", fastest);
BENCHMARK(no_match_random_tiles)->ComputeStatistics("min", fastest);
BENCHMARK(no_match_common_prefix)->ComputeStatistics("min", fastest);
BENCHMARK(match_at_last_test_random_tiles)->ComputeStatistics("min", fastest);
BENCHMARK(match_at_last_test_common_prefix)->ComputeStatistics("min", fastest);
BENCHMARK(pool_search)
    ->ArgNames({"scan", "pool"})
    ->ArgsProduct({{scan_portable, scan_sse2, scan_avx2}, {64, 1000}})
    ->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
