#!/usr/bin/env bash
# Bounded libFuzzer runs in a clang build of their own: whole conversions
# of BMP and PNG inputs (fuzz/convert_fuzzer.cpp), first every stored regression input and the
# generated seeds once, then about half a minute of fuzzing; and as long of
# whole tilvex-view runs over random graphics, palette and map files
# (fuzz/view_fuzzer.cpp); then about 15 seconds of tilvex-pack's picture
# readers over every BMP and PNG kind (fuzz/picture_fuzzer.cpp); then about 10 seconds of the
# compressors over arbitrary bytes (fuzz/compress_fuzzer.cpp). Any crash, sanitizer report, broken invariant or
# run over the time limit fails the stage and prints the input that caused it.
set -euo pipefail
FUZZ_SECONDS="${TILVEX_FUZZ_SECONDS:-30}"
PICTURE_FUZZ_SECONDS="${TILVEX_PICTURE_FUZZ_SECONDS:-15}"
SHEET_DATA_FUZZ_SECONDS="${TILVEX_SHEET_DATA_FUZZ_SECONDS:-10}"

COMPRESS_FUZZ_SECONDS="${TILVEX_COMPRESS_FUZZ_SECONDS:-10}"

# Each run's commit (a directory lock, links, renames, removals) costs more
# on a disk's file system than on a tmpfs, which has no disk to wait for.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

rm -rf build-fuzz
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTILVEX_BUILD_FUZZ=ON -DTILVEX_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)" --target tilvex_fuzz_convert tilvex_fuzz_view tilvex_fuzz_seeds \
  tilvex_fuzz_picture tilvex_fuzz_picture_seeds tilvex_fuzz_sheet_data tilvex_fuzz_compress

mkdir -p build-fuzz/seeds build-fuzz/corpus build-fuzz/view-corpus build-fuzz/findings \
  build-fuzz/picture-seeds build-fuzz/picture-corpus
build-fuzz/fuzz/tilvex_fuzz_seeds build-fuzz/seeds
build-fuzz/fuzz/tilvex_fuzz_picture_seeds build-fuzz/picture-seeds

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

# The viewer: -max_len 8192 keeps each picture small enough for the oracle's
# pixel-by-pixel drawing; its refusals print a line each, not shown here.
view_flags=(-timeout=3 -max_len=8192 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/)
view_inputs=(build-fuzz/view-corpus)
if compgen -G "fuzz/view-regressions/*" > /dev/null; then
  view_inputs+=(fuzz/view-regressions)
fi
build-fuzz/fuzz/tilvex_fuzz_view "${view_flags[@]}" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
  "${view_inputs[@]}" 2> >(grep -v '^tilvex-view: ' >&2)

# The picture readers: every stored regression input and the seeds once,
# then fuzzing. -max_len as for the conversions; the seeds of tilvex's own
# readers start it too (4-bit bitmaps and indexed PNGs are pictures as well).
picture_inputs=(build-fuzz/picture-corpus build-fuzz/picture-seeds build-fuzz/seeds)
if compgen -G "fuzz/picture-regressions/*" > /dev/null; then
  picture_inputs+=(fuzz/picture-regressions)
fi
# The stored regressions are pictures too (the tiny RLE files claiming
# 65528 x 65528 pixels among them): each must finish within the limit.
if compgen -G "fuzz/regressions/*" > /dev/null; then
  picture_inputs+=(fuzz/regressions)
fi
picture_flags=(-timeout=3 -max_len=40000 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/)
build-fuzz/fuzz/tilvex_fuzz_picture "${picture_flags[@]}" -max_total_time="$PICTURE_FUZZ_SECONDS" -print_final_stats=1 \
  "${picture_inputs[@]}"

# The sheet data reader (--frames): a few files of Aseprite's two forms as
# seeds, then about 10 seconds of fuzzing.
mkdir -p build-fuzz/sheet-data-seeds build-fuzz/sheet-data-corpus
printf '%s' '{"frames":{"a 0.ase":{"frame":{"x":0,"y":0,"w":34,"h":34},"rotated":false,"trimmed":false,"spriteSourceSize":{"x":0,"y":0,"w":32,"h":32},"sourceSize":{"w":32,"h":32},"duration":100}},"meta":{"image":"a.png","frameTags":[{"name":"walk","from":0,"to":0,"direction":"pingpong","repeat":"3"}]}}' \
  > build-fuzz/sheet-data-seeds/hash.json
printf '%s' '{"frames":[{"filename":"a","frame":{"x":8,"y":0,"w":12,"h":20},"trimmed":true,"spriteSourceSize":{"x":10,"y":6,"w":12,"h":20},"sourceSize":{"w":32,"h":32},"duration":5000},{"frame":{"x":0,"y":0,"w":8,"h":8}}],"meta":{"frameTags":[{"name":"r","from":0,"to":1,"direction":"reverse","repeat":2}]}}' \
  > build-fuzz/sheet-data-seeds/array.json
sheet_data_flags=(-timeout=3 -max_len=4096 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/)
build-fuzz/fuzz/tilvex_fuzz_sheet_data "${sheet_data_flags[@]}" -max_total_time="$SHEET_DATA_FUZZ_SECONDS" \
  -print_final_stats=1 build-fuzz/sheet-data-corpus build-fuzz/sheet-data-seeds

# The compressors: arbitrary bytes in every format, decoded back. -max_len
# 8192 keeps a run's optimal parses quick; the 64 KiB edge is the tests'.
mkdir -p build-fuzz/compress-corpus
compress_flags=(-timeout=10 -max_len=8192 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/)
build-fuzz/fuzz/tilvex_fuzz_compress "${compress_flags[@]}" -max_total_time="$COMPRESS_FUZZ_SECONDS" \
  -print_final_stats=1 build-fuzz/compress-corpus
