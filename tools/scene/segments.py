"""The swimmer, the conveyor and its segments: obstacles, coins, props and the greening world objects.

Segment content lies in local x from 0 to SEGMENT: the conveyor stands segments at whole widths and
recycles the leftmost at -2 widths, well off screen even for the widest view.
"""

import json
import os

from scenekit import body, box, comp, obj, sprite

SEGMENT = 12.0  # wider than half the widest view (11.7 units at 21:9), so recycling happens off screen
SURFACE_Y = 2.2
FLOOR_Y = -4.4
L_BACK, L_DECOR, L_WORLD, L_SWIMMER = 3, 4, 5, 7

SKINS = 9

# Collider outlines measured from the pictures (tools/scene/outlines.py): a death looks like a touch.
with open(os.path.join(os.path.dirname(__file__), "outlines.json")) as _f:
    OUTLINES = json.load(_f)


def outline(picture, trigger=True, dx=0.0, mirror=False):
    """The picture's measured outline as a polygon collider, moved by dx and mirrored when the picture is."""
    pts = [[round((-x if mirror else x) + dx, 3), y] for x, y in OUTLINES[picture]]
    if mirror:
        pts.reverse()  # keeps the winding
    return comp("PolygonCollider", points=pts, isTrigger=trigger if trigger else None)


# ---- the swimmer -----------------------------------------------------------------------------------------

# The swimmer's gravity scale: with moveForce 200 and mass 1 it rises at 2.4 units a second and sinks at 1.6,
# so the climb from the sand to the air takes 2.5 s and letting go is a gentle sink, not a drop.
GRAVITY_SCALE = 8.0
START_Y = 1.3  # just under the surface, so the first breath is easy; over the play button at every width


def swimmer(x):
    frames = {"Idle": (["idle-0", "idle-1"], 2.5), "Swim": (["swim-0", "swim-1", "swim-2", "swim-3"], 10.0),
              "Dead": (["dead-0"], 1.0), "Suffocate": (["suffocate-0", "suffocate-1"], 3.0)}
    states = [{"name": n, "frames": f, "frameRate": r} for n, (f, r) in frames.items()]
    transitions = [{"from": "*", "to": n, "when": {n: True}} for n in frames]
    tracks = [{"path": f"Skins/Skin{i}", "prefix": f"skin-{i}-"} for i in range(SKINS)]
    skins = [obj(f"Skin{i}", sprite(f"skin-{i}-idle-0", L_SWIMMER, 0), active=(i == 0)) for i in range(SKINS)]
    stars = obj("Stars", sprite("stars-0", L_SWIMMER, 2),
                comp("Animator", controller={
                    "parameters": [], "entry": "Spin",
                    "states": [{"name": "Spin", "frames": ["stars-0", "stars-1", "stars-2"], "frameRate": 8}],
                    "transitions": []}),
                pos=(0.1, 0.55), active=False)
    return obj("Swimmer",
               body("dynamic", gravity=0.0, mass=1.0, freeze=True) | {"freezePositionX": True},
               outline("swimmer", trigger=False),
               comp("PlayerControl", rotationLimit=20.0, GravityScale=GRAVITY_SCALE),
               comp("Animator", controller={"parameters": list(frames), "entry": "Idle", "states": states,
                                            "transitions": transitions, "tracks": tracks}),
               comp("PlayerAnimation"),
               tag="Player", pos=(x, START_Y),
               children=[stars, obj("Skins", comp("SkinManager"), children=skins)],
               notes="Mass 1 and moveForce 200 (set by the swimmer itself); gravity scale 10.2 makes sinking "
                     "and rising both about 2 units a second with the velocity damping of each step. The "
                     "collider is the part of the picture that every swimming frame covers (head, body and "
                     "legs; a waving hand is a near miss), so a death looks like a touch. Stars is the "
                     "first child (shown on an obstacle death); the skin holder's nine children are the "
                     "nine skins, and the animation shows the same frame on each.")


