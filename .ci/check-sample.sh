#!/usr/bin/env bash
# Converts a sample bitmap in every mode with a tilvex as shipped, renders each
# result back with its tilvex-view, and checks every file's bytes against the
# known good checksums in .ci/expected/sample.sha256. Used on the unpacked
# Debian package and on the unzipped Windows zip.
# Usage: check-sample.sh TILVEX TILVEX_VIEW SAMPLE_BMP [RUNNER...]
# RUNNER (e.g. wine) runs the programs; the programs see relative names only.
# Known good means: written by a build whose whole test suite passes. After a
# deliberate change of an output format, renew them with that build:
#   TILVEX_RENEW_EXPECTED=1 bash .ci/check-sample.sh build/tilvex PATH/TO/tilvex-view examples/sample.bmp
set -euo pipefail
tilvex=$(realpath "$1")
tilvex_view=$(realpath "$2")
sample=$(realpath "$3")
shift 3
runner=("$@")
expected="$(cd "$(dirname "$0")" && pwd)/expected/sample.sha256"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

convert() { # MODE_FOLDER OPTION VIEW_OPTIONS...
  local folder=$1 option=$2
  shift 2
  mkdir "$scratch/$folder"
  cp "$sample" "$scratch/$folder/sample.bmp"
  (cd "$scratch/$folder" \
    && "${runner[@]}" "$tilvex" sample.bmp $option > console.txt \
    && "${runner[@]}" "$tilvex_view" sample.gfx --width 8 "$@" -o view.bmp) \
    || { echo "FAIL: $folder: a program failed"; cat "$scratch/$folder/console.txt"; exit 1; }
  rm "$scratch/$folder/console.txt" "$scratch/$folder/sample.bmp"
}
convert colour "" --pal sample.pal
convert map -map --pal sample.pal --map sample.map
convert mono -4col --mono

if [ "${TILVEX_RENEW_EXPECTED:-}" = 1 ]; then
  (cd "$scratch" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum) > "$expected"
  echo "renewed $expected"
  exit 0
fi

# Exactly the expected files, each with the expected bytes.
diff <(awk '{print $2}' "$expected" | sort) <(cd "$scratch" && find . -type f | sed 's|^\./||' | sort) \
  || { echo "FAIL: the files written differ from the expected ones (< expected, > written)"; exit 1; }
(cd "$scratch" && sha256sum --quiet -c "$expected") || { echo "FAIL: bytes differ from the known good ones"; exit 1; }
echo "sample: every output as expected"
