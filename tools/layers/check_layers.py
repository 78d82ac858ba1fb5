#!/usr/bin/env python3
"""Checks who includes whom across the source folders' layers, so the platform seam stays a seam.

  engine core (src/engine/...)   the standard library, POSIX, Box2D, nlohmann JSON; nothing of the game,
                                 of platform/ or of app/
  game (src/core, player, ...)   the standard library, engine/ and each other; no library at all
  platform (src/platform/...)    engine/, platform/ and the libraries it wraps; a back end's folder
                                 (sdl/, openal/, web/) none of another's: they meet in platform/host.h
  app (src/app)                  anything but the platform's libraries

Everyone names a project file from src/ ("engine/runtime.h"), never by a relative path, so that what a
file reaches can be read off its includes.

Prints one line per fault (file:line: what) and exits 1 when there is any.
"""
import pathlib
import posixpath
import re
import sys

GAME = ("core", "player", "world", "obstacles", "ui", "audio", "shop")
PROJECT = GAME + ("engine", "platform", "app")
# The standard library's headers have no extension (<vector>, <cmath>, <experimental/coroutine>).
STANDARD = re.compile(r"^[\w/]+$")
# The POSIX calls the settings store writes its file with.
POSIX = re.compile(r"^(unistd\.h|fcntl\.h|sys/\w+\.h)$")
# The libraries the engine core is built on.
ENGINE_LIBRARY = re.compile(r"^(box2d|nlohmann)/")
# The platform's libraries (SDL, OpenAL, libsndfile, emscripten, stb_vorbis): only src/platform may include them.
PLATFORM_LIBRARY = re.compile(r"^(SDL\w*\.h|SDL2/|AL/|sndfile\.h|emscripten|stb_vorbis)")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer(path):
    top = path.parts[0]
    if top == "engine":
        return "engine"
    if top in GAME:
        return "game"
    return top  # platform, app


def back_end(path):
    """The platform back end a path is in (its folder under platform/), or None."""
    parts = pathlib.PurePosixPath(path).parts
    return parts[1] if len(parts) > 2 and parts[0] == "platform" else None


def fault(who, header, name=None):
    """What is wrong with the `who` layer (the file `name`) including `header`, or None."""
    first = header.split("/")[0]
    if first in (".", ".."):
        return "a relative path"
    if first in PROJECT:
        reached = layer(pathlib.PurePosixPath(header))
        mine, theirs = back_end(name) if name else None, back_end(header)
        if mine and theirs and mine != theirs:
            return f"a header of the {theirs} back end"
        forbidden = {
            "engine": ("game", "platform", "app"),
            "game": ("platform", "app"),
            "platform": ("game", "app"),
        }.get(who, ())
        return f"a header of the {reached} layer" if reached in forbidden else None
    if STANDARD.match(header):
        return None
    if PLATFORM_LIBRARY.match(header):
        return None if who == "platform" else "a platform library"
    if who in ("platform", "app"):
        return None
    if who == "engine" and (POSIX.match(header) or ENGINE_LIBRARY.match(header)):
        return None
    return "a library header"


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src")
    faults = []
    for f in sorted(src.rglob("*")):
        if f.suffix not in (".h", ".cpp", ".c"):
            continue
        name = f.relative_to(src)
        who = layer(name)
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header = m.group(1)
            what = fault(who, header, name)
            if what == "a relative path":
                # Say where it lands too, so an engine file reaching into the game this way reads as such.
                target = posixpath.normpath(posixpath.join(name.parent.as_posix(), header))
                landed = fault(who, target, name) if not target.startswith("..") else "outside the source folder"
                if landed:
                    what += f" (to {landed})"
            if what:
                faults.append(f"{name.as_posix()}:{n}: the {who} layer includes <{header}>, {what}")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
