#!/usr/bin/env python3
"""The fewest sprites of the cover search against an exact integer program.

Seeded random shapes of up to 32 x 24 pixels go through the search (the
probe program given as the argument) and through an integer program over
every placement whose top left lies within 7 pixels above or left of an
opaque pixel, solved by CBC through PuLP. The two counts must agree on every
shape, the search must say it proved its count, and its lower bound must not
exceed it. A raster-greedy cover (a sprite at the first uncovered pixel in
reading order, repeated) is counted too, and must miss the fewest on most
shapes: the figure is printed.
"""
import random
import shutil
import subprocess
import sys

import pulp

SHAPES = 60
# Debian's cbc, which Debian's PuLP does not bundle.
CBC = shutil.which("cbc") or "/usr/bin/cbc"


def random_shape(rng):
    width = rng.randint(6, 32)
    height = rng.randint(6, 24)
    grid = [[False] * width for _ in range(height)]
    kind = rng.randrange(3)
    if kind == 0:  # a few overlapping rectangles
        for _ in range(rng.randint(2, 5)):
            w, h = rng.randint(2, 14), rng.randint(2, 12)
            x, y = rng.randint(0, width - 1), rng.randint(0, height - 1)
            for yy in range(y, min(height, y + h)):
                for xx in range(x, min(width, x + w)):
                    grid[yy][xx] = True
    elif kind == 1:  # a blob: ellipses
        for _ in range(rng.randint(1, 3)):
            cx, cy = rng.uniform(0, width), rng.uniform(0, height)
            rx, ry = rng.uniform(2, 10), rng.uniform(2, 8)
            for yy in range(height):
                for xx in range(width):
                    if ((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2 <= 1:
                        grid[yy][xx] = True
    else:  # scattered pixels
        density = rng.uniform(0.03, 0.25)
        for yy in range(height):
            for xx in range(width):
                grid[yy][xx] = rng.random() < density
    if not any(any(row) for row in grid):
        grid[height // 2][width // 2] = True
    return width, height, grid


def exact_fewest(width, height, grid):
    opaque = [(x, y) for y in range(height) for x in range(width) if grid[y][x]]
    places = sorted({(x - dx, y - dy) for (x, y) in opaque for dx in range(8) for dy in range(8)})
    problem = pulp.LpProblem("cover", pulp.LpMinimize)
    use = {place: pulp.LpVariable(f"w_{place[0] + 8}_{place[1] + 8}", cat="Binary") for place in places}
    problem += pulp.lpSum(use.values())
    for (x, y) in opaque:
        problem += pulp.lpSum(use[(x - dx, y - dy)] for dx in range(8) for dy in range(8)) >= 1
    status = problem.solve(pulp.COIN_CMD(path=CBC, msg=0))
    if pulp.LpStatus[status] != "Optimal":
        sys.exit(f"the integer program was not solved: {pulp.LpStatus[status]}")
    return round(pulp.value(problem.objective))


def raster_greedy(width, height, grid):
    covered = [[False] * width for _ in range(height)]
    sprites = 0
    for y in range(height):
        for x in range(width):
            if grid[y][x] and not covered[y][x]:
                sprites += 1
                for yy in range(y, min(height, y + 8)):
                    for xx in range(x, min(width, x + 8)):
                        covered[yy][xx] = True
    return sprites


def main():
    probe = sys.argv[1]
    rng = random.Random(28)
    shapes = [random_shape(rng) for _ in range(SHAPES)]
    text = []
    for width, height, grid in shapes:
        text.append(f"{width} {height}")
        text.extend("".join("#" if cell else "." for cell in row) for row in grid)
    run = subprocess.run([probe], input="\n".join(text) + "\n", capture_output=True, text=True, check=True)
    results = [tuple(int(v) for v in line.split()) for line in run.stdout.splitlines()]
    if len(results) != SHAPES:
        sys.exit(f"the probe answered {len(results)} shapes of {SHAPES}")
    failures = 0
    greedy_misses = 0
    for index, ((width, height, grid), (count, bound, proven)) in enumerate(zip(shapes, results)):
        best = exact_fewest(width, height, grid)
        greedy = raster_greedy(width, height, grid)
        greedy_misses += greedy > best
        if count != best or not proven or bound > count:
            failures += 1
            print(f"shape {index} ({width} x {height}): search {count} (bound {bound}, proven {proven}), exact {best}")
    print(f"exact integer program: the search matched on {SHAPES - failures} of {SHAPES} shapes")
    print(f"raster greedy: more sprites than the fewest on {greedy_misses} of {SHAPES} shapes")
    if greedy_misses * 2 <= SHAPES:
        print("raster greedy missed on too few shapes: the shapes do not test the search")
        failures += 1
    print(f"{SHAPES - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
