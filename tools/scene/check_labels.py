#!/usr/bin/env python3
"""Checks that every label of the main scene fits its box: text that runs past its plate or panel looks
broken. Needs ImageMagick and the Comfortaa font (Debian's fonts-comfortaa).

    python3 tools/scene/check_labels.py

Labels the game fills in are measured with their widest likely text (five-digit scores and totals, a
four-digit price). A label's box is its rect at its scale, in reference pixels (1920 x 1080), and the text
is drawn one line high at its font size times its scale, as the renderer does. Exit status 1 names each
label that does not fit.
"""

import json
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONT = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
MARGIN = 0.92  # text may fill this share of its box's width

# The widest text the game writes into a label, by the behaviour that writes it.
FILLED = {"TextScore": "88888", "TextCoins": "888", "TextCoins2": "88888", "TextHighScore": "HIGHSCORE: 88888",
          "TextRiseNumber": "88888", "BuyButtonTextScript": "1000", "BuyButtonTextScriptSkin": "1000",
          "CountdownControl": "3"}

_widths = {}


def text_width(text, px):
    key = (text, px)
    if key not in _widths:
        out = subprocess.run(["convert", "-font", FONT, "-pointsize", str(px), "-density", "72", f"label:{text}",
                              "-format", "%w", "info:"], check=True, capture_output=True, text=True).stdout
        _widths[key] = int(out)
    return _widths[key]


def labels(o, scale=1.0, path=""):
    here = f"{path}/{o['name']}"
    s = scale * (o.get("scale", [1, 1])[1] if "scale" in o else 1.0)
    comps = {c["type"]: c for c in o.get("components", [])}
    if "Text" in comps and "UiRect" in comps:
        r = comps["UiRect"]
        if r["anchorMin"] == r["anchorMax"]:
            filler = next((FILLED[t] for t in comps if t in FILLED), None)
            yield here, filler or comps["Text"]["text"], comps["Text"]["fontSize"] * s, r["size"][0] * s
    for c in o.get("children", []):
        yield from labels(c, s, here)


def main():
    with open(os.path.join(ROOT, "assets", "scenes", "MainScene.json")) as f:
        scene = json.load(f)
    bad = 0
    count = 0
    for root in scene["objects"]:
        for path, text, px, box in labels(root):
            count += 1
            w = text_width(text, round(px))
            if w > box * MARGIN:
                bad += 1
                print(f"{path}: \"{text}\" is {w} px wide at {px:.0f} px, its box {box:.0f} px")
    print(f"{count} labels checked, {bad} too wide")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
