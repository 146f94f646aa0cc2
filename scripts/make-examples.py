#!/usr/bin/env python3
"""Writes the small example pictures of examples/ that the README's
tilvex-pack section packs: two screens and a font, as a game has them.

  examples/hall.bmp   64 x 32, a 4-bit bitmap: a brick wall with two windows,
                      the word "HI" in the font's letters, a floor
  examples/cave.png   32 x 24, an 8-bit indexed PNG: rock, two torches (one
                      the other mirrored), the same floor
  examples/font.gfx   the font's two tiles, "H" and "I", as tilvex-pack's
                      default mode stores tiles (32 bytes a tile, two pixels
                      a byte, the left one in the high nibble), index 1 ink

The files are committed; run this (python3 scripts/make-examples.py, from
the top of the source tree) only to remake them after changing the art here.
Only the standard library is used.
"""
import struct
import zlib

# The colours, 8-bit RGB. Black is the most frequent, so tilvex-pack takes it
# for colour zero; ink, the lowest of the others as 12-bit words, is entry 1
# of the palette, which is the index the font's tiles use.
BLACK, INK, MORTAR, BRICK, MOSS, FLAME = range(6)
COLOURS = [
    (0x00, 0x00, 0x00),  # black: backdrop
    (0x00, 0x80, 0xF0),  # ink: the letters, the windows' glass
    (0x70, 0x70, 0x70),  # mortar, rock
    (0x90, 0x40, 0x10),  # brick
    (0x40, 0xA0, 0x40),  # moss on the floor
    (0xF0, 0xD0, 0x20),  # flame
]

GLYPH_H = ["........",
           ".#....#.",
           ".#....#.",
           ".######.",
           ".#....#.",
           ".#....#.",
           ".#....#.",
           "........"]
GLYPH_I = ["........",
           ".######.",
           "...##...",
           "...##...",
           "...##...",
           "...##...",
           ".######.",
           "........"]


def glyph(rows):
    return [[INK if c == "#" else BLACK for c in row] for row in rows]


def brick():
    tile = []
    for y in range(8):
        row = []
        for x in range(8):
            mortar = y in (3, 7) or (y < 3 and x == 2) or (3 < y < 7 and x == 6)
            row.append(MORTAR if mortar else BRICK)
        tile.append(row)
    return tile


def window():
    # Not symmetric: a frame thicker on the left, so its mirror is a tile of
    # its own pattern only through the flip bits.
    return [[MORTAR if x < 2 or y == 0 or y == 7 else INK for x in range(8)] for y in range(8)]


def floor():
    return [[MOSS if (x + y) % 4 == 0 and y < 4 else MORTAR if y < 2 else BLACK
             for x in range(8)] for y in range(8)]


def rock():
    return [[MORTAR if x + 2 * y < 12 else BLACK for x in range(8)] for y in range(8)]


def torch():
    tile = [[BLACK] * 8 for _ in range(8)]
    for y in range(1, 4):
        for x in range(2, 2 + y):
            tile[y][x] = FLAME
    for y in range(4, 8):
        tile[y][2] = BRICK
    return tile


def empty():
    return [[BLACK] * 8 for _ in range(8)]


def mirror_x(tile):
    return [list(reversed(row)) for row in tile]


def mirror_y(tile):
    return [list(row) for row in reversed(tile)]


def picture(tile_rows):
    """Pixel rows of a picture laid out from rows of 8 x 8 tiles."""
    rows = []
    for tiles in tile_rows:
        for y in range(8):
            rows.append([pixel for tile in tiles for pixel in tile[y]])
    return rows


H, I = glyph(GLYPH_H), glyph(GLYPH_I)
B, W, F = brick(), window(), floor()
hall = picture([
    [B, B, B, B, B, B, B, B],
    [B, W, B, H, I, B, mirror_x(W), B],
    [F, F, F, F, F, F, F, F],
    [empty()] * 8,
])
R, T = rock(), torch()
cave = picture([
    [R, mirror_x(R), mirror_y(R), R],
    [empty(), T, mirror_x(T), empty()],
    [F, F, F, F],
])


def write_bmp(path, rows):
    """A 4-bit bottom-up bitmap with a 16-entry colour table."""
    height, width = len(rows), len(rows[0])
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in COLOURS)
    table += bytes(4 * (16 - len(COLOURS)))
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(0, width, 2):
            pixels.append(row[x] << 4 | row[x + 1])
    offset = 14 + 40 + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + pixels)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, rows):
    """An 8-bit indexed PNG with a palette of the colours used."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)))
        out.write(chunk(b"PLTE", b"".join(bytes(c) for c in COLOURS)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def write_tiles(path, tiles):
    data = bytearray()
    for tile in tiles:
        for row in tile:
            for x in range(0, 8, 2):
                data.append(row[x] << 4 | row[x + 1])
    with open(path, "wb") as out:
        out.write(data)


write_bmp("examples/hall.bmp", hall)
write_png("examples/cave.png", cave)
write_tiles("examples/font.gfx", [H, I])