# ---- obstacles and props -----------------------------------------------------------------------------------

def variant(name, picture, layer=L_WORLD, children=None):
    """A look of an obstacle: the dynamic body (gravity 0, so it only moves as its kind says), the
    collider the swimmer dies on (the picture's outline) and the "Obstacle" tag."""
    return obj(name, body("dynamic", gravity=0.0, mass=1.0, freeze=True), outline(picture),
               sprite(picture, layer, 0), tag="Obstacle", children=children)


FISH = ["fish-round-0", "fish-long-0", "fish-puffer-0", "fish-angel-0"]
JELLY = ["jelly-pink-0", "jelly-blue-0"]
JUNK = ["junk-bottle", "junk-can", "junk-bag", "junk-tyre"]


def fish(name, x, y):
    # Four looks listed; the last is never shown unless alone, so the angel fish is the fourth on purpose:
    # it appears only where a fish has it as its only look (the calm segment's lone fish).
    return obj(name, comp("ObstacleFish"), pos=(x, y), children=[variant(f"{name}-{p}", p) for p in FISH])


def lone_fish(name, x, y, picture="fish-angel-0"):
    return obj(name, comp("ObstacleFish"), pos=(x, y), children=[variant(f"{name}-v", picture)])


def jellyfish(name, x, y):
    # Two looks: only the first is ever drawn by the variant rule, so a pink and a blue jellyfish each
    # come as their own obstacle.
    return obj(name, comp("ObstacleJellyfish"), pos=(x, y), children=[variant(f"{name}-{p}", p) for p in JELLY])


def blue_jellyfish(name, x, y):
    return obj(name, comp("ObstacleJellyfish"), pos=(x, y), children=[variant(f"{name}-v", "jelly-blue-0")])


BOAT_PICTURE_SHIFT = 3.25  # the motor boat's kind draws its picture this far left of the hull's body
BOAT_SPEED = 60.0  # the conveyor's BoatSpeed, a motion vector: 60 x 0.02 = 1.2 units a second against the world
SWIMMER_X = -4.0
SCROLL = -4.0


def boat_x(meet, shift):
    """Where to place a boat (local x) so that its picture meets the swimmer when the swimmer is at local
    x = meet of the same segment. A boat waits until its own x comes under one segment width, then
    travels at BoatSpeed against the world; its picture is drawn `shift` left of its body."""
    v = BOAT_SPEED * 0.02  # units a second against the world
    return round((SWIMMER_X + shift + SEGMENT * v / -SCROLL) / (1 + v / -SCROLL) + meet - SWIMMER_X, 3)


def boat(name, meet):
    x = boat_x(meet, BOAT_PICTURE_SHIFT)
    # The kind makes the hull a trigger and places the picture (its first child, with a body of its own
    # that travels with it) 3.25 units left of the hull's body, mirrored. The hull collider is the
    # mirrored picture's outline under the water line, moved under the picture.
    picture = obj(f"{name}-picture", body("dynamic", gravity=0.0, mass=1.0, freeze=True),
                  sprite("boat", L_WORLD, 1))
    v = obj(f"{name}-hull", body("dynamic", gravity=0.0, mass=1.0, freeze=True),
            outline("boat", trigger=False, dx=-BOAT_PICTURE_SHIFT, mirror=True), tag="Obstacle", children=[picture])
    return obj(name, comp("ObstacleBoat"), pos=(x, SURFACE_Y), children=[v])


def sailboat(name, meet):
    x = boat_x(meet, 0.0)
    v = obj(f"{name}-v", body("dynamic", gravity=0.0, mass=1.0, freeze=True), outline("sailboat", trigger=False),
            sprite("sailboat", L_WORLD, 1), tag="Obstacle")
    return obj(name, comp("ObstacleSailingBoat"), pos=(x, SURFACE_Y), children=[v])


def floating(name, x, y, surface_possible):
    return obj(name, comp("ObstacleFloating", SurfacePossible=surface_possible), pos=(x, y),
               children=[variant(f"{name}-{p}", p) for p in JUNK])


