#!/usr/bin/env bash
# Times tilvex against cp on generated bitmaps and against libspng's own
# decode on a generated PNG, reports peak memory, runs the matcher
# benchmark and the palette planner's benchmark. Not part of the test suite:
# it prints figures and fails only when something cannot be built, generated
# or run.
#
#   bash bench/run.sh              build into build-bench, work under $TMPDIR
#   ROUNDS=10 bash bench/run.sh    more rounds (default 5 rounds of RUNS=3 runs
#                                  per command; map: MAP_ROUNDS=3 of MAP_RUNS=2;
#                                  start-up: STARTUP_ROUNDS=2 of STARTUP_RUNS=500)
#   CORES=0 bash bench/run.sh      skip the second pass of the start-up and map
#                                  table on 2 cores (taskset -c 0,1)
#   WORK_DIR=/dev/shm/tilvex-bench bash bench/run.sh   another directory
#   BUILD_DIR=build-perf bash bench/run.sh             another build
#   KEEP=1 bash bench/run.sh       keep the bitmaps and outputs afterwards
#   PALETTE_EFFORT=5 PALETTE_SEEDS=5 bash bench/run.sh
#                                  the palette benchmark's effort (default 3)
#                                  and packs per k (default 3)
#   HYPERFINE=0 bash bench/run.sh  time with the shell loop even where
#                                  hyperfine is installed
#   QUALETIZE=/tmp/ref/qualetize bash bench/run.sh
#                                  the colour reduction's figures beside that
#                                  peer's (REDUCE_EFFORT=N its effort, default 3)
#   TILVEX_SALVADOR=/x/salvador TILVEX_LZSA=/x/lzsa TILVEX_APULTRA=/x/apultra bash bench/run.sh
#                                  the compressors beside the reference tools
#                                  (built by hand, outside the repository)
#   PACK_BEFORE=/tmp/old/tilvex-pack bash bench/run.sh
#                                  also times an earlier tilvex-pack on the
#                                  same pictures, taking turns with the others
#
# Every figure is a median over all runs of all rounds (hyperfine when
# installed, else a loop timed with date); cp copies the same file in the same
# directory, taking turns with tilvex in every round, so that the ratios hold
# up on a busy machine where the times do not.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

build_dir=${BUILD_DIR:-build-bench}
work_dir=${WORK_DIR:-${TMPDIR:-/tmp}/tilvex-bench}
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
map_rounds=${MAP_ROUNDS:-3}
map_runs=${MAP_RUNS:-2}
startup_rounds=${STARTUP_ROUNDS:-2}
startup_runs=${STARTUP_RUNS:-500}
seed=${SEED:-1}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTILVEX_BUILD_BENCH=ON -DTILVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target tilvex tilvex-view tilvex-pack make_bench_bmp copy_floor png_decode_floor palette_bench reduce_bench \
  make_compress_pictures compress_bench >/dev/null
tilvex=$(cd "$build_dir" && pwd)/tilvex
build_dir_abs=$(cd "$build_dir" && pwd)
tilvex_view=$(cd "$build_dir" && pwd)/tilvex-view
tilvex_pack=$(cd "$build_dir" && pwd)/tilvex-pack
png_floor=$(cd "$build_dir" && pwd)/bench/png_decode_floor
generator=$(cd "$build_dir" && pwd)/bench/make_bench_bmp
copy_floor=$(cd "$build_dir" && pwd)/bench/copy_floor
matcher_bench=$(cd "$build_dir" && pwd)/bench/matcher_bench
palette_bench=$(cd "$build_dir" && pwd)/bench/palette_bench
reduce_bench=$(cd "$build_dir" && pwd)/bench/reduce_bench
if cmake --build "$build_dir" -j"$(nproc)" --target matcher_bench >/dev/null 2>&1; then
  have_matcher_bench=1
else
  have_matcher_bench=0
fi

mkdir -p "$work_dir"
cd "$work_dir"
if [ -z "${KEEP:-}" ]; then
  trap 'rm -f "$work_dir"/*.bmp "$work_dir"/*.png "$work_dir"/*.gfx "$work_dir"/*.pal "$work_dir"/*.map "$work_dir"/floor.bmp "$work_dir"/copy.bmp "$work_dir"/timing.json "$work_dir"/samples.txt; rm -rf "$work_dir"/pack "$work_dir"/compress' EXIT
