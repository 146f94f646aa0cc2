#!/usr/bin/env bash
# What the bash completions offer for typed command lines, in a scratch
# directory of fixture files. Usage:
#   bash_completion_test.sh COMPLETIONS_DIR [BASH_COMPLETION_SCRIPT]
# With the second argument, bash-completion itself is loaded first (as in an
# interactive shell); without it the completions' own fallback is tested.
set -u
completions=$1
framework=${2:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir art work.d
touch title.bmp logo.BMP shot.png notes.txt title.gfx title.pal title.map other.gfx \
  art/hero.bmp art/hero.gfx

if [ -n "$framework" ]; then
  # bash-completion expects an interactive shell's settings.
  shopt -s extglob progcomp
  # shellcheck disable=SC1090
  source "$framework" || { echo "cannot load $framework"; exit 1; }
fi
shopt -s extglob
# shellcheck disable=SC1091
source "$completions/tilvex" && source "$completions/tilvex-view" && source "$completions/tilvex-pack" || exit 1

failures=0
# offers LINE EXPECTED...: completing at the end of LINE (a trailing space
# starts a new, empty word) offers exactly EXPECTED, in any order.
offers() {
  local line=$1
  shift
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  local function_name
  function_name=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  COMPREPLY=()
  "$function_name" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]:-}"
  local got expected
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
  expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' offers [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
}

# Directories are offered for walking into; bash-completion's _filedir names
# them without the slash that its "filenames" option adds on screen.
if [ -n "$framework" ]; then art=art; work=work.d; else art=art/; work=work.d/; fi

# tilvex: the bitmap first, in any letter case of .bmp and .png ...
offers 'tilvex ' title.bmp logo.BMP shot.png "$art" "$work"
offers 'tilvex t' title.bmp
offers 'tilvex art/' art/hero.bmp
offers 'tilvex n'
offers 'tilvex -' --help --version
offers 'tilvex --v' --version
# ... then the mode, and nothing after it.
offers 'tilvex title.bmp ' -map -4col
offers 'tilvex title.bmp -m' -map
offers 'tilvex title.bmp -4' -4col
offers 'tilvex title.bmp -map '

# tilvex-view: the graphics file, the options, and each option's files.
offers 'tilvex-view ' title.gfx other.gfx "$art" "$work"
offers 'tilvex-view --' --width --scale --pal --map --mono --native --mode --bpp --tile-base --palette-base --shade --sprites --help --version --
offers 'tilvex-view -' --width --scale --pal --map --mono --native --mode --bpp --tile-base --palette-base --shade --sprites -o --help --version --
offers 'tilvex-view title.gfx --mode ' wsc_packed wsc ws
offers 'tilvex-view title.gfx --mode wsc --bpp ' 2 4
offers 'tilvex-view title.gfx --tile-base '
offers 'tilvex-view title.gfx --pa' --pal --palette-base
offers 'tilvex-view title.gfx --p' --pal --palette-base
offers 'tilvex-view title.gfx --pal ' title.pal "$art" "$work"
offers 'tilvex-view title.gfx --map ' title.map "$art" "$work"
offers 'tilvex-view title.gfx -o ' title.bmp logo.BMP shot.png "$art" "$work"
offers 'tilvex-view title.gfx --width '
offers 'tilvex-view title.gfx --scale 2 --map t' title.map
offers 'tilvex-view --width 8 art/' art/hero.gfx
# After "--" even a dash starts a file name.
offers 'tilvex-view --width 8 -- -'

# tilvex-pack: pictures, the options, each option's values and files.
offers 'tilvex-pack ' title.bmp logo.BMP shot.png "$art" "$work"
offers 'tilvex-pack title.bmp --mode ' wsc_packed wsc ws
offers 'tilvex-pack --format ' binary c asm
offers 'tilvex-pack --bpp ' 2 4
offers 'tilvex-pack --tiles ' title.gfx other.gfx "$art" "$work"
offers 'tilvex-pack --in-palette ' title.pal shot.png "$art" "$work"
offers 'tilvex-pack --tile-base '
offers 'tilvex-pack --no-' --no-flip --no-dedup
offers 'tilvex-pack --pal' --palette-base --palettes
offers 'tilvex-pack -- -'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
