#!/usr/bin/env bash
# A bounded libFuzzer run of whole conversions (fuzz/convert_fuzzer.cpp; BMP
# and PNG inputs) in a clang build of its own: first every stored regression
# input and the generated seeds once, then about a minute of fuzzing. Any crash, sanitizer
# report, broken invariant or run over the time limit fails the stage and
# prints the input that caused it.
set -euo pipefail
FUZZ_SECONDS="${TILVEX_FUZZ_SECONDS:-60}"

rm -rf build-fuzz
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTILVEX_BUILD_FUZZ=ON -DTILVEX_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)" --target tilvex_fuzz_convert tilvex_fuzz_seeds

mkdir -p build-fuzz/seeds build-fuzz/corpus build-fuzz/findings
build-fuzz/fuzz/tilvex_fuzz_seeds build-fuzz/seeds

inputs=(build-fuzz/seeds)
if compgen -G "fuzz/regressions/*" > /dev/null; then
  inputs+=(fuzz/regressions)
fi

show_findings() {
  for finding in build-fuzz/findings/*; do
    [ -f "$finding" ] || continue
    echo "--- $finding"
    od -A d -t x1 "$finding" | head -40
  done
}
trap show_findings ERR

# -timeout: 3 s for one input's three conversions. -max_len: room for the map
# limit's 1,026 tiles (32,950 bytes as a BMP, 36,996 as a PNG).
fuzz_flags=(-timeout=3 -max_len=40000 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/)
build-fuzz/fuzz/tilvex_fuzz_convert "${fuzz_flags[@]}" -runs=0 "${inputs[@]}"
build-fuzz/fuzz/tilvex_fuzz_convert "${fuzz_flags[@]}" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
  build-fuzz/corpus "${inputs[@]}"
