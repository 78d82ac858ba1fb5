#!/usr/bin/env python3
"""Measures how the main scene plays: run lengths of four players over many seeds.

    python3 tools/scene/feel.py BUILD_DIR [--seeds 1-20] [--frames 36000] [--who autopilot,clumsy,idle,holder]

BUILD_DIR is a build folder (a release build runs a 600-second autoplay in about a second). The players:
the autopilot (`--autoplay`), the clumsy new player (`--autoplay=clumsy`: no dodging, up for air only once
the bar is red, a beat late), a player who never touches and one who always holds. Run lengths
come from the trace's GameManager.OnGameStart / OnGameStop records (fixed steps of 0.02 s). Each run's end
is put down to the last segment the swimmer reached (the conveyor's `segment` records say where each was
placed), and each segment's share of the runs that reached it ended there: a segment that kills far more
often than the others shows. The first runs of each seed are shown apart: see the notes on why obstacles
wander from their places over a session.

Coins a minute are the coins collected in runs over the minutes of play (run time, menus left out), so the
minutes to the first purchase are the cheapest price over them. The first breath of a run is the first stay
at the surface once the air bar has turned red (the alarm: the breath the swimmer must take); a breath in a
run's first 20 s is counted as blocked when a surface obstacle's collider is over the swimmer in its first
second (a breath that refills 45 % of the bar), and apart when one comes before the swimmer leaves. The obstacles'
places come from the scene file and the conveyor's `segment` records (boats sail once their x is under one
segment width; floating junk barely drifts), so the count is a model of the game, to within a few hundredths
of a unit.
"""

import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))

import build_scenes  # noqa: E402

STEP = 0.02
SCROLL = build_scenes.SCROLL  # units a second
SWIMMER_X = build_scenes.SWIMMER_X
SEGMENT = build_scenes.SEGMENT
FIRST = 5  # runs at the start of a session: obstacles have not yet wandered from their places (see the notes)
NAMES = []  # the segments of the pool played, in pool order (read from the scene file)
SURFACE = []  # per pool index: the surface obstacles of that segment, as (local x, collider min x, max x, speed)
BREATH_WITHIN = 20.0  # seconds: a first breath this early in a run must find the surface free
BREATH_FIRST = 1.0  # seconds at the surface that refill 45 % of the bar: a breath that lets the swimmer dive again
SWIMMER_HALF = 0.52  # half the swimmer collider's width (it spans -0.58 to 0.46 about its x)
PRICES = (50, 200)  # the cheapest leaf item and the first skin


def read_scene(scene_file):
    """The conveyor's segments in the scene file (names without their "S<i>-" prefix) and each one's
    surface obstacles: boats, sailing boats and junk that floats at the surface."""
    with open(scene_file) as f:
        scene = json.load(f)
    conveyor = next(o for o in scene["objects"] if o["name"] == "Conveyor")
    admin = next(c for c in conveyor["components"] if c["type"] == "SceneAdmin")
    boat_speed = admin["BoatSpeed"] * STEP
    names, surface = [], []
    for seg in conveyor["children"]:
        names.append(seg["name"].split("-", 1)[-1])
        found = []

        def walk(o, x0):
            x = x0 + o.get("position", [0, 0])[0]
            kinds = {c["type"]: c for c in o.get("components", [])}
            floats_up = "ObstacleFloating" in kinds and kinds["ObstacleFloating"].get("SurfacePossible") and \
                o.get("position", [0, 0])[1] >= 1.8
            if "ObstacleBoat" in kinds or "ObstacleSailingBoat" in kinds or floats_up:
                xs = [px + v.get("position", [0, 0])[0] for v in o["children"] for c in v.get("components", [])
                      if c["type"] == "PolygonCollider" for px, _ in c["points"]]
                found.append((x, min(xs), max(xs), 0.0 if floats_up else boat_speed))
                return
            for c in o.get("children", []):
                walk(c, x)
        for c in seg.get("children", []):
            walk(c, 0.0)
        surface.append(found)
    return names, surface


def blocked(placed, enter, leave):
    """Whether a surface obstacle's collider is over the swimmer at some fixed step from enter to leave.
    placed: (pool, x, step placed) of the run's segments."""
    for pool, x, s0 in placed:
        for local, lo, hi, speed in SURFACE[pool]:
            for s in range(max(enter, s0), leave + 1):
                root = x + local + SCROLL * STEP * (s - s0)
                # It sails from the step its x came under one segment width.
                start = s0 + max(0.0, (x + local - SEGMENT) / (-SCROLL * STEP))
                sail = max(0.0, s - start) * STEP * speed
                if root + lo - sail < SWIMMER_X + SWIMMER_HALF and root + hi - sail > SWIMMER_X - SWIMMER_HALF:
                    return True
    return False


def scripted(kind, runs):
    """A script for a player who never touches (idle) or always holds (holder), `runs` runs long."""
    lines = ["frames 120", "touch 1" if kind == "holder" else "touch 0", "click action LoadPlayMenu"]
    for _ in range(runs):
        lines += ["until event GameManager.OnGameStop", "frames 150", "click action Replay"]
    return "\n".join(lines) + "\n"


