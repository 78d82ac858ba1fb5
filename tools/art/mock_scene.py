"""Composes one 16:9 view of the sea from the catalogue's pictures, at their catalogue sizes and pivots, to
judge scale and colour together before a scene exists. Writes OUT_DIR/mock.svg and a one-entry
OUT_DIR/catalog.json, so svg_sheet can render it:

    python3 tools/art/mock_scene.py OUT_DIR [SKIN]
    svg_sheet OUT_DIR SHEET_DIR --cell 1400 --cols 1 --rows 1
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "art"))
SCALE = 100.0  # drawing units per world unit
VIEW_W, VIEW_H = 17.78, 10.0


class Mock:
    def __init__(self):
        with open(os.path.join(ART, "catalog.json")) as f:
            self.catalogue = json.load(f)
        self.parts, self.defs = [], []

    def place(self, name, x, y, flip=False):
        """Draws `name` with its pivot at world point (x, y)."""
        entry = self.catalogue[name]
        w, h = entry["size"]
        px, py = entry.get("pivot", [0.5, 0.5])
        with open(os.path.join(ART, name + ".svg")) as f:
            text = f.read()
        prefix = "p%d" % len(self.parts)  # gradient ids repeat between files
        text = re.sub(r'id="([^"]+)"', lambda m: 'id="%s%s"' % (prefix, m.group(1)), text)
        text = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#%s%s)" % (prefix, m.group(1)), text)
        view_w = float(re.search(r'viewBox="0 0 ([\d.]+) ', text).group(1))
        body = text[text.index(">", text.index("<svg")) + 1 : text.rindex("</svg>")]
        defs = re.search(r"<defs>(.*?)</defs>", body, re.S)
        if defs:
            self.defs.append(defs.group(1))
            body = body.replace(defs.group(0), "")
        left, top = x - px * w, y - py * h + h
        tx, ty = (left + VIEW_W / 2) * SCALE, (VIEW_H / 2 - top) * SCALE
        s = SCALE * w / view_w
        if flip:
            self.parts.append('<g transform="matrix(%g 0 0 %g %g %g)">%s</g>' % (-s, s, tx + w * SCALE, ty, body))
        else:
            self.parts.append('<g transform="matrix(%g 0 0 %g %g %g)">%s</g>' % (s, s, tx, ty, body))

    def text(self):
        return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %g %g" width="%g" height="%g"><defs>%s</defs>%s</svg>\n' % (
            VIEW_W * SCALE, VIEW_H * SCALE, VIEW_W * SCALE, VIEW_H * SCALE, "".join(self.defs), "".join(self.parts))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    skin = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    m = Mock()
    for x in (-8, 8):
        m.place("bg-sky", x, 3.8)
        m.place("bg-clouds", x + 3, 4.1)
        m.place("bg-shore", x, 2.15)
        m.place("bg-water", x, 2.4)
        m.place("bg-floor-far", x, -4.3)
        m.place("bg-floor", x, -4.2)
    for x in range(-10, 12, 4):
        m.place("bg-waves", x, 2.3)
    m.place("coral-2", 2.5, -4.4)
    m.place("ground-rock", -6.5, -4.4)
    m.place("stone-1-green", 0, -4.4)
    m.place("leaf-0-after", 6.5, -4.4)
    m.place("boat", 4.5, 2.2, flip=True)
    m.place("skin-%d-swim-0" % skin, -4, 0.3)
    m.place("stars-0", -3.9, 0.85)
    m.place("fish-round-0", 2.5, 0.3)
    m.place("fish-long-1", 4.5, -1.2, flip=True)
    m.place("jelly-pink-0", 7, -0.4)
    m.place("junk-bottle", -0.5, 1.4)
    m.place("oil-0", 6.5, 1.6)
    for i, x in enumerate((-2, -1.3, -0.6, 0.1)):
        m.place("coin-%d" % i, x, -1 + 0.3 * (i % 2))
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "mock.svg"), "w") as f:
        f.write(m.text())
    with open(os.path.join(out, "catalog.json"), "w") as f:
        json.dump({"mock": {"size": [VIEW_W, VIEW_H], "pivot": [0.5, 0.5]}}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
