#!/usr/bin/env python3
"""Screenshots of an autopilot run: plays the autopilot once to learn when its runs start and end, then
plays the same seed again with a script of screenshots at the frames asked for.

    python3 tools/scene/autoshots.py BUILD_DIR OUT_DIR --seed 2 [--frames 3600] [--every 30] [--at 120,480]
        [--before-ends 12,6,1] [--size 960x540] [--only K] [--clumsy]

--every N takes a shot every N frames of a run; --at takes shots at those frames; --before-ends takes shots
that many frames before each run ends (a death should look like a touch). The shots are named by their
frame. The second game is checked to be the first one again: the same events at the same fixed steps.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import feel  # noqa: E402


def events(records):
    """The course of a game: its events at their fixed steps."""
    return [(r["s"], r["name"]) for r in records if r["t"] == "event"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--frames", type=int, default=3600)
    ap.add_argument("--every", type=int, default=0)
    ap.add_argument("--at", default="")
    ap.add_argument("--before-ends", default="")
    ap.add_argument("--size", default="960x540")
    ap.add_argument("--only", type=int, help="a pool of nine copies of this segment (see feel.py)")
    ap.add_argument("--clumsy", action="store_true", help="the clumsy autopilot plays (a new player's first tries)")
    a = ap.parse_args()
    exe = os.path.join(a.build, "src", "app", "undertow")
    if not os.path.exists(exe):
        exe = os.path.join(a.build, "src", "undertow")
    os.makedirs(a.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        scene = ["--scene", feel.only_scene(a.only, tmp)] if a.only is not None else []
        feel.NAMES[:], feel.SURFACE[:] = feel.read_scene(scene[1] if scene else os.path.join(feel.build_scenes.SCENES,
                                                                                         "MainScene.json"))
        pilot = "--autoplay=clumsy" if a.clumsy else "--autoplay"
        subprocess.run([exe, "--headless", pilot, "--seed", str(a.seed), "--frames", str(a.frames),
                        "--data-dir", os.path.join(tmp, "d1"), "--trace", trace] + scene,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(trace) as f:
            records = [json.loads(line) for line in f]
        shots = set(int(x) for x in a.at.split(",") if x)
        starts = [r["f"] for r in records if r["t"] == "event" and r["name"] == "GameManager.OnGameStart"]
        stops = [r["f"] for r in records if r["t"] == "event" and r["name"] == "GameManager.OnGameStop"]
        if len(stops) < len(starts):
            stops.append(a.frames)  # the last run was still going
        for s0, s1 in zip(starts, stops):
            if a.every:
                shots.update(range(s0, s1, a.every))
            for back in (int(x) for x in a.before_ends.split(",") if x):
                shots.add(s1 - back)
        lines, done = [], 0
        for f in sorted(x for x in shots if 0 < x <= a.frames):
            lines += [f"frames {f - done}", f"screenshot f{f:06d}"]
            done = f
        lines.append(f"frames {a.frames - done}")
        script = os.path.join(tmp, "shots.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        trace2 = os.path.join(tmp, "trace2.jsonl")
        subprocess.run([exe, "--headless", pilot, "--seed", str(a.seed), "--script", script, "--size", a.size,
                        "--screenshot-dir", a.out, "--data-dir", os.path.join(tmp, "d2"), "--trace", trace2] + scene,
                       check=True, stdout=subprocess.DEVNULL)
        with open(trace2) as f:
            again = [json.loads(line) for line in f]
        same = events(again) == events(records)
        print("runs:", [round(x[0], 1) for x in feel.runs_of(records)], "; the same game again:", same)
        print(f"{len(shots)} screenshots in {a.out}")
        return 0 if same else 1

if __name__ == "__main__":
    sys.exit(main())