fi

have_hyperfine=0
[ "${HYPERFINE:-1}" != 0 ] && command -v hyperfine >/dev/null 2>&1 && have_hyperfine=1
have_gnu_time=0
[ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1 && have_gnu_time=1

# quoted WORD...: the words as one command line, each quoted for a shell.
quoted() { printf '%q ' "$@"; }

# medians_ms ROUNDS RUNS COMMAND_LINE...: for each command line, in order, the
# median wall time in ms over ROUNDS rounds of RUNS runs. The commands take
# turns in every round, so that a change in the machine's load between
# rounds weighs on all of them alike.
medians_ms() {
  local rounds=$1 count=$2
  shift 2
  : >samples.txt
  local round c i
  for ((round = 0; round < rounds; ++round)); do
    if [ "$have_hyperfine" = 1 ]; then
      hyperfine -N --warmup 1 --runs "$count" --export-json timing.json "$@" >/dev/null 2>&1
      awk '/"times": \[/ {inside = 1; next}
           inside && /\]/ {inside = 0; command++; next}
           inside {gsub(/[ ,]/, ""); print command + 0, $0 * 1000}' timing.json >>samples.txt
    else
      c=0
      for command_line in "$@"; do
        eval "$command_line" >/dev/null 2>&1 # warm-up
        for ((i = 0; i < count; ++i)); do
          local start end
          start=$(date +%s%N)
          eval "$command_line" >/dev/null 2>&1
          end=$(date +%s%N)
          awk -v c="$c" -v ns="$((end - start))" 'BEGIN {print c, ns / 1e6}' >>samples.txt
        done
        c=$((c + 1))
      done
    fi
  done
  for ((c = 0; c < $#; ++c)); do
    awk -v c="$c" '$1 == c {print $2}' samples.txt | sort -g |
      awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f\n", m}'
  done
}

# peak_kib COMMAND...: the peak resident memory of COMMAND in KiB.
peak_kib() {
  if [ "$have_gnu_time" = 1 ]; then
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
  else
    echo "n/a"
  fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "tilvex benchmark: $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //'), $(nproc) CPUs"
echo "work directory $work_dir ($(df -T "$work_dir" | awk 'NR == 2 {print $2}')), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "timing: $([ "$have_hyperfine" = 1 ] && echo hyperfine || echo "a loop timed with date"), median of $rounds rounds of $runs runs (map: $map_rounds of $map_runs)"
echo

echo "generating bitmaps (seed $seed)..."
"$generator" random 64 "$seed" small.bmp
"$generator" random 8192 "$seed" big8k.bmp
"$generator" random 16384 "$seed" big16k.bmp
"$generator" map-worst 4096 "$seed" worst.bmp
"$generator" map-prefix 4096 "$seed" prefix.bmp
"$generator" tile-art 4096 "$seed" pool64.bmp 64
"$generator" tile-art 4096 "$seed" pool1000.bmp 1000
# The same pictures as small.bmp and big8k.bmp as indexed PNGs; other stems,
# so that their outputs do not replace the bitmaps'.
"$generator" random 64 "$seed" small-png.png
"$generator" random 8192 "$seed" png8k.png
"$generator" tile-art 8192 "$seed" art8k.png
reads_png=0
"$tilvex" small-png.png >/dev/null 2>&1 && reads_png=1

# Each map image: 1024 unique tiles, then 261,120 positions that each scan
# all of them and match at the last of the 4,096 comparisons.
map_comparisons=$((261120 * 4096))
for map_image in worst.bmp prefix.bmp; do
  if ! "$tilvex" "$map_image" -map | grep -q '^Map created: 261120 tiles (8355840 bytes) removed$'; then
    echo "$map_image does not have the expected map: the benchmark would not measure the worst case" >&2
    exit 1
  fi
done

rows=()
add_row() { rows+=("$(printf '| %-33s | %10s | %10s | %6s | %-30s |' "$@")"); }

for image in big8k.bmp big16k.bmp; do
  side=$([ "$image" = big8k.bmp ] && echo "8192 x 8192" || echo "16384 x 16384")
  mapfile -t medians < <(medians_ms "$rounds" "$runs" "$(quoted cp "$image" copy.bmp)" \
    "$(quoted "$copy_floor" "$image" floor.bmp)" "$(quoted "$tilvex" "$image")" "$(quoted "$tilvex" "$image" -4col)")
  copy_ms=${medians[0]}
  floor_ms=${medians[1]}
  color_ms=${medians[2]}
  mono_ms=${medians[3]}
  add_row "cp, $side" "$copy_ms" "" "" ""
  add_row "read + write floor, $side" "$floor_ms" "$copy_ms" "$(ratio "$floor_ms" "$copy_ms")" "(bench/copy_floor)"
  add_row "colour, $side" "$color_ms" "$copy_ms" "$(ratio "$color_ms" "$copy_ms")" "at most 1.3 x cp"
  add_row "mono (-4col), $side" "$mono_ms" "$copy_ms" "$(ratio "$mono_ms" "$copy_ms")" "at most 1.5 x cp"
done

mapfile -t medians < <(medians_ms "$map_rounds" "$map_runs" "$(quoted "$tilvex" worst.bmp -map)" \
  "$(quoted "$tilvex" prefix.bmp -map)")
worst_ms=${medians[0]}
prefix_ms=${medians[1]}
worst_ns=$(awk -v t="$worst_ms" -v n="$map_comparisons" 'BEGIN {printf "%.3f", t * 1e6 / n}')
prefix_ns=$(awk -v t="$prefix_ms" -v n="$map_comparisons" 'BEGIN {printf "%.3f", t * 1e6 / n}')
add_row "map worst case, 4096 x 4096" "$worst_ms" "" "" "$worst_ns ns/compare (max 0.15)"
add_row "map prefixes, 4096 x 4096" "$prefix_ms" "" "$(ratio "$prefix_ns" "$worst_ns")" "$prefix_ns ns/compare (max 2 x)"

# Start-up and map search: many small conversions, one process each, as a
# Makefile runs them; maps of ordinary tile art and of many unique tiles; the
# matcher's worst case. Once on every CPU and once on 2 cores.
speed_rows=()
add_speed_row() { speed_rows+=("$(printf '| %-9s | %-33s | %10s | %10s | %6s | %-30s |' "$@")"); }
speed_pass() {
  local cores=$1
  shift
  local pin=("$@")
  local startup pool
  mapfile -t startup < <(medians_ms "$startup_rounds" "$startup_runs" "$(quoted "${pin[@]}" cp small.bmp copy.bmp)" \
    "$(quoted "${pin[@]}" "$tilvex" small.bmp)")
  add_speed_row "$cores" "64 x 64, per process" "${startup[1]}" "${startup[0]}" "$(ratio "${startup[1]}" "${startup[0]}")" \
    "at most 1 x cp"
  mapfile -t pool < <(medians_ms "$rounds" "$runs" "$(quoted "${pin[@]}" cp pool64.bmp copy.bmp)" \
    "$(quoted "${pin[@]}" "$tilvex" pool64.bmp -map)" "$(quoted "${pin[@]}" "$tilvex" pool1000.bmp -map)" \
    "$(quoted "${pin[@]}" "$tilvex" worst.bmp -map)")
  add_speed_row "$cores" "-map, 64-tile pool, 4096 x 4096" "${pool[1]}" "${pool[0]}" "$(ratio "${pool[1]}" "${pool[0]}")" \
    "at most 1.5 x cp"
  add_speed_row "$cores" "-map, 1000-tile pool, 4096 x 4096" "${pool[2]}" "${pool[0]}" "$(ratio "${pool[2]}" "${pool[0]}")" \
    "at most 10 x cp"
  add_speed_row "$cores" "-map, worst case, 4096 x 4096" "${pool[3]}" "" "" \
    "$(awk -v t="${pool[3]}" -v n="$map_comparisons" 'BEGIN {printf "%.3f", t * 1e6 / n}') ns/compare (max 0.15)"
}
for pool_image in pool64.bmp pool1000.bmp; do
  expected_unique=$([ "$pool_image" = pool64.bmp ] && echo 64 || echo 1000)
  if ! "$tilvex" "$pool_image" -map | grep -q "^Map created: $((262144 - expected_unique)) tiles"; then
    echo "$pool_image does not have $expected_unique unique tiles: the benchmark would not measure it" >&2
    exit 1
  fi
done
speed_pass "all $(nproc)"
if [ "${CORES:-2}" != 0 ] && command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -ge 2 ]; then
  speed_pass "2" taskset -c 0,1
fi

# PNG input: tilvex against libspng decoding the same file row by row.
png_rows=()
add_png_row() { png_rows+=("$(printf '| %-33s | %10s | %10s | %6s | %-30s |' "$@")"); }
if [ "$reads_png" = 1 ]; then
  mapfile -t medians < <(medians_ms "$rounds" "$runs" "$(quoted "$png_floor" png8k.png)" "$(quoted "$tilvex" png8k.png)")
  png_floor_ms=${medians[0]}
  png_color_ms=${medians[1]}
  same_as_bmp=no
  "$tilvex" big8k.bmp >/dev/null 2>&1
  cmp -s png8k.gfx big8k.gfx && cmp -s png8k.pal big8k.pal && same_as_bmp=yes
  add_png_row "libspng decode floor, 8192 x 8192" "$png_floor_ms" "" "" "(bench/png_decode_floor)"
  add_png_row "colour, PNG 8192 x 8192" "$png_color_ms" "$png_floor_ms" "$(ratio "$png_color_ms" "$png_floor_ms")" \
    "at most 1.5 x floor"
  mapfile -t medians < <(medians_ms "$rounds" "$runs" "$(quoted "$png_floor" art8k.png)" "$(quoted "$tilvex" art8k.png)" \
    "$(quoted "$tilvex" art8k.png -4col)")
  add_png_row "libspng decode floor, tile art" "${medians[0]}" "" "" "(bench/png_decode_floor)"
  add_png_row "colour, PNG tile art" "${medians[1]}" "${medians[0]}" "$(ratio "${medians[1]}" "${medians[0]}")" \
    "at most 1.5 x floor"
  add_png_row "mono (-4col), PNG tile art" "${medians[2]}" "${medians[0]}" "$(ratio "${medians[2]}" "${medians[0]}")" ""
else
  mapfile -t medians < <(medians_ms "$rounds" "$runs" "$(quoted "$png_floor" png8k.png)")
  png_floor_ms=${medians[0]}
  same_as_bmp=n/a
  add_png_row "libspng decode floor, 8192 x 8192" "$png_floor_ms" "" "" "(bench/png_decode_floor)"
  add_png_row "colour, PNG 8192 x 8192" "n/a" "$png_floor_ms" "n/a" "at most 1.5 x floor"
fi

echo
echo "| case                              |  median ms |      cp ms |  ratio | target                         |"
echo "|-----------------------------------|-----------:|-----------:|-------:|--------------------------------|"
printf '%s\n' "${rows[@]}"
echo
echo "read + write floor: the file copied in 256 KiB reads and writes, no work between: what a"
echo "converter that reads with read() cannot beat, where cp copies inside the kernel."
echo "map: whole-process time over the 1,069,547,520 comparisons of 32 bytes (the reading"
echo "and writing included); the common-prefix ratio is to the worst case's time per comparison."

echo
echo "| CPUs      | start-up and map search           |  median ms |      cp ms |  ratio | target                         |"
echo "|-----------|-----------------------------------|-----------:|-----------:|-------:|--------------------------------|"
printf '%s\n' "${speed_rows[@]}"
echo
echo "64 x 64: one process per conversion, median of $((startup_rounds * startup_runs)) runs, against cp of the same file:"
echo "what a Makefile converting many small pictures pays. Pools: tile art of 64 or 1000 random"
echo "tiles, each position one of them, mirrored at random; cp copies the same bitmap. Worst case:"
echo "1024 unique tiles and 261,120 positions that each scan all of them (whole-process time per"
echo "comparison). The second pass runs pinned to 2 cores with taskset."

echo
echo "| PNG case                          |  median ms |   floor ms |  ratio | target                         |"
echo "|-----------------------------------|-----------:|-----------:|-------:|--------------------------------|"
printf '%s\n' "${png_rows[@]}"
echo
echo "png8k.png is big8k.bmp's picture as a 4-bit indexed PNG (random pixels, which zlib can"
echo "hardly compress). art8k.png is 8192 x 8192 of tile art: 256 random tiles, each position"
echo "one of them, mirrored at random, as game graphics are (it compresses as such pictures do)."
echo "floor: libspng decodes the file row by row, CRCs checked, to IEND, and nothing else;"
echo "colour: tilvex converts it, the outputs written (nothing forced to the disk). On random pixels"
echo "the floor is little more than a copy, and writing the 32 MiB of tiles alone costs half of it."
if [ "$reads_png" = 1 ]; then
  echo "png8k.png gives the same .gfx and .pal as big8k.bmp: $same_as_bmp"
else
  echo "n/a: this tilvex does not read PNG input (it refused small-png.png)."
fi

echo
echo "| peak resident memory      | KiB |"
echo "|---------------------------|----:|"
for run in "small.bmp" "small.bmp -map" "small.bmp -4col" "big16k.bmp" "big16k.bmp -4col" "worst.bmp -map"; do
  # shellcheck disable=SC2086 # the arguments are meant to split
  printf '| %-25s | %s |\n' "$run" "$(peak_kib "$tilvex" $run)"
done
echo "(target: at most 4096 KiB, nothing growing with the image; small.bmp is 64 x 64)"

echo
echo "| peak resident memory, PNG                       | KiB |"
echo "|-------------------------------------------------|----:|"
for run in "small-png.png" "png8k.png" "png8k.png -4col" "art8k.png"; do
  if [ "$reads_png" = 1 ]; then
    # shellcheck disable=SC2086 # the arguments are meant to split
    printf '| %-47s | %s |\n' "tilvex $run" "$(peak_kib "$tilvex" $run)"
  else
    printf '| %-47s | %s |\n' "tilvex $run" "n/a"
  fi
done
[ -f big8k.gfx ] || "$tilvex" big8k.bmp >/dev/null 2>&1
printf '| %-47s | %s |\n' "tilvex-view big8k.gfx -o view8k.png" \
  "$(peak_kib "$tilvex_view" big8k.gfx --width 1024 --pal big8k.pal -o view8k.png)"
printf '| %-47s | %s |\n' "png_decode_floor png8k.png" "$(peak_kib "$png_floor" png8k.png)"
echo "(target for tilvex: at most 8192 KiB for png8k.png, 8192 x 8192; tilvex-view renders the"
echo "conversion of big8k.bmp, 8192 x 8192, as a PNG)"

echo
# tilvex-pack: one indexed picture packed (its tiles and map, tilvex's own
# bytes) against tilvex -map of the same file, and the peak memory of
# 8192 x 8192 of few tiles. Each runs in a folder of its own, so that the
# outputs of the two never meet.
mkdir -p pack
pack_rows=()
add_pack_row() { pack_rows+=("$(printf '| %-40s | %10s | %10s | %6s | %-22s |' "$@")"); }
for picture in pool64.bmp pool1000.bmp art8k.png; do
  before=()
  [ -n "${PACK_BEFORE:-}" ] && before=("$(quoted "$PACK_BEFORE" -o pack/before "$picture")")
  mapfile -t medians < <(medians_ms "$rounds" "$runs" "$(quoted "$tilvex" "$picture" -map)" \
    "$(quoted "$tilvex_pack" -o pack/packed "$picture")" "${before[@]}")
  add_pack_row "tilvex-pack $picture" "${medians[1]}" "${medians[0]}" "$(ratio "${medians[1]}" "${medians[0]}")" \
    "at most 1.5 x tilvex"
  if [ -n "${PACK_BEFORE:-}" ]; then
    add_pack_row "  PACK_BEFORE $picture" "${medians[2]}" "${medians[0]}" "$(ratio "${medians[2]}" "${medians[0]}")" \
      "the same runs, in turn"
  fi
done
same_gfx=no
"$tilvex" pool1000.bmp -map >/dev/null && "$tilvex_pack" -o pack/same pool1000.bmp >/dev/null 2>&1 \
  && cmp -s pool1000.gfx pack/same.gfx && same_gfx=yes
"$generator" tile-art 8192 "$seed" pack/few8k.bmp 16
echo "| one indexed picture: tilvex-pack vs tilvex -map |  median ms | tilvex ms |  ratio | target                 |"
echo "|------------------------------------------|-----------:|-----------:|-------:|------------------------|"
printf '%s\n' "${pack_rows[@]}"
echo "pool64/pool1000.bmp: 4096 x 4096 4-bit bitmaps of 64 or 1000 tiles, mirrored at random; art8k.png:"
echo "8192 x 8192 of 256 tiles as an indexed PNG. tilvex-pack writes the same .gfx as tilvex -map: $same_gfx"
echo
# Several indexed pictures in one pack against the same pictures packed one
# at a time: a pack of N costs at most 1.2 x the sum of the N single packs.
mapfile -t several < <(medians_ms "$rounds" "$runs" "$(quoted "$tilvex_pack" -o pack/one64 pool64.bmp)" \
  "$(quoted "$tilvex_pack" -o pack/one1000 pool1000.bmp)" "$(quoted "$tilvex_pack" -o pack/oneart art8k.png)" \
  "$(quoted "$tilvex_pack" -o pack/all pool64.bmp pool1000.bmp art8k.png)")
single_sum=$(awk -v a="${several[0]}" -v b="${several[1]}" -v c="${several[2]}" 'BEGIN { printf "%.1f", a + b + c }')
echo "| three indexed pictures: one pack vs three      | together ms | sum of singles ms |  ratio | target              |"
echo "|-------------------------------------------------|------------:|------------------:|-------:|---------------------|"
printf '| %-47s | %11s | %17s | %6s | %-19s |\n' "pool64.bmp pool1000.bmp art8k.png" "${several[3]}" "$single_sum" \
  "$(ratio "${several[3]}" "$single_sum")" "at most 1.2 x"
echo "(singles: ${several[0]}, ${several[1]} and ${several[2]} ms)"
echo
echo "| peak resident memory, tilvex-pack               | KiB |"
echo "|-------------------------------------------------|----:|"
printf '| %-47s | %s |\n' "tilvex-pack few8k.bmp (8192 x 8192, 16 tiles)" "$(peak_kib "$tilvex_pack" -o pack/few pack/few8k.bmp)"
printf '| %-47s | %s |\n' "tilvex-pack art8k.png (8192 x 8192, 256 tiles)" "$(peak_kib "$tilvex_pack" -o pack/art art8k.png)"
echo "(target: at most 16384 KiB for 8192 x 8192 of few tiles)"
echo
if [ "$have_matcher_bench" = 1 ]; then
  echo "matcher, 1024 unique tiles stored: time per candidate (4,096 comparisons) and per comparison;"
  echo "min of 10 repetitions, and clock_calibration's per_cycle, one core clock cycle, to read them as cycles:"
  "$matcher_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^(Benchmark|-)|_min '
else
  echo "matcher benchmark not built (Google Benchmark, Debian libbenchmark-dev, not found)"
fi

echo
"$palette_bench" "${PALETTE_EFFORT:-3}" "${PALETTE_SEEDS:-3}"

echo
"$reduce_bench" "${REDUCE_EFFORT:-3}"

# The compressors on tilvex-pack's outputs of tile art, a font, a dithered
# screen, a sparse level and noise, packed and planar.
echo
mkdir -p compress
"$build_dir_abs/bench/make_compress_pictures" "$seed" compress
for picture in tileart font dithered level noise; do
  for mode in wsc_packed wsc; do
    "$tilvex_pack" --mode "$mode" -o "compress/$picture.$mode" "compress/$picture.bmp" >/dev/null 2>&1
  done
done
"$build_dir_abs/bench/compress_bench" compress/*.gfx compress/*.map
