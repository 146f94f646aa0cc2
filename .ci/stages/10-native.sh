#!/usr/bin/env bash
# The plain build and the whole test suite: the README's test command.
set -euo pipefail
# The layout check comes first: scripts/check-format.sh runs clang-format over
# src/ (TILVEX_CHECK_FORMAT=0 leaves it out, for a quick local run).
if [ "${TILVEX_CHECK_FORMAT:-1}" = 1 ]; then
  bash scripts/check-format.sh
fi
rm -rf build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
