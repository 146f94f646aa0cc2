#!/usr/bin/env bash
# The Windows build: MinGW-w64 cross build of static .exe files, and the whole
# test suite run against them under Wine. Fails when any step fails.
set -euo pipefail
start=$SECONDS

# Wine keeps its state in a prefix: a scratch one, gone after the stage.
source .ci/lib/scratch-wine-prefix.sh
echo "wine prefix ready after $((SECONDS - start)) s"

# libspng for the target: Debian has no MinGW build of it, so its source
# package of the release this machine has (libspng-dev) is fetched, with
# Debian's patches applied, and compiled into the build. apt gets a
# configuration of the stage's own: the machine's deb entries as deb-src
# entries, its own package lists, nothing of the machine's changed.
spng_version=$(dpkg-query -W -f='${Version}' libspng-dev)
apt_dir="$scratch/apt"
rm -rf build-win
spng_dir=build-win/libspng
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$spng_dir"
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
done
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed 's/^deb/deb-src/' >"$apt_dir/sources.list.d/machine.list" || true
fi
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists")
apt-get "${apt_options[@]}" -qq update
(cd "$spng_dir" && apt-get "${apt_options[@]}" -qq source --download-only "libspng=$spng_version" &&
  dpkg-source -x ./*.dsc sources)
echo "libspng $spng_version sources unpacked after $((SECONDS - start)) s"

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTILVEX_SPNG_SOURCE_DIR="$PWD/$spng_dir/sources"
cmake --build build-win -j"$(nproc)"
echo "windows build done after $((SECONDS - start)) s"
# A test that fails is run once more before it counts: under Wine on a busy
# machine a test program now and then ends at once without a line of output
# (Wine failing to start it, not the program failing), while the same test
# passes on every rerun. A test that fails twice fails the stage.
ctest --test-dir build-win --output-on-failure -j"$(nproc)" --repeat until-pass:2
echo "windows stage took $((SECONDS - start)) s"
