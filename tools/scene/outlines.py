#!/usr/bin/env python3
"""Measures the outlines of the pictures that things collide with, for the scene's colliders.

    python3 tools/scene/outlines.py          # rewrites tools/scene/outlines.json (needs ImageMagick)
    python3 tools/scene/outlines.py --show DIR  # also draws each outline over its picture into DIR

A death should look like a touch: a collider drawn by hand as a box is either too big (a hit in open
water) or too small (the swimmer passes through a fin). So every picture is rasterised at its catalogue
size and cut into horizontal bands; each band's leftmost and rightmost covered pixel make one point of a
left and a right chain, and the two chains make a polygon that follows the picture's silhouette from top
to bottom (the engine splits it into convex pieces). The polygon is then moved in by INSET on every side,
about half the soft outline, so a graze of the outline is a near miss rather than a death.

Points are in world units, relative to the picture's pivot, y up, as the scene's colliders want them.
outlines.json is committed: building the scenes needs only Python.
"""

import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "assets", "art")
OUT = os.path.join(os.path.dirname(__file__), "outlines.json")

PX = 200  # pixels per world unit for the measurement: a 0.8-unit fish is 160 pixels
INSET = 0.04  # world units taken off every side: about half of a picture's soft outline

SWIMMER_INSET = 0.02  # the swimmer's outline is already only what every frame covers

# name -> (bands, mirror-symmetric). Fish are mirrored when they swim right but their colliders are not,
# so a fish's outline is the part it shares with its mirror image (the body; a fin tip is a near miss).
# Boats only collide under the water line (the swimmer cannot leave the water), see BELOW_WATER.
PICTURES = {
    "fish-round-0": (6, True), "fish-long-0": (6, True), "fish-puffer-0": (6, True), "fish-angel-0": (6, True),
    "jelly-pink-0": (7, False), "jelly-blue-0": (7, False),
    "junk-bottle": (4, False), "junk-can": (4, False), "junk-bag": (6, False), "junk-tyre": (6, False),
    "junk-crate": (4, False),
    "ground-wreck": (7, False), "ground-barrels": (6, False), "ground-rock": (7, False),
    "boat": (4, False), "sailboat": (4, False),
    "screw": (8, False),
}
# The swimmer's arms and legs move from frame to frame but its collider stays: it is the part that every
# swimming frame covers (the body and head; a flicking hand is a near miss). All skins share the frames' box.
SWIMMER = ("swimmer", ["skin-0-swim-0", "skin-0-swim-1", "skin-0-swim-2", "skin-0-swim-3"], 5)
# Boats: only what lies below this height over the pivot (the water line) can touch the swimmer.
BELOW_WATER = {"boat": 0.05, "sailboat": 0.05}


def catalogue():
    with open(os.path.join(ART, "catalog.json")) as f:
        return json.load(f)


def alpha_mask(name, w_px, h_px):
    """Rows of booleans: the picture's covered pixels at w_px x h_px."""
    svg = os.path.join(ART, name + ".svg")
    pgm = subprocess.run(["convert", "-background", "none", "-density", "300", svg, "-resize", f"{w_px}x{h_px}!",
                          "-alpha", "extract", "-depth", "8", "pgm:-"], check=True, capture_output=True).stdout
    # Binary PGM: "P5\n<w> <h>\n255\n" then the bytes.
    parts = pgm.split(b"\n", 3)
    w, h = (int(v) for v in parts[1].split())
    data = parts[3]
    return [[data[y * w + x] >= 128 for x in range(w)] for y in range(h)]


def tidy(pts):
    """Drops repeated points and points on a straight line between their neighbours."""
    out = []
    for p in pts:
        if not out or abs(p[0] - out[-1][0]) > 1e-3 or abs(p[1] - out[-1][1]) > 1e-3:
            out.append(p)
    if len(out) > 1 and abs(out[0][0] - out[-1][0]) <= 1e-3 and abs(out[0][1] - out[-1][1]) <= 1e-3:
        out.pop()
    changed = True
    while changed and len(out) > 3:
        changed = False
        for i in range(len(out)):
            a, b, c = out[i - 1], out[i], out[(i + 1) % len(out)]
            cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            if abs(cross) < 1e-5:
                del out[i]
                changed = True
                break
    return out


