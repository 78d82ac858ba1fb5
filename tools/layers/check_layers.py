#!/usr/bin/env python3
"""Checks who includes whom across the source folders' layers, so the platform seam stays a seam.

  engine core (src/engine/...)   no platform library, nothing of the game, of platform/ or of app/
  game (src/core, player, ...)   engine/ and each other only
  platform (src/platform/...)    engine/ and platform/ (and the libraries it wraps)
  app (src/app)                  anything

Prints one line per fault (file:line: what) and exits 1 when there is any.
"""
import pathlib
import re
import sys

GAME = ("core", "player", "world", "obstacles", "ui", "audio", "shop")
# Headers of the platform libraries: only src/platform may include them.
LIBRARY = re.compile(r"^(SDL\w*\.h|SDL2/|AL/|sndfile\.h|emscripten|stb_vorbis)")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer(path):
    top = path.parts[0]
    if top == "engine":
        return "engine"
    if top in GAME:
        return "game"
    return top  # platform, app


def allowed(who, header):
    if LIBRARY.match(header):
        return who == "platform"
    first = header.split("/")[0]
    if who == "engine":
        return first not in GAME + ("platform", "app")
    if who == "game":
        return first not in ("platform", "app")
    if who == "platform":
        return first not in GAME + ("app",)
    return True


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src")
    faults = []
    for f in sorted(src.rglob("*")):
        if f.suffix not in (".h", ".cpp", ".c"):
            continue
        who = layer(f.relative_to(src))
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and not allowed(who, m.group(1)):
                faults.append(f"{f.relative_to(src)}:{n}: the {who} layer includes <{m.group(1)}>")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
