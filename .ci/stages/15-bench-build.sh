#!/usr/bin/env bash
# The benchmarks are not run in CI (no timed figures there), but they must
# keep building.
set -euo pipefail
rm -rf build-bench-ci
cmake -S . -B build-bench-ci -DCMAKE_BUILD_TYPE=Release -DTILVEX_BUILD_BENCH=ON -DTILVEX_BUILD_TESTS=OFF
cmake --build build-bench-ci -j"$(nproc)" --target make_bench_bmp copy_floor png_decode_floor picture_read_bench matcher_bench \
  palette_bench make_compress_pictures compress_bench
build-bench-ci/bench/matcher_bench --benchmark_filter=no_match --benchmark_min_time=0.01 >/dev/null
build-bench-ci/bench/palette_bench 1 1 >/dev/null
