#!/usr/bin/env bash
# The Windows build: MinGW-w64 cross build of static .exe files, and the whole
# test suite run against them under Wine. Fails when any step fails.
set -euo pipefail
start=$SECONDS

# Wine keeps its state in a prefix: a scratch one, gone after the stage.
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine"
export WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The prefix is made once here, so that the test programs do not all race to
# make it. A persistent server and Wine's own services are started here too,
# with no terminal or pipe of ours: whichever Wine program starts them hands
# them its output, and CTest would wait for that test until the very end.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1
echo "wine prefix ready after $((SECONDS - start)) s"

rm -rf build-win
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win -j"$(nproc)"
echo "windows build done after $((SECONDS - start)) s"
ctest --test-dir build-win --output-on-failure -j"$(nproc)"
echo "windows stage took $((SECONDS - start)) s"
