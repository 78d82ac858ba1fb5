"""Checks assets/art against its catalogue: every entry has its file, every file has an entry, the viewBox
aspect matches the declared size, names are lowercase-with-dashes, pivots lie in the picture, and the
SVGs use nothing the game's rasteriser ignores (text, CSS, filters, masks, object-space gradients).

Usage: python3 tools/art/check_art.py [ART_DIR]; exits 1 and names each problem when something is wrong.
"""

import json
import os
import re
import sys

BANNED = ("<text", "<style", "style=", "<filter", "<mask", "<use", "clip-path", "<image", "<pattern")
NAME = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")


def check(art_dir):
    problems = []
    cat_path = os.path.join(art_dir, "catalog.json")
    try:
        with open(cat_path) as f:
            catalogue = json.load(f)
    except (OSError, ValueError) as e:
        return ["%s: %s" % (cat_path, e)]
    if not isinstance(catalogue, dict):
        return ["%s: not a JSON object" % cat_path]
    for name, entry in catalogue.items():
        where = "%s: /%s" % (cat_path, name)
        if not NAME.match(name):
            problems.append("%s: name is not lowercase-with-dashes" % where)
        size = entry.get("size") if isinstance(entry, dict) else None
        if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, (int, float)) and v > 0 for v in size)):
            problems.append("%s/size: expected two positive numbers" % where)
            continue
        pivot = entry.get("pivot", [0.5, 0.5])
        if not (isinstance(pivot, list) and len(pivot) == 2 and all(isinstance(v, (int, float)) and 0 <= v <= 1 for v in pivot)):
            problems.append("%s/pivot: expected two fractions from 0 to 1" % where)
        svg_path = os.path.join(art_dir, name + ".svg")
        try:
            with open(svg_path) as f:
                text = f.read()
        except OSError:
            problems.append("%s: file %s is missing" % (where, svg_path))
            continue
        m = re.search(r'<svg[^>]*\bviewBox="([-\d.]+) ([-\d.]+) ([\d.]+) ([\d.]+)"', text)
        if not m:
            problems.append("%s: no viewBox" % svg_path)
            continue
        vw, vh = float(m.group(3)), float(m.group(4))
        if vw <= 0 or vh <= 0 or abs((vw / vh) / (size[0] / size[1]) - 1) > 0.01:
            problems.append("%s: viewBox %gx%g does not match the catalogue size %gx%g" % (svg_path, vw, vh, size[0], size[1]))
        for banned in BANNED:
            if banned in text:
                problems.append("%s: uses %s, which the rasteriser does not support" % (svg_path, banned))
        for g in re.findall(r"<(?:linear|radial)Gradient[^>]*>", text):
            if 'gradientUnits="userSpaceOnUse"' not in g:
                problems.append("%s: gradient without userSpaceOnUse" % svg_path)
        for ref in re.findall(r"url\(#([^)]+)\)", text):
            if 'id="%s"' % ref not in text:
                problems.append("%s: url(#%s) names no definition" % (svg_path, ref))
    for f in sorted(os.listdir(art_dir)):
        if f.endswith(".svg") and f[:-4] not in catalogue:
            problems.append("%s: not in the catalogue" % os.path.join(art_dir, f))
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    art_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "art")
    problems = check(os.path.normpath(art_dir))
    for p in problems:
        print(p)
    if problems:
        print("%d problems" % len(problems))
        return 1
    print("art ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