def only_scene(index, tmp):
    """A main scene whose conveyor holds nine copies of one segment: that segment, run after run."""
    import build_scenes
    import scenekit
    import segments

    one = segments.segment_list()[index]
    original = segments.segment_list
    segments.segment_list = lambda: [dict(one, name=f"{one['name']}-{i}") for i in range(len(original()))]
    try:
        scene = build_scenes.main_scene()
    finally:
        segments.segment_list = original
    path = os.path.join(tmp, f"only-{index}.json")
    scenekit.write(path, scene)
    return path


def play(build, seed, kind, frames, runs, tmp, scene=None):
    exe = os.path.join(build, "src", "app", "undertow")
    if not os.path.exists(exe):
        exe = os.path.join(build, "src", "undertow")
    trace = os.path.join(tmp, f"{kind}-{seed}.jsonl")
    data = os.path.join(tmp, f"data-{kind}-{seed}")
    if os.path.isdir(data):
        import shutil
        shutil.rmtree(data)
    cmd = [exe, "--headless", "--seed", str(seed), "--data-dir", data, "--trace", trace]
    if scene:
        cmd += ["--scene", scene]
    if kind in ("autopilot", "clumsy"):
        cmd += ["--autoplay" if kind == "autopilot" else "--autoplay=clumsy", "--frames", str(frames)]
    else:
        script = os.path.join(tmp, f"{kind}-{seed}.txt")
        with open(script, "w") as f:
            f.write(scripted(kind, runs))
        cmd += ["--script", script]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(trace) as f:
        return [json.loads(line) for line in f]


def runs_of(records):
    """[(seconds, cause, the segments the swimmer reached in order, coins, first breath)] for every run; the
    first breath is None (no alarm, or the run ended first) or (seconds into the run, blocked in its first
    second, blocked before the swimmer left the surface, the run ended during it).

    A segment is reached when its left edge comes within half a swimmer's length of the swimmer; the run
    ends in the last segment reached (a hit at a seam belongs to the segment ahead)."""
    out = []
    start = None
    placed = []  # (pool, x, step placed) of this run
    cause = None
    coins = 0
    red = False  # the alarm has sounded in this run
    breath = None  # [enter step, leave step or None] of the first breath after the alarm

    def first_breath(end):
        if breath is None or (breath[0] - start) * STEP > BREATH_WITHIN:
            return None
        leave = breath[1] if breath[1] is not None else end
        first = min(leave, breath[0] + round(BREATH_FIRST / STEP))
        return ((breath[0] - start) * STEP, blocked(placed, breath[0], first), blocked(placed, breath[0], leave),
                breath[1] is None)

    for r in records:
        if r["t"] == "segment":
            placed.append((r["pool"], r["x"], r["s"]))
        elif r["t"] == "coins" and start is not None:
            coins = r["run"]
        elif r["t"] == "event":
            n = r["name"]
            if n == "GameManager.OnGameStart":
                start, cause, placed, coins, red, breath = r["s"], None, [], 0, False, None
            elif start is None:
                continue
            elif n == "BubbleControl.OnVariableChanged" and r["args"] == [True]:
                red = True
            elif n == "PlayerControl.EnterSurface" and red and breath is None:
                breath = [r["s"], None]
            elif n == "PlayerControl.LeaveSurface" and breath is not None and breath[1] is None:
                breath[1] = r["s"]
            elif n in ("PlayerControl.OnPlayerDead", "BubbleControl.OnSuffocate"):
                cause = "hit" if n.endswith("Dead") else "air"
            elif n == "GameManager.OnGameStop":
                reached = []
                for pool, x, s in placed:
                    at = s + (x - (SWIMMER_X + 0.6)) / (-SCROLL * STEP)  # the step it reaches the swimmer
                    if at <= r["s"]:
                        reached.append((at, pool))
                out.append(((r["s"] - start) * STEP, cause or "?", [p for _, p in sorted(reached)], coins,
                            first_breath(r["s"])))
                start = None
    # A run still going when the session ends lasted at least this long.
    if start is not None and records:
        out.append(((records[-1]["s"] - start) * STEP, "unfinished", [], coins, first_breath(records[-1]["s"])))
    return out