def ground(name, x, picture):
    # The picture's pivot is its bottom centre on the sand; the outline is measured from the same pivot.
    return obj(name, comp("ObstacleGround"), pos=(x, FLOOR_Y), children=[variant(f"{name}-v", picture)])


def screw(name, x, y, speed):
    return obj(name, body("kinematic", freeze=False), outline("screw"), sprite("screw", L_WORLD, 2),
               comp("screwControl", turnSpeed=speed), tag="Obstacle", pos=(x, y))


def oil(name, x, growth):
    looks = [obj(f"{name}-{i}", sprite(f"oil-{i}", L_WORLD, 3)) for i in range(3)]
    return obj(name, comp("oilTransform", scale=growth), pos=(x, SURFACE_Y - 0.05), scale=0.6, children=looks)


def stone(name, x, i):
    return obj(name, sprite(f"stone-{i}", L_DECOR, 0), comp("SteineColor"), pos=(x, FLOOR_Y + 0.05))


def coral(name, x):
    return obj(name, comp("KoralleChooseStage"), pos=(x, FLOOR_Y + 0.05),
               children=[obj(f"{name}-{i}", sprite(f"coral-{i}", L_DECOR, 1)) for i in range(3)])


# Leaf items whose pictures stand above the water (a beach, a wind farm, a mangrove): islands on the water
# line, their sand in the water and the waves in front of it. The others stand on the sea floor.
ISLANDS = {6, 7, 8}
ISLAND_Y = SURFACE_Y - 0.12  # the island's foot under the wave band, its sand and all above it in the air


def leaf_item(name, x, n):
    y = ISLAND_Y if n in ISLANDS else FLOOR_Y + 0.05
    return obj(name, comp("ObstacleChoosePurchased", numberPurchased=n), pos=(x, y),
               children=[obj(f"{name}-before", sprite(f"leaf-{n}-before", L_DECOR, 2)),
                         obj(f"{name}-after", sprite(f"leaf-{n}-after", L_DECOR, 2))])


def spawn(name, *obstacles):
    return obj(name, comp("ObstacleSpawn"), children=list(obstacles))


# ---- coins ----------------------------------------------------------------------------------------------

def coin(name, x, y):
    return obj(name, sprite("coin-0", L_WORLD, 4), box(0.5, 0.5, trigger=True), comp("CoinControl"), pos=(x, y))


def coin_line(name, points):
    return obj(name, children=[coin(f"{name}-{i}", x, y) for i, (x, y) in enumerate(points)])


def arc(x0, x1, y0, height, n):
    pts = []
    for i in range(n):
        t = i / (n - 1)
        pts.append((x0 + (x1 - x0) * t, y0 + height * 4 * t * (1 - t)))
    return pts


def holder(name, *sets):
    return obj(name, comp("coinManager"), children=list(sets))


# ---- the segments -----------------------------------------------------------------------------------------

def segment(name, children, notes):
    return obj(name, comp("SceneControl"), children=children, notes=notes)


def dip(x0, x1):
    """Six coins that come down to the sand and up again: a swimmer resting on the sand takes the two in the
    middle, one who follows the line takes them all."""
    ys = [-3.0, -3.45, SAND_COIN_Y, SAND_COIN_Y, -3.45, -3.0]
    return [(x0 + (x1 - x0) * i / (len(ys) - 1), y) for i, y in enumerate(ys)]


TOP_COIN_Y = 1.75  # a swimmer against the surface (its collider 1.87 to 2.2) takes a coin here
SAND_COIN_Y = -3.9  # and one resting on the sand (its collider -4.4 to -4.07) one here


