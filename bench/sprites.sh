#!/usr/bin/env bash
# The sprite benchmark: tilvex-pack --sprites on a sheet of 256 frames of
# 32 x 32 pixels (bench/make_sprite_sheet.cpp), beside tilvex-pack packing
# the same sheet as a background, taking turns in every round. Prints both
# medians, their ratio (the target: sprites at most 2x the background) and
# the sprite run's summary (sprites, the bound, frames proven). Not part of
# the test suite: it fails only when something cannot be built or run.
#
#   bash bench/sprites.sh              build into build-bench
#   ROUNDS=9 EFFORT=5 bash bench/sprites.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
rounds=${ROUNDS:-7}
effort=${EFFORT:-3}
work_dir=$(mktemp -d "${TMPDIR:-/tmp}/tilvex-sprite-bench.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTILVEX_BUILD_BENCH=ON -DTILVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target tilvex-pack make_sprite_sheet >/dev/null
pack=$(cd "$build_dir" && pwd)/tilvex-pack
"$build_dir"/bench/make_sprite_sheet 1 "$work_dir/sheet.bmp"
cd "$work_dir"

now() { date +%s%N; }
# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >sprites.ns
: >background.ns
for ((round = 0; round < rounds; round++)); do
  start=$(now)
  "$pack" --sprites 32x32 sheet.bmp --color-zero 000000 --effort "$effort" -o spr >/dev/null
  echo $(($(now) - start)) >>sprites.ns
  start=$(now)
  "$pack" sheet.bmp -o bg >/dev/null
  echo $(($(now) - start)) >>background.ns
done
sprites_ms=$(median <sprites.ns | awk '{ printf "%.1f", $1 / 1e6 }')
background_ms=$(median <background.ns | awk '{ printf "%.1f", $1 / 1e6 }')
printf '%-44s %10s\n' "sheet: 256 frames of 32 x 32 (512 x 512)" "median ms"
printf '%-44s %10s\n' "tilvex-pack sheet.bmp (background)" "$background_ms"
printf '%-44s %10s\n' "tilvex-pack --sprites 32x32 --effort $effort" "$sprites_ms"
awk -v s="$sprites_ms" -v b="$background_ms" 'BEGIN { printf "%-44s %10.2f  (target: at most 2)\n", "sprites / background", s / b }'
"$pack" --sprites 32x32 sheet.bmp --color-zero 000000 --effort "$effort" -o spr | sed 's/^/  /'
