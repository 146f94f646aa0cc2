#!/usr/bin/env bash
# examples/Makefile as a user runs it: copied into a scratch project with
# pictures in art/, built in parallel, built again (nothing to do), one
# picture touched (only its files remade), a mode changed, a refused picture,
# and clean. Outputs are compared with tilvex's own on dot-free copies.
# Then the tilvex-pack rule: art/pack/ packed into build/pack.c and .h, the
# depfile's inputs (a --tiles file too) making it pack again, a refusal.
# Usage: makefile_test.sh TILVEX TILVEX_VIEW EXAMPLES_DIR TILVEX_PACK
set -euo pipefail
tilvex=$1
tilvex_view=$2
examples=$3
tilvex_pack=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
project=$scratch/project
reference=$scratch/reference
mkdir -p "$project/art" "$reference"
cp "$examples/Makefile" "$project/"

fail() { echo "FAIL: $*"; exit 1; }

# The pictures: the sample (map mode, the Makefile's own setting), a second
# one rendered from the sample's tiles four to a row (32 x 64), whose name
# holds dots (mono mode), and a copy of the sample in plain colour mode.
cp "$examples/sample.bmp" "$project/art/sample.bmp"
cp "$examples/sample.bmp" "$project/art/plain.bmp"
(cd "$reference" && cp "$examples/sample.bmp" tiles.bmp && "$tilvex" tiles.bmp > /dev/null \
  && "$tilvex_view" tiles.gfx --width 4 --pal tiles.pal -o "$project/art/hero.v2.bmp")

# What tilvex writes for each picture in its mode, converted under a plain name.
expect() { # NAME MODE
  mkdir "$reference/$1"
  cp "$project/art/$1.bmp" "$reference/$1/picture.bmp"
  (cd "$reference/$1" && "$tilvex" picture.bmp $2 > /dev/null)
}
expect sample -map
expect hero.v2 -4col
expect plain ""

# The outputs of NAME are exactly the reference's files, bytes included.
same_outputs() { # NAME
  local kinds expected_kinds=""
  for kind in gfx pal map; do
    if [ -f "$reference/$1/picture.$kind" ]; then
      expected_kinds+="$kind "
      cmp "$reference/$1/picture.$kind" "$project/build/$1.$kind" || fail "build/$1.$kind differs from tilvex's"
    fi
  done
  kinds=$(cd "$project/build" && for f in "$1".*; do printf '%s\n' "${f#"$1".}"; done | sort | tr '\n' ' ')
  expected_kinds=$(printf '%s\n' $expected_kinds | sort | tr '\n' ' ')
  [ "$kinds" = "$expected_kinds" ] || fail "build/$1.* are [$kinds], expected [$expected_kinds]"
}

# A relative path to tilvex works although the recipes change folders.
relative_tilvex=$(realpath --relative-to="$project" "$tilvex")
run_make() { (cd "$project" && make --no-print-directory TILVEX="$relative_tilvex" MODE_hero.v2=-4col "$@") }

output=$(run_make -j4) || fail "first make failed: $output"
for name in sample hero.v2 plain; do same_outputs "$name"; done
[ "$(ls "$project/build")" = "$(printf '%s\n' hero.v2.gfx plain.gfx plain.pal sample.gfx sample.map sample.pal)" ] \
  || fail "build/ holds more than the outputs: $(ls -A "$project/build")"

# Everything up to date: a second make does nothing.
run_make -q || fail "make -q: something is out of date after a full build"
output=$(run_make)
[ "$output" = "make: Nothing to be done for 'all'." ] || fail "second make did something: $output"

# Touching one picture remakes its files and no other.
stamps() { (cd "$project/build" && stat -c '%n %.9Y' *); }
before=$(stamps)
sleep 1
touch "$project/art/hero.v2.bmp"
output=$(run_make -j4)
[ "$output" = "tilvex art/hero.v2.bmp -4col" ] || fail "after touching hero.v2.bmp, make did: $output"
changed=$({ diff <(echo "$before") <(stamps) || true; } | sed -n 's/^> \([^ ]*\) .*/\1/p' | tr '\n' ' ')
[ "$changed" = "hero.v2.gfx " ] || fail "touching hero.v2.bmp remade [$changed], expected [hero.v2.gfx ]"
same_outputs hero.v2

