#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says: runs
# clang-format --dry-run --Werror over every .cpp and .h under the folders
# given (default: src), and fails naming each file and line it would change.
# Usage: scripts/check-format.sh [FOLDER...]   (from the top of the tree)
# Exit status: 0 when every file is as clang-format lays it out, 1 when one is
# not, 77 (skipped) when clang-format is missing (Debian: clang-format).
# Lay a file out with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" > /dev/null; then
  echo "SKIPPED: the layout check needs clang-format (apt-get install clang-format)"
  exit 77
fi
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(src)
mapfile -t files < <(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -type f | LC_ALL=C sort)
"$clang_format" --version
if "$clang_format" --dry-run --Werror "${files[@]}"; then
  echo "format: ${#files[@]} files laid out as .clang-format says"
else
  echo "format: the files named above differ from .clang-format's layout (clang-format -i FILE lays one out)"
  exit 1
fi