def each_segment(a, seeds):
    """Each segment on its own: the autopilot's mean run and its chance of dying on one crossing."""
    lead = (SEGMENT - SWIMMER_X) / -SCROLL  # seconds before the first segment reaches the swimmer
    crossing = SEGMENT / -SCROLL
    with tempfile.TemporaryDirectory() as tmp:
        for k, name in enumerate(NAMES):
            scene = only_scene(k, tmp)
            lengths, air = [], 0
            SURFACE[:] = read_scene(scene)[1]
            for seed in seeds:
                runs = runs_of(play(a.build, seed, "autopilot", a.frames, 0, tmp, scene))
                lengths += [r[0] for r in runs]
                air += sum(1 for r in runs if r[1] == "air")
            if not lengths:
                print(f"{k} {name:12s} no deaths in {len(seeds) * a.frames / 60:.0f} s")
                continue
            crossings = sum(max(0.0, t - lead) for t in lengths) / crossing + len(lengths)
            print(f"{k} {name:12s} runs {len(lengths):4d}  mean {statistics.mean(lengths):6.1f} s  "
                  f"death per crossing {len(lengths) / crossings:.2f}  (air {air})")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--frames", type=int, default=36000)
    ap.add_argument("--runs", type=int, default=5, help="runs per seed for the scripted players")
    ap.add_argument("--who", default="autopilot,clumsy,idle,holder")
    ap.add_argument("--only", type=int, help="play a pool of nine copies of this segment")
    ap.add_argument("--scene", help="play this scene file instead of the installed main scene (to compare)")
    ap.add_argument("--each", action="store_true", help="the autopilot on each segment alone, in turn")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2), help="games played at once")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    lo, _, hi = a.seeds.partition("-")
    seeds = range(int(lo), int(hi or lo) + 1)
    if a.each:
        NAMES[:] = [s["name"].split("-", 1)[-1] for s in __import__("segments").segment_list()]
        return each_segment(a, seeds)
    with tempfile.TemporaryDirectory() as tmp:
        scene = only_scene(a.only, tmp) if a.only is not None else a.scene
        NAMES[:], SURFACE[:] = read_scene(scene or os.path.join(build_scenes.SCENES, "MainScene.json"))
        for kind in a.who.split(","):
            lengths, causes = [], {}
            crossed, ended = [0] * len(NAMES), [0] * len(NAMES)
            per_seed, first = [], []
            ends_by = [dict() for _ in NAMES]  # per segment: cause -> runs ended there
            with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
                played = list(pool.map(lambda seed: runs_of(play(a.build, seed, kind, a.frames, a.runs, tmp, scene)),
                                       seeds))
            unfinished = []
            coins = played_secs = 0.0
            breaths = []  # the first breaths of the runs: (seconds into the run, blocked, died in it)
            for runs in played:
                unfinished += [r[0] for r in runs if r[1] == "unfinished"]
                coins += sum(r[3] for r in runs)
                played_secs += sum(r[0] for r in runs)
                breaths += [r[4] for r in runs if r[4] is not None]
                runs = [r for r in runs if r[1] != "unfinished"]
                per_seed.append(statistics.mean(r[0] for r in runs) if runs else 0.0)
                first += [r[0] for r in runs[:FIRST]]
                for secs, cause, reached, _, _ in runs:
                    lengths.append(secs)
                    causes[cause] = causes.get(cause, 0) + 1
                    for pool in reached:
                        crossed[pool] += 1
                    if reached:
                        ended[reached[-1]] += 1
                        ends_by[reached[-1]][cause] = ends_by[reached[-1]].get(cause, 0) + 1
            if lengths:
                print(f"{kind}: {len(lengths)} runs, mean {statistics.mean(lengths):.1f} s, median "
                      f"{statistics.median(lengths):.1f} s, shortest {min(lengths):.1f} s, longest "
                      f"{max(lengths):.1f} s; ends: {causes}")
            else:
                print(f"{kind}: no finished runs")
            if unfinished:
                print(f"   runs still going when the session ended: {len(unfinished)}; counted as lasting that long, "
                      f"the median run is at least {statistics.median(lengths + unfinished):.1f} s")
            rate = coins / (played_secs / 60) if played_secs else 0.0
            print(f"   coins a minute of play {rate:.1f} ({coins:.0f} in {played_secs / 60:.0f} min); the first "
                  + ", ".join(f"{p} coins after {p / rate:.1f} min" if rate else f"{p} never" for p in PRICES))
            if not lengths:
                continue
            print(f"   the first {FIRST} runs of each seed (a new player's first tries): mean "
                  f"{statistics.mean(first):.1f} s, median {statistics.median(first):.1f} s; "
                  f"runs of 20 s or more: {sum(1 for t in lengths if t >= 20) / len(lengths):.0%}")
            if breaths:
                print(f"   first breaths (after the alarm) within {BREATH_WITHIN:.0f} s: {len(breaths)}, at a median "
                      f"{statistics.median(b[0] for b in breaths):.1f} s; a surface obstacle over the swimmer in its "
                      f"first {BREATH_FIRST:.0f} s {sum(1 for b in breaths if b[1])}, before it left the surface "
                      f"{sum(1 for b in breaths if b[2])}; the run ended during it {sum(1 for b in breaths if b[3])}")
            print("   runs ended per segment reached:",
                  "  ".join(f"{NAMES[k]} {ended[k] / crossed[k]:.2f}" for k in range(len(NAMES)) if crossed[k]))
            if a.verbose:
                for k in range(len(NAMES)):
                    if crossed[k]:
                        print(f"   {NAMES[k]:12s} reached {crossed[k]:4d}  ended {ended[k]:4d}  by {ends_by[k]}")
            if a.verbose:
                print("   mean per seed:", " ".join(f"{m:.1f}" for m in per_seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
