#!/usr/bin/env bash
# What the fish completions offer for typed command lines (fish's own
# "complete -C"), in a scratch directory of fixture files. Usage:
#   fish_completion_test.sh COMPLETIONS_DIR
set -u
completions=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir art
touch title.bmp logo.BMP shot.png notes.txt title.gfx title.pal title.map art/hero.bmp

failures=0
# offers LINE EXPECTED...: the candidates (descriptions dropped) for LINE.
offers() {
  local line=$1
  shift
  local got expected
  got=$(HOME=$scratch fish --no-config -c "source '$completions/tilvex.fish'; source '$completions/tilvex-view.fish'; source '$completions/tilvex-pack.fish'; complete -C '$line'" \
        | cut -f1 | sort | tr '\n' ' ')
  expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' offers [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
}

offers 'tilvex ' title.bmp logo.BMP shot.png art/
offers 'tilvex art/' art/hero.bmp
offers 'tilvex --' --help --version
offers 'tilvex title.bmp ' -map -4col
offers 'tilvex title.bmp -map '
offers 'tilvex-view ' title.gfx art/
offers 'tilvex-view title.gfx --' --width --scale --pal --map --mono --native --mode --bpp --tile-base --palette-base --shade --sprites --help --version
offers 'tilvex-view title.gfx --mode ' wsc_packed wsc ws
offers 'tilvex-view title.gfx --pal ' title.pal art/
offers 'tilvex-view title.gfx --map ' title.map art/
offers 'tilvex-view title.gfx -o ' title.bmp logo.BMP shot.png art/
offers 'tilvex-view title.gfx --width '
offers 'tilvex-pack ' title.bmp logo.BMP shot.png art/
offers 'tilvex-pack title.bmp --mode ' wsc_packed wsc ws
offers 'tilvex-pack --tiles ' title.gfx art/
offers 'tilvex-pack --in-palette ' title.pal shot.png art/
offers 'tilvex-pack --no-' --no-flip --no-dedup

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
