#!/usr/bin/env bash
# The README's examples run as written: each block of commands that the
# README marks with <!-- checked: NAME-commands --> is run by bash from the
# top of a scratch copy of the source tree (examples/ copied, build/ holding
# the programs just built), and what the README shows after
# <!-- checked: NAME-output --> must be exactly what the block printed on
# standard output. Then the files the README says each example writes, and
# what is in them, are checked; and the README stays within 200 lines.
# Usage: readme_test.sh README EXAMPLES_DIR TILVEX TILVEX_VIEW TILVEX_PACK
set -euo pipefail
readme=$(realpath "$1")
examples=$(realpath "$2")
tilvex=$(realpath "$3")
tilvex_view=$(realpath "$4")
tilvex_pack=$(realpath "$5")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree/build"
cp -R "$examples" "$tree/examples"
ln -s "$tilvex" "$tree/build/tilvex"
ln -s "$tilvex_view" "$tree/build/tilvex-view"
ln -s "$tilvex_pack" "$tree/build/tilvex-pack"

fail() { echo "FAIL: $*"; exit 1; }

# block NAME: the fenced block after the README's marker for NAME.
block() {
  awk -v marker="<!-- checked: $1 -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }
  ' "$readme"
}

# run NAME: runs NAME-commands, and compares its standard output with
# NAME-output when the README shows one.
run() {
  local commands
  commands=$(block "$1-commands")
  [ -n "$commands" ] || fail "the README has no block marked $1-commands"
  (cd "$tree" && bash -euo pipefail -c "$commands") > "$scratch/$1.out" 2> "$scratch/$1.err" \
    || { cat "$scratch/$1.err"; fail "the README's $1 commands failed"; }
  if grep -qxF "<!-- checked: $1-output -->" "$readme"; then
    diff <(block "$1-output") "$scratch/$1.out" \
      || fail "the $1 commands print other lines than the README shows (< README, > printed)"
  fi
  echo "ok: $1"
}

exists() {
  for file in "$@"; do
    [ -s "$tree/$file" ] || fail "the README says that $file is written, but it is not there"
  done
}

# The README stays a newcomer's page: details go to the manual pages and docs/.
lines=$(wc -l < "$readme")
[ "$lines" -le 200 ] || fail "README.md has $lines lines, past 200: move the details to docs/ or a manual page"

run tilvex
exists examples/sample.gfx examples/sample.pal examples/sample.map
[ "$(wc -c < "$tree/examples/sample.gfx")" -eq $((11 * 32)) ] || fail "sample.gfx does not hold 11 tiles"

run view
exists examples/preview.png examples/tiles.bmp

run pack
exists build/level.c build/level.h build/level.d
for name in level_tiles level_palette level_hall_map level_cave_map; do
  grep -q "extern const uint8_t __wf_rom $name\[" "$tree/build/level.h" || fail "level.h does not declare $name"
  grep -q "#define ${name}_size (" "$tree/build/level.h" || fail "level.h does not define ${name}_size"
done
grep -q '#define level_tile_base (128)$' "$tree/build/level.h" || fail "level.h's tile base is not 128"
[ "$(head -n 1 "$tree/build/level.d")" = \
  "build/level.c build/level.h: examples/hall.bmp examples/cave.png examples/font.gfx" ] \
  || fail "level.d's rule is not the one docs/FORMATS.md shows: $(head -n 1 "$tree/build/level.d")"
grep -qF 'colour zero is 0x000 (the most frequent colour): set the backdrop to it' "$scratch/pack.err" \
  || fail "tilvex-pack said something else about colour zero: $(cat "$scratch/pack.err")"

run pack-view
exists build/level.gfx build/level.pal build/level.hall.map build/level.cave.map build/hall.png
# The font's two tiles come first, unchanged, and the hall shows them.
cmp -n 64 "$tree/examples/font.gfx" "$tree/build/level.gfx" || fail "level.gfx does not start with the font's tiles"
[ "$(wc -c < "$tree/build/level.gfx")" -eq $((8 * 32)) ] || fail "level.gfx does not hold the summary's 8 tiles"
entries=$(od -An -v -tu2 --endian=little "$tree/build/level.hall.map" | tr -s ' \n' ' ')
# Row 1 of the hall, tiles 3 and 4: "H" and "I", tiles 128 and 129 in palette 2.
set -- $entries
[ "${12}" -eq $((2 << 9 | 128)) ] && [ "${13}" -eq $((2 << 9 | 129)) ] \
  || fail "the hall's letters are not the font's tiles 128 and 129 in palette 2: entries $entries"

echo "the README's examples run as written"
