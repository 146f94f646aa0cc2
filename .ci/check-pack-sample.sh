#!/usr/bin/env bash
# The packaged tilvex-pack against the packaged tilvex on the sample: one
# indexed picture packs to the same tiles and palette as `tilvex -map`
# writes. Used on the unpacked Debian package and on the unzipped Windows zip.
# Usage: check-pack-sample.sh TILVEX TILVEX_PACK SAMPLE_BMP [RUNNER...]
set -euo pipefail
tilvex=$(realpath "$1")
tilvex_pack=$(realpath "$2")
sample=$(realpath "$3")
shift 3
runner=("$@")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tilvex" "$scratch/pack"
cp "$sample" "$scratch/tilvex/sample.bmp"
cp "$sample" "$scratch/pack/sample.bmp"
(cd "$scratch/tilvex" && "${runner[@]}" "$tilvex" sample.bmp -map > /dev/null)
(cd "$scratch/pack" && "${runner[@]}" "$tilvex_pack" sample.bmp > summary.txt 2> /dev/null) \
  || { echo "FAIL: tilvex-pack failed on the sample"; exit 1; }
for suffix in gfx pal; do
  cmp "$scratch/tilvex/sample.$suffix" "$scratch/pack/sample.$suffix" \
    || { echo "FAIL: tilvex-pack's sample.$suffix differs from tilvex's"; exit 1; }
done
grep -q '^1 picture' "$scratch/pack/summary.txt" || { echo "FAIL: tilvex-pack's summary:"; cat "$scratch/pack/summary.txt"; exit 1; }
echo "sample: tilvex-pack's tiles and palette are tilvex's"
