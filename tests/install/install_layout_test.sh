#!/usr/bin/env bash
# `cmake --install` of the build into a scratch prefix puts exactly these
# files where each belongs, the programs runnable from there.
# What the README's examples write into examples/ (a preview, a tile sheet,
# the sample's outputs) is not installed: such files are made there for the
# run, unless present already, and removed again.
# Usage: install_layout_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake=$1
build=$2
source=$3
scratch=$(mktemp -d)
made=()
cleanup() {
  rm -rf "$scratch"
  for file in "${made[@]}"; do rm -f "$file"; done
}
trap cleanup EXIT
for name in preview.bmp preview.png tiles.png tiles.bmp sample.gfx sample.pal sample.map notes.txt; do
  if [ ! -e "$source/examples/$name" ]; then
    made+=("$source/examples/$name")
    printf 'left by a run\n' > "$source/examples/$name"
  fi
done

"$cmake" --install "$build" --prefix "$scratch/prefix" > /dev/null
expected="bin/tilvex
bin/tilvex-pack
bin/tilvex-view
share/bash-completion/completions/tilvex
share/bash-completion/completions/tilvex-pack
share/bash-completion/completions/tilvex-view
share/doc/tilvex/CONTRIBUTING.md
share/doc/tilvex/LICENSE
share/doc/tilvex/README.md
share/doc/tilvex/docs/ARCHITECTURE.md
share/doc/tilvex/docs/FORMATS.md
share/doc/tilvex/docs/INSTALL.md
share/doc/tilvex/docs/OUTPUTS.md
share/doc/tilvex/docs/PERFORMANCE.md
share/doc/tilvex/docs/TESTING.md
share/doc/tilvex/docs/WINDOWS.md
share/doc/tilvex/examples/Makefile
share/doc/tilvex/examples/cave.png
share/doc/tilvex/examples/font.gfx
share/doc/tilvex/examples/hall.bmp
share/doc/tilvex/examples/sample.bmp
share/fish/vendor_completions.d/tilvex-pack.fish
share/fish/vendor_completions.d/tilvex-view.fish
share/fish/vendor_completions.d/tilvex.fish
share/man/man1/tilvex-pack.1
share/man/man1/tilvex-view.1
share/man/man1/tilvex.1
share/zsh/vendor-completions/_tilvex
share/zsh/vendor-completions/_tilvex-pack
share/zsh/vendor-completions/_tilvex-view"
files=$(cd "$scratch/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$files" != "$(LC_ALL=C sort <<< "$expected")" ]; then
  echo "FAIL: the install differs (< expected, > installed):"
  diff <(LC_ALL=C sort <<< "$expected") <(echo "$files") || true
  exit 1
fi
# docs/INSTALL.md, which says what goes where, names every program installed.
for program in "$scratch/prefix"/bin/*; do
  grep -q "\`$(basename "$program")\`" "$source/docs/INSTALL.md" \
    || { echo "FAIL: docs/INSTALL.md does not name $(basename "$program")"; exit 1; }
done
"$scratch/prefix/bin/tilvex-view" --version > /dev/null || { echo "FAIL: the installed tilvex-view does not run"; exit 1; }
"$scratch/prefix/bin/tilvex-pack" --version > /dev/null || { echo "FAIL: the installed tilvex-pack does not run"; exit 1; }
echo "install layout as expected"