# A mode changed, then the picture touched: the files of the old mode go.
touch "$project/art/sample.bmp"
output=$(run_make MODE_sample=-4col) || fail "make with sample in mono mode failed: $output"
rm -rf "$reference/sample" && expect sample -4col
same_outputs sample

# A picture that tilvex refuses: make fails with tilvex's message, and leaves
# neither outputs nor its scratch folder.
printf 'not a bitmap at all, but long enough to be looked at\n' > "$project/art/broken.bmp"
if output=$(run_make 2>&1); then fail "make succeeded on a broken picture: $output"; fi
grep -q "BMP must be in 16 colors !" <<< "$output" || fail "tilvex's refusal not shown: $output"
grep -q "tilvex refused art/broken.bmp" <<< "$output" || fail "the refused picture is not named: $output"
if compgen -G "$project/build/broken*" > /dev/null; then fail "a refused picture left $(ls "$project/build")"; fi
rm "$project/art/broken.bmp"

# tilvex-pack: two screens of art/pack/ and a --tiles file, the rest up to date.
run_make > /dev/null 2>&1
mkdir "$project/art/pack"
cp "$examples/sample.bmp" "$project/art/pack/hall.bmp"
cp "$project/art/hero.v2.bmp" "$project/art/pack/cave.bmp"
head -c 64 "$reference/sample/picture.gfx" > "$project/font.gfx"
pack_make() { run_make TILVEX_PACK="$tilvex_pack" PACK_OPTIONS="--tiles font.gfx --tile-base 16" "$@"; }
output=$(pack_make) || fail "make with art/pack/ failed: $output"
[ "$output" = "tilvex-pack art/pack/cave.bmp art/pack/hall.bmp" ] || fail "the pack rule did: $output"
(cd "$project" && "$tilvex_pack" -o "$scratch/direct" --format c --tiles font.gfx --tile-base 16 \
  art/pack/cave.bmp art/pack/hall.bmp > /dev/null) || fail "tilvex-pack refused the pack by hand"
cmp <(sed 1d "$scratch/direct.h" | sed 's/DIRECT/PACK/g; s/direct/pack/g') <(sed 1d "$project/build/pack.h") \
  || fail "build/pack.h differs from a run by hand"
cmp <(sed 1,2d "$scratch/direct.c" | sed 's/DIRECT/PACK/g; s/direct/pack/g') <(sed 1,2d "$project/build/pack.c") \
  || fail "build/pack.c differs from a run by hand"
[ "$(cat "$project/build/pack.d")" = "$(printf '%s\n' \
  'build/pack.c build/pack.h: art/pack/cave.bmp art/pack/hall.bmp font.gfx' '' 'art/pack/cave.bmp:' '' \
  'art/pack/hall.bmp:' '' 'font.gfx:')" ] || fail "build/pack.d is: $(cat "$project/build/pack.d")"
output=$(pack_make)
[ "$output" = "make: Nothing to be done for 'all'." ] || fail "a second make packed again: $output"
# The --tiles file is no prerequisite of the rule itself: the depfile makes it one.
sleep 1
touch "$project/font.gfx"
output=$(pack_make)
[ "$output" = "tilvex-pack art/pack/cave.bmp art/pack/hall.bmp" ] || fail "after touching font.gfx, make did: $output"
# A picture removed: the depfile's empty rule keeps make going, and the pack is made again without it.
rm "$project/art/pack/cave.bmp"
output=$(pack_make) || fail "make after removing a picture failed: $output"
[ "$output" = "tilvex-pack art/pack/hall.bmp" ] || fail "after removing cave.bmp, make did: $output"
# A refused pack: make fails with tilvex-pack's line and the earlier files stay.
before=$(cat "$project/build/pack.c")
sleep 1
touch "$project/art/pack/hall.bmp"
if output=$(pack_make PACK_OPTIONS="--tile-base 1020" 2>&1); then fail "make succeeded on a refused pack: $output"; fi
grep -q "^tilvex-pack: 'art/pack/hall.bmp': the tile at x .* would be tile 1024" <<< "$output" \
  || fail "tilvex-pack's refusal not shown: $output"
[ "$(cat "$project/build/pack.c")" = "$before" ] || fail "a refused pack changed build/pack.c"

run_make clean > /dev/null
[ ! -e "$project/build" ] || fail "make clean left build/"
echo "all cases passed"
