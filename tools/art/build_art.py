"""Writes every SVG of assets/art and its catalogue. Run from anywhere: python3 tools/art/build_art.py"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import svgkit  # noqa: E402
import obstacles  # noqa: E402
import scenery  # noqa: E402
import swimmer  # noqa: E402
import ui  # noqa: E402

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art"))


def main():
    for f in os.listdir(OUT):
        if f.endswith(".svg"):
            os.remove(os.path.join(OUT, f))
    cat = svgkit.Catalogue(OUT)
    swimmer.build(cat)
    obstacles.build(cat)
    scenery.build(cat)
    ui.build(cat)
    cat.write()
    print("%d pictures written to %s" % (len(cat.entries), OUT))


if __name__ == "__main__":
    main()
