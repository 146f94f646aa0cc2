#!/usr/bin/env bash
# The Windows zip, packed by CPack from the cross build that
# .ci/stages/40-windows.sh left in build-win: unzipped into a scratch folder,
# its listing checked, both programs run under Wine on the zip's own sample
# with every output's bytes checked, and its HTML manual pages looked at.
set -euo pipefail
start=$SECONDS

if [ ! -f build-win/CMakeCache.txt ] || [ ! -f build-win/CPackConfig.cmake ]; then
  echo "build-win is missing or not configured: .ci/stages/40-windows.sh makes it"
  exit 1
fi
# CPack brings the build up to date before it installs; the libspng sources
# that the cross build compiles must still be where the configure found them.
spng_dir=$(sed -n 's/^TILVEX_SPNG_SOURCE_DIR:PATH=//p' build-win/CMakeCache.txt)
if [ -n "$spng_dir" ] && [ ! -f "$spng_dir/spng/spng.c" ]; then
  echo "build-win was configured with libspng sources in '$spng_dir', which are gone"
  exit 1
fi

# A scratch Wine prefix of its own.
source .ci/lib/scratch-wine-prefix.sh

rm -f build-win/tilvex-*-win64.zip
(cd build-win && cpack -G ZIP)
zips=(build-win/tilvex-*-win64.zip)
zip=${zips[0]}
unzip -l "$zip"
unzip -q "$zip" -d "$scratch/unzipped"
top=$(basename "$zip" .zip)
dir="$scratch/unzipped/$top"

# Exactly these files, under one folder named after the zip.
expected_files="CONTRIBUTING.md
LICENSE-libspng.txt
LICENSE.txt
README.md
docs/ARCHITECTURE.md
docs/FORMATS.md
docs/INSTALL.md
docs/OUTPUTS.md
docs/PERFORMANCE.md
docs/TESTING.md
docs/WINDOWS.md
examples/Makefile
examples/cave.png
examples/font.gfx
examples/hall.bmp
examples/sample.bmp
tilvex-pack.exe
tilvex-pack.html
tilvex-view.exe
tilvex-view.html
tilvex.exe
tilvex.html"
files=$(cd "$scratch/unzipped" && find . -type f | sed "s|^\./$top/||" | LC_ALL=C sort)
if [ "$(ls "$scratch/unzipped")" != "$top" ] || [ "$files" != "$(LC_ALL=C sort <<< "$expected_files")" ]; then
  echo "FAIL: the zip holds other files than expected:"
  diff <(LC_ALL=C sort <<< "$expected_files") <(echo "$files") || true
  exit 1
fi
cmp "$dir/LICENSE.txt" LICENSE
# libspng's notice, from the sources compiled into the programs.
grep -q 'BSD-2-Clause' "$dir/LICENSE-libspng.txt" && grep -q 'libpng-2.0' "$dir/LICENSE-libspng.txt" \
  || { echo "FAIL: LICENSE-libspng.txt is not libspng's notice"; exit 1; }

bash .ci/check-sample.sh "$dir/tilvex.exe" "$dir/tilvex-view.exe" "$dir/examples/sample.bmp" wine
bash .ci/check-pack-sample.sh "$dir/tilvex.exe" "$dir/tilvex-pack.exe" "$dir/examples/sample.bmp" wine

# The HTML manual pages: whole pages, each with its title, its name line and
# its last section.
for page in tilvex tilvex-view tilvex-pack; do
  html="$dir/$page.html"
  grep -q "<title>$(tr a-z A-Z <<< "$page")(1)</title>" "$html" || { echo "FAIL: $page.html has no title"; exit 1; }
  grep -A1 'id="NAME"' "$html" | grep -q "<p class=\"Pp\">$page - " || { echo "FAIL: $page.html lacks its name line"; exit 1; }
  grep -q 'id="SEE_ALSO"' "$html" && grep -q '</html>' "$html" || { echo "FAIL: $page.html is not whole"; exit 1; }
done
echo "windows zip stage took $((SECONDS - start)) s"
