#!/usr/bin/env bash
# Runs the README's "Preparing pictures" recipes for Pillow and ImageMagick as
# written, with the tools this machine has, on a fixed 16-colour palette in an
# order no tool would choose (neither sorted nor in order of appearance), and
# checks that each keeps it: the picture the recipe writes, converted by
# tilvex, must give the palette file and the tiles that the colour indices
# give, computed here from the pixels. Two pictures: one using all 16
# colours, first seen in reverse palette order, and one using 12 of them
# (a recipe must not drop the unused 4 either).
#
# GIMP, Aseprite and Paint have no command line to run here; their recipes
# are checked by hand (see the README).
#
# Usage: scripts/check-recipes.sh [TILVEX]   (default: build/tilvex)
# Exit status: 0 when every recipe kept the order, 1 when one did not, 77
# (skipped) when Pillow or ImageMagick is missing: Debian's python3-pil and
# imagemagick.
set -euo pipefail

tilvex=$(realpath "${1:-build/tilvex}")
[ -x "$tilvex" ] || { echo "check-recipes: no tilvex at $tilvex (build it first)"; exit 1; }

# Debian's own programs first: a convert earlier in PATH may be another one.
convert=""
for candidate in /usr/bin/convert "$(command -v convert || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
    convert=$candidate
    break
  fi
done
python=""
for candidate in /usr/bin/python3 "$(command -v python3 || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c 'import PIL' 2>/dev/null; then
    python=$candidate
    break
  fi
done
missing=()
[ -n "$python" ] || missing+=("Pillow (apt-get install python3-pil)")
[ -n "$convert" ] || missing+=("ImageMagick (apt-get install imagemagick)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the recipes need ${missing[*]}"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The fixtures: for each picture a true-colour in.png, the indexed
# reference.png (a picture "already indexed" for the recipes that start from
# one), palette.txt (the 16 colours as the recipes' rgb_list), and the
# expected .pal and .gfx bytes.
"$python" - <<'EOF'
from PIL import Image
import random

palette = [(0x20, 0x60, 0xF0), (0xF0, 0xF0, 0xF0), (0x00, 0x00, 0x00), (0xC0, 0x30, 0x30),
           (0x30, 0xB0, 0x40), (0xF0, 0xD0, 0x20), (0x80, 0x40, 0xA0), (0x10, 0x80, 0x80),
           (0xA0, 0xA0, 0xA0), (0x50, 0x20, 0x10), (0xF0, 0x80, 0xC0), (0x60, 0x60, 0x60),
           (0x90, 0xE0, 0xF0), (0x40, 0x40, 0x90), (0xE0, 0x70, 0x10), (0x70, 0x90, 0x20)]
width, height = 32, 16
rgb_list = [channel for colour in palette for channel in colour]
with open("palette.txt", "w") as out:
    out.write(" ".join(str(v) for v in rgb_list))

def write_picture(folder, colours, seed):
    import os
    os.mkdir(folder)
    rng = random.Random(seed)
    indices = [rng.randrange(colours) for _ in range(width * height)]
    for i in range(colours):
        indices[i] = colours - 1 - i  # every colour used, first seen in reverse order
    reference = Image.new("P", (width, height))
    reference.putpalette(rgb_list)
    reference.putdata(indices)
    reference.save(folder + "/reference.png")
    reference.convert("RGB").save(folder + "/in.png")
    # The palette file: word n = red, green, blue high nibbles, little-endian.
    words = bytearray()
    for red, green, blue in palette:
        word = (red >> 4) << 8 | (green >> 4) << 4 | blue >> 4
        words += bytes([word & 0xFF, word >> 8])
    open(folder + "/expected.pal", "wb").write(words)
    # The tiles: 8 x 8, raster order, rows from the top, left pixel high nibble.
    tiles = bytearray()
    for ty in range(height // 8):
        for tx in range(width // 8):
            for y in range(8):
                for x in range(0, 8, 2):
                    at = (ty * 8 + y) * width + tx * 8 + x
                    tiles.append(indices[at] << 4 | indices[at + 1])
    open(folder + "/expected.gfx", "wb").write(tiles)

write_picture("all16", 16, 7)
write_picture("some12", 12, 8)
EOF

passed=0
failed=0
# check NAME PICTURE FILE: FILE (written by the recipe in PICTURE's folder)
# converted by tilvex gives the expected palette and tiles.
check() {
  local name=$1 picture=$2 file=$3
  local stem=${file%%.*}
  if ! (cd "$picture" && "$tilvex" "$file" > "$stem.log" 2>&1); then
    echo "FAIL: $name ($picture): tilvex refused $file: $(tail -n 2 "$picture/$stem.log" | tr '\n' ' ')"
    failed=$((failed + 1))
  elif ! cmp -s "$picture/$stem.pal" "$picture/expected.pal"; then
    echo "FAIL: $name ($picture): the palette order changed"
    echo "  expected $(od -An -tx1 "$picture/expected.pal" | tr -s ' \n' ' ')"
    echo "  got      $(od -An -tx1 "$picture/$stem.pal" | tr -s ' \n' ' ')"
    failed=$((failed + 1))
  elif ! cmp -s "$picture/$stem.gfx" "$picture/expected.gfx"; then
    echo "FAIL: $name ($picture): the pixels' colour indices changed"
    failed=$((failed + 1))
  else
    echo "ok: $name ($picture)"
    passed=$((passed + 1))
  fi
}

for picture in all16 some12; do
  # Pillow: map a true-colour picture onto the palette, held in pal_img.
  (cd "$picture" && "$python" - <<'EOF'
from PIL import Image
rgb_list = [int(v) for v in open("../palette.txt").read().split()]
pal_img = Image.new("P", (1, 1)); pal_img.putpalette(rgb_list)
img = Image.open("in.png").convert("RGB")
img.quantize(palette=pal_img, dither=Image.Dither.NONE).save("pillow_quantize.png")
EOF
  )
  check "Pillow quantize(palette=pal_img)" "$picture" pillow_quantize.png

  # Pillow: an indexed picture opened and saved again as PNG.
  (cd "$picture" && "$python" -c 'from PIL import Image; Image.open("reference.png").save("pillow_resave.png")')
  check "Pillow Image.open(...).save(...png)" "$picture" pillow_resave.png

  # ImageMagick: an indexed picture to a 4-bit BMP.
  (cd "$picture" && "$convert" reference.png -compress none BMP3:magick_bmp3.bmp)
  check "ImageMagick -compress none BMP3:" "$picture" magick_bmp3.bmp
done

echo "recipes: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
