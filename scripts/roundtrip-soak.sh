#!/usr/bin/env bash
# The longer randomized round trip: every mode over many seeds, through the
# built tilvex and tilvex-view.
#
#   scripts/roundtrip-soak.sh [SEEDS [FIRST_SEED]]
#
# SEEDS defaults to 200; FIRST_SEED to one drawn from the clock, printed so a
# failing run can be repeated. BUILD_DIR (default build-soak) is configured
# and built when needed. Exits non-zero when any round trip fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seeds="${1:-200}"
first_seed="${2:-$(( $(date +%s) % 1000000 ))}"
build_dir="${BUILD_DIR:-build-soak}"

case "$seeds$first_seed" in
  *[!0-9]*) echo "usage: $0 [SEEDS [FIRST_SEED]] (whole numbers)" >&2; exit 2 ;;
esac

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target tilvex tilvex-view tilvex_roundtrip_tests >/dev/null

echo "round trips: $seeds seeds from $first_seed (repeat with: $0 $seeds $first_seed)"
TILVEX_ROUNDTRIP_SEEDS="$seeds" TILVEX_ROUNDTRIP_FIRST_SEED="$first_seed" \
  "$build_dir/tests/roundtrip/tilvex_roundtrip_tests" --gtest_filter='*round_trips*' --gtest_brief=1
