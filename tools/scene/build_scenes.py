#!/usr/bin/env python3
"""Writes the game's scene files: assets/scenes/Loading.json and assets/scenes/MainScene.json.

    python3 tools/scene/build_scenes.py

The scenes are generated so that the geometry lives in named numbers with their reasons next to them;
the JSON is committed, and tests load it as the game does. Why each value is what it is: the comments
here and MainScene.notes.md.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

from scenekit import body, box, comp, image, obj, rect, sprite, text, write  # noqa: E402
import segments  # noqa: E402
import shop  # noqa: E402
import ui  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")

# ---- the world's geometry (world units; the camera shows 10 units of height) ----------------------------
SURFACE_Y = 2.2  # the water surface: the lower face of the "background" collider
FLOOR_Y = -4.4  # the sea floor's top face
SWIMMER_X = -4.0  # the swimmer holds this x; enough room ahead to see what comes
SEGMENT = segments.SEGMENT  # width of a conveyor segment
SCROLL = -4.0  # units per second: the world comes at the swimmer at about four swimmer lengths a second

with open(os.path.join(ROOT, "assets", "art", "catalog.json")) as _f:
    CATALOGUE = json.load(_f)
STRIP_PERIOD = 16.0  # the strips' pictures repeat every 16 units and reach a little past that on both sides

# Sorting layers, back to front.
L_SKY, L_FAR, L_WATER, L_BACK, L_WORLD, L_SWIMMER, L_FRONT = 0, 1, 2, 3, 5, 7, 8


def strip(name, picture, y, parallax, tiles, layer=L_FAR, wave=False, copies=1, copy_width=0.0,
          first_x=-16.0, notes=None):
    """A parallax strip: `tiles` tiles that the strip keeps lined up and wraps at x = 0.

    A tile is one picture, or `copies` pictures side by side when the picture is narrower than half the
    widest view (the strip only ever reaches one tile past x = 0 on the right). The strip spaces its
    tiles by the first picture's width times the overlay factor: that is one period, so the pictures'
    margins overlap their neighbours.
    """
    overlay = round(STRIP_PERIOD / CATALOGUE[picture]["size"][0], 6)
    kids = []
    for i in range(tiles):
        extra = [obj(f"{name}{i}-{k}", sprite(picture, layer, 0), pos=(copy_width * k, 0))
                 for k in range(1, copies)]
        # Tile 0 stays where it is and the strip lines the others up to its right: it starts one tile
        # left of the origin so the row covers the widest view from the first frame.
        kids.append(obj(f"{name}{i}", sprite(picture, layer, 0), comp("ScrollingBewegung", isWave=wave or None),
                        children=extra or None, pos=(first_x if i == 0 else 0, y)))
    return obj(name, comp("Scrolling", parallaxFactor=parallax, overlayFactor=overlay, nachRechts=True),
               children=kids, pos=(0, 0), notes=notes)


def world():
    roots = []
    roots.append(obj("Main Camera", comp("Camera", orthographicSize=5.0, background="#8fd3ff"),
                     comp("CameraPosition"), pos=(0, 0, -10),
                     notes="Ten units of height; the camera fit moves it sideways for narrow and wide views."))

    # The sky and the water body stand still: they have no features that would show motion.
    roots.append(obj("Sky", sprite("bg-sky", L_SKY, 0), pos=(0, SURFACE_Y + 1.6), scale=(1.6, 1.0),
                     notes="16 units wide at scale 1.6: covers a 21:9 view (23.3 units) with room to spare."))
    roots.append(obj("Water", sprite("bg-water", L_WATER, 0), pos=(0, SURFACE_Y), scale=(1.6, 1.0)))

    # Strips, slowest (farthest) first. Their speeds are fractions of the world's.
    roots.append(strip("Clouds", "bg-clouds", SURFACE_Y + 2.0, 0.06, 3, layer=L_SKY,
                       notes="Clouds drift at 6 % of the world's speed: far away, but alive."))
    roots.append(strip("Shore", "bg-shore", SURFACE_Y, 0.12, 3, layer=L_FAR,
                       notes="The far shore at 12 %: it sits on the water line."))
    roots.append(strip("FloorFar", "bg-floor-far", FLOOR_Y - 0.3, 0.45, 3, layer=L_BACK,
                       notes="Distant dunes at 45 %: depth between the sand and the water."))
    roots.append(strip("Floor", "bg-floor", FLOOR_Y + 0.17, 1.0, 3, layer=L_FRONT,
                       notes="The sand moves with the segments (factor 1); its sand line meets the floor collider."))
    roots.append(strip("Waves", "bg-waves", SURFACE_Y, 1.0, 3, layer=L_FRONT, wave=True, copies=4,
                       copy_width=4.0, first_x=-18.0,
                       notes="Wave tiles of four pictures each (16 units) so the row covers the widest view; "
                             "they slow down by half at each stop and keep drifting on the menus."))

    # The one-off scenery: a big rock by the start that leaves with the first run.
    roots.append(obj("StartRock", sprite("ground-rock", L_BACK, 1), comp("MockScrollingBewegung", parallaxFactor=1.0),
                     pos=(4.75, FLOOR_Y + 0.1), scale=0.8,
                     notes="A rock on the start screen's sand, at 0.8 of its size: x = 4.75 keeps it between "
                           "the high-score plate and the shop button both at 16:9 (the camera at -0.68) and at "
                           "21:9 (at 0); at 4:3 it is off the right edge, where there is no room. It leaves "
                           "with the first run at the world's speed and is gone for good past x = -50."))

    # The water surface the swimmer rests against ("background"): solid, its lower face at SURFACE_Y.
    roots.append(obj("Surface", box(80.0, 1.0), tag="background", pos=(0, SURFACE_Y + 0.5),
                     notes="A solid collision: it stops the swimmer at the surface and the contact refills its air."))
    # The surface trigger for obstacles that rise into it (fish turn down, floating junk stays afloat).
    roots.append(obj("SurfaceTrigger", box(80.0, 0.3, trigger=True), comp("WaterCollider"),
                     pos=(0, SURFACE_Y - 0.15)))
    # The wave trigger: floating junk that rises into the top of the water catches a wave and bobs there,
    # blocking the air at that spot. A band just under the surface, the depth of a bobbing can.
    roots.append(obj("WaveTrigger", box(80.0, 0.25, trigger=True), comp("WaveCollider"),
                     pos=(0, SURFACE_Y - 0.2),
                     notes="Junk whose top reaches y = 2.075 bobs at the surface from then on (if it may)."))
    # The sea floor: solid, so a sinking swimmer comes to rest on the sand instead of falling out of view.
    roots.append(obj("SeaFloor", box(80.0, 1.0), pos=(0, FLOOR_Y - 0.5)))
    return roots


def main_scene():
    # The menus come first: their labels and the air bar set themselves up before the menu flow's own
    # first frame hides every panel but the start panel.
    roots = ui.canvases()
    roots.append(ui.manager(SCROLL))
    roots += world()
    roots.append(segments.swimmer(SWIMMER_X))
    roots.append(segments.conveyor(SCROLL))
    roots.append(shop.catalogue())
    return {"scene": "MainScene",
            "notes": "The game's one scene; generated by tools/scene/build_scenes.py (see MainScene.notes.md).",
            "prefabs": segments.prefabs(),
            "objects": roots}


def loading_scene():
    return {"scene": "Loading",
            "notes": "Shown while MainScene loads; generated by tools/scene/build_scenes.py.",
            "objects": ui.loading_screen()}


if __name__ == "__main__":
    write(os.path.join(SCENES, "MainScene.json"), main_scene())
    write(os.path.join(SCENES, "Loading.json"), loading_scene())
    print("wrote", os.path.join("assets", "scenes", "MainScene.json"), "and Loading.json")