def outline(name, entry, bands, symmetric, frames=None, inset_by=INSET):
    (w, h), (px, py) = entry["size"], entry["pivot"]
    w_px, h_px = max(8, round(w * PX)), max(8, round(h * PX))
    masks = [alpha_mask(n, w_px, h_px) for n in (frames or [name])]
    mask = [[all(m[y][x] for m in masks) for x in range(w_px)] for y in range(h_px)]

    def to_world(x_px, y_px):  # pixel edges -> world units over the pivot, y up
        return x_px / w_px * w - px * w, (h_px - y_px) / h_px * h - py * h

    rows = []
    limit = BELOW_WATER.get(name)
    for y in range(h_px):
        if limit is not None and to_world(0, y + 0.5)[1] > limit:
            continue
        xs = [x for x, on in enumerate(mask[y]) if on]
        if xs:
            rows.append((y, xs[0], xs[-1] + 1))
    if not rows:
        raise SystemExit(f"{name}: nothing covered")
    top, bottom = rows[0][0], rows[-1][0] + 1
    left, right = [], []
    for b in range(bands):
        y0 = top + (bottom - top) * b / bands
        y1 = top + (bottom - top) * (b + 1) / bands
        inside = [r for r in rows if y0 <= r[0] + 0.5 < y1]
        if not inside:
            continue
        l, r = min(v[1] for v in inside), max(v[2] for v in inside)
        if symmetric:
            cx = px * w_px  # the pivot column
            half = min(cx - l, r - cx)
            l, r = cx - half, cx + half
        # A band's point sits at its middle, except the first and the last, which close the polygon flat.
        ys = [y0, y1] if bands == 1 else ([y0] if b == 0 else []) + [(y0 + y1) / 2] + ([y1] if b == bands - 1 else [])
        for yy in ys:
            left.append(to_world(l, yy))
            right.append(to_world(r, yy))
    inset = []
    ytop, ybot = left[0][1] - inset_by, left[-1][1] + inset_by
    for (lx, ly), (rx, ry) in zip(left, right):
        lx, rx = lx + inset_by, rx - inset_by
        if rx - lx < 0.02:
            lx = rx = (lx + rx) / 2
            lx, rx = lx - 0.01, rx + 0.01
        ly = min(max(ly, ybot), ytop)
        inset.append(((lx, ly), (rx, ly)))
    # Clockwise from the top left in y-up terms: along the right chain down, back up the left chain.
    pts = [p[1] for p in inset] + [p[0] for p in reversed(inset)]
    return tidy([[round(x, 3), round(y, 3)] for x, y in pts])


def show(name, entry, poly, out_dir):
    (w, h), (px, py) = entry["size"], entry["pivot"]
    w_px, h_px = round(w * PX), round(h * PX)
    pts = " ".join(f"{(x + px * w) / w * w_px:.1f},{h_px - (y + py * h) / h * h_px:.1f}" for x, y in poly)
    subprocess.run(["convert", "-background", "#2c6f9e", "-density", "300", os.path.join(ART, name + ".svg"),
                    "-resize", f"{w_px}x{h_px}!", "-fill", "#ff000055", "-stroke", "#ff0000", "-strokewidth", "2",
                    "-draw", f"polygon {pts}", os.path.join(out_dir, name + ".png")], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--show", metavar="DIR")
    a = ap.parse_args()
    cat = catalogue()
    result = {}
    for name, (bands, symmetric) in PICTURES.items():
        result[name] = outline(name, cat[name], bands, symmetric)
        if a.show:
            os.makedirs(a.show, exist_ok=True)
            show(name, cat[name], result[name], a.show)
    name, frames, bands = SWIMMER
    result[name] = outline(name, cat[frames[0]], bands, False, frames, SWIMMER_INSET)
    if a.show:
        show(frames[0], cat[frames[0]], result[name], a.show)
    with open(OUT, "w") as f:
        f.write("{\n" + ",\n".join(f' "{k}": {json.dumps(v)}' for k, v in result.items()) + "\n}\n")
    print("wrote", os.path.relpath(OUT, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
