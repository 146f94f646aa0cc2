#!/usr/bin/env bash
# examples/Makefile as a user runs it: copied into a scratch project with
# pictures in art/, built in parallel, built again (nothing to do), one
# picture touched (only its files remade), a mode changed, a refused picture,
# and clean. Outputs are compared with tilvex's own on dot-free copies.
# Usage: makefile_test.sh TILVEX TILVEX_VIEW EXAMPLES_DIR
set -euo pipefail
tilvex=$1
tilvex_view=$2
examples=$3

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

run_make clean > /dev/null
[ ! -e "$project/build" ] || fail "make clean left build/"
echo "all cases passed"