def segment_list():
    # The segments a run meets first are laid out for a new player who lets go, rests on the sand and goes up
    # only when the air bar turns red (the clumsy autopilot): the conveyor stands them at whole widths, so in
    # each of the first five places such a player crosses a segment along the same lines (resting on the sand,
    # rising, breathing at the surface, sinking; MainScene.notes.md). The sand is free to rest on, nothing
    # floats in the upper corners where a rise or a sink crosses, and the obstacles stand in the middle water
    # of the segment, which none of those lines cross. Boats and surface junk meet the swimmer in the first
    # 2.6 units of their segment, so the place where the first breath falls (12 s of air: the rise after the
    # alarm reaches the surface 4.6 to 7.3 units into the third segment) is free; they may still end a long
    # breath in the fourth. The last segment (the hardest: barrels, a wreck and a rock on the sand and a
    # sailing boat over them) is never among the first ten of a run, and later as often as the others.
    #
    # Every segment leaves a way through with at least 1.5 units of free water between pictures and a breath
    # at most a segment apart. Boats are placed by where they meet the swimmer (boat_x), in local x of their
    # segment. Coins show a way, never lead into an obstacle: each holder has a line under the surface, where
    # a player who breathes in time passes, and a lower line that dips to the sand (a resting swimmer takes
    # its middle two, one who follows it takes all six) or an arc through the open water.
    return [
        segment("S0-FishSchool", [
            spawn("Spawn", fish("FishA", 4.6, -1.3), fish("FishB", 6.6, -2.5)),
            holder("Coins", coin_line("Top", arc(4.0, 9.0, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(0.5, 4.5))),
            stone("Stone", 1.5, 0), leaf_item("Seagrass", 7.5, 0),
        ], "Two fish in the middle water, one over the other: pass over them or under them. Fish drift "
           "sideways (up to 0.8 units a second) and a little up or down, so the two may come level; over "
           "them and under them stay open."),
        segment("S1-BoatAndJunk", [
            spawn("Spawn", boat("Boat", 1.5), floating("Can", 2.6, 2.0, True), floating("Junk1", 6.0, -1.4, False),
                  floating("Junk2", 7.5, -2.5, False)),
            holder("Coins", coin_line("Top", arc(5.0, 11.0, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(7.0, 11.5))),
            coral("Coral", 10.5), leaf_item("Kelp", 5.0, 1),
        ], "A boat and a can bobbing at the surface at the start of the segment (junk at the surface blocks the "
           "air), and two pieces of junk drifting in the middle water: breathe after the boat."),
        segment("S2-JellyColumn", [
            spawn("Spawn", jellyfish("Jelly1", 4.6, -0.8), blue_jellyfish("Jelly2", 6.8, -2.4)),
            holder("Coins", coin_line("Top", arc(3.0, 8.5, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(8.0, 11.5))),
            leaf_item("Mangrove", 3.0, 8), stone("Stone", 11.0, 1),
        ], "Two jellyfish drifting up and down (up to 0.8 units each way before the swimmer gets there), the "
           "upper one first: over them, or down past the first and over the second. The low coins come after "
           "them: before them they lured a swimmer down between the two."),
        segment("S3-OilField", [
            spawn("Spawn", screw("Screw1", 5.0, -1.2, 180.0), screw("Screw2", 7.0, -2.4, -240.0)),
            oil("Oil1", 4.0, 0.5), oil("Oil2", 11.0, 0.5),
            holder("Coins", coin_line("Top", arc(3.0, 8.0, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(8.0, 11.5))),
            leaf_item("AnemoneRock", 1.2, 4),
        ], "An oil field: two spinning screws under the slicks; the oil is dirty but breathable."),
        segment("S4-CalmArc", [
            spawn("Spawn", lone_fish("Angel", 5.0, -1.8)),
            holder("Coins", coin_line("Arc", arc(1, 11, -1.0, 2.2, 9)), coin_line("Low", dip(1.0, 7.5))),
            coral("Coral", 4.0), leaf_item("Beach", 8.0, 6), stone("Stone", 11.0, 2),
        ], "A breather: a coin arc over one slow angel fish in the middle water."),
        segment("S5-JunkDrift", [
            spawn("Spawn", floating("Junk1", 4.5, -1.0, False), floating("Junk2", 7.0, -2.0, False),
                  floating("Junk3", 5.5, -3.0, False)),
            holder("Coins", coin_line("Top", arc(4.0, 9.5, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(0.5, 4.0))),
            leaf_item("WindFarm", 5.5, 7), stone("Stone", 0.8, 0),
        ], "Junk drifting down through the middle water in a slant line: over it, or under it along the sand."),
        segment("S6-SailAndFish", [
            spawn("Spawn", sailboat("Sail", 1.5), fish("Fish", 5.0, -1.8)),
            holder("Coins", coin_line("Top", arc(5.5, 11, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(1.0, 5.0))),
            coral("Coral", 7.0), leaf_item("ReefRock", 2.0, 2),
        ], "A sailing boat at the start of the segment and a fish under the surface after it: the surface is not "
           "always safe, and under it is not empty."),
        segment("S7-OpenWater", [
            spawn("Spawn", fish("Fish", 5.2, -1.9)),
            holder("Coins", coin_line("Arc", arc(1, 6, -0.5, 1.5, 6)), coin_line("Low", dip(7.0, 11.0))),
            coral("Coral", 2.5), leaf_item("Seagrass", 9.5, 0), stone("Stone", 6.0, 2),
        ], "Open water: one fish in the middle of the water, the surface and the sand free, and coins for a "
           "swimmer who explores."),
        segment("S8-KelpForest", [
            spawn("Spawn", fish("Fish", 5.0, -1.4), jellyfish("Jelly", 6.8, -2.5)),
            holder("Coins", coin_line("Top", arc(5.0, 10.0, TOP_COIN_Y, 0.0, 6)), coin_line("Low", dip(0.5, 4.5))),
            coral("Coral", 6.0), leaf_item("Kelp", 1.5, 1), stone("Stone", 11.0, 0),
        ], "A fish in the middle water and a jellyfish under it a little later: over both, or under the fish "
           "and then up again."),
        segment("S9-Mixed", [
            spawn("Spawn", jellyfish("Jelly", 6.2, -2.1), floating("Junk", 4.5, -0.8, False),
                  screw("Screw", 7.4, -1.6, 150.0)),
            holder("Coins", coin_line("Low", dip(7.5, 11.5)), coin_line("High", arc(3.0, 8.0, TOP_COIN_Y, 0.0, 6))),
            leaf_item("Outflow", 11.0, 5), stone("Stone", 1.0, 1),
        ], "A bit of everything in the middle water: junk, a screw and a jellyfish under them."),
        segment("S10-NarrowPass", [
            spawn("Spawn", ground("Barrels", 1.5, "ground-barrels"), ground("Wreck", 6.0, "ground-wreck"),
                  sailboat("Sail", 5.8), ground("Rock", 10.5, "ground-rock")),
            holder("Coins", coin_line("Pass", arc(4.5, 7.5, -0.8, 0.3, 4))),
            coral("Coral", 3.5), leaf_item("ClamBed", 9.0, 3),
        ], "The hard one, drawn late: barrels, a wreck and a rock on the sand and a sailing boat passing over "
           "the wreck. No rest on the sand here; the way is through the middle."),
    ]


def conveyor(scroll):
    return obj("Conveyor",
               comp("SceneAdmin", SceneSize=SEGMENT, speedmax=1.0, drehmax=40.0, BoatSpeed=BOAT_SPEED, surfacespeed=30.0),
               children=segment_list(),
               notes="Eleven segments of 12 units, drawn at random. Speeds of obstacles are motion vectors "
                     "multiplied by the step length (0.02 s): BoatSpeed 60 gives 1.2 units a second against "
                     "the world's 4, so boats close in faster than the world but never overtake it. Every "
                     "showing of an obstacle starts from where the scene placed its looks, so boat_x() "
                     "places each boat by where its picture meets the swimmer.")


def prefabs():
    return {}
