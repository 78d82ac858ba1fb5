"""The swimmer, the conveyor and its segments: obstacles, coins, props and the greening world objects.

Segment content lies in local x from 0 to SEGMENT: the conveyor stands segments at whole widths and
recycles the leftmost at -2 widths, well off screen even for the widest view.
"""

from scenekit import body, box, comp, obj, sprite

SEGMENT = 12.0  # wider than half the widest view (11.7 units at 21:9), so recycling happens off screen
SURFACE_Y = 2.2
FLOOR_Y = -4.4
L_BACK, L_DECOR, L_WORLD, L_SWIMMER = 3, 4, 5, 7

SKINS = 9


# ---- the swimmer -----------------------------------------------------------------------------------------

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
               box(0.95, 0.5),
               comp("PlayerControl", rotationLimit=20.0, GravityScale=10.2),
               comp("Animator", controller={"parameters": list(frames), "entry": "Idle", "states": states,
                                            "transitions": transitions, "tracks": tracks}),
               comp("PlayerAnimation"),
               tag="Player", pos=(x, 0.8),
               children=[stars, obj("Skins", comp("SkinManager"), children=skins)],
               notes="Mass 1 and moveForce 200 (set by the swimmer itself); gravity scale 10.2 makes sinking "
                     "and rising both about 2 units a second with the velocity damping of each step. The "
                     "collider is a little smaller than the picture so near misses feel fair. Stars is the "
                     "first child (shown on an obstacle death); the skin holder's nine children are the "
                     "nine skins, and the animation shows the same frame on each.")


# ---- obstacles and props -----------------------------------------------------------------------------------

def variant(name, picture, w, h, trigger=True, flip=None, layer=L_WORLD, children=None, solid_box=None):
    """A look of an obstacle: the dynamic body (gravity 0, so it only moves as its kind says), the
    collider the swimmer dies on, and the "Obstacle" tag."""
    return obj(name, body("dynamic", gravity=0.0, mass=1.0, freeze=True), box(*(solid_box or (w, h)), trigger=trigger),
               sprite(picture, layer, 0, flip=flip), tag="Obstacle", children=children)


FISH = [("fish-round-0", 1.1, 0.75), ("fish-long-0", 1.5, 0.5), ("fish-puffer-0", 0.9, 0.8), ("fish-angel-0", 1.0, 1.0)]
JELLY = [("jelly-pink-0", 0.8, 1.0), ("jelly-blue-0", 0.8, 1.0)]
JUNK = [("junk-bottle", 0.9, 0.35), ("junk-can", 0.5, 0.6), ("junk-bag", 0.8, 0.8), ("junk-tyre", 0.9, 0.9)]


def fish(name, x, y):
    # Four looks listed; the last is never shown unless alone, so the angel fish is the fourth on purpose:
    # it appears only where a fish has it as its only look (the calm segment's lone fish).
    return obj(name, comp("ObstacleFish"), pos=(x, y),
               children=[variant(f"{name}-{p}", p, w * 0.8, h * 0.7) for p, w, h in FISH])


def lone_fish(name, x, y, picture="fish-angel-0"):
    p = next(f for f in FISH if f[0] == picture)
    return obj(name, comp("ObstacleFish"), pos=(x, y), children=[variant(f"{name}-v", p[0], p[1] * 0.8, p[2] * 0.7)])


def jellyfish(name, x, y):
    # Two looks: only the first is ever drawn by the variant rule, so a pink and a blue jellyfish each
    # come as their own obstacle.
    return obj(name, comp("ObstacleJellyfish"), pos=(x, y),
               children=[variant(f"{name}-{p}", p, w * 0.7, h * 0.7) for p, w, h in JELLY])


def blue_jellyfish(name, x, y):
    return obj(name, comp("ObstacleJellyfish"), pos=(x, y),
               children=[variant(f"{name}-v", "jelly-blue-0", 0.56, 0.7)])


def hull(w, depth, dx=0.0):
    """A boat's hull below the waterline: a trapezoid, wide at the water and narrower at the keel."""
    return comp("PolygonCollider", points=[[dx - w / 2, 0.1], [dx + w / 2, 0.1], [dx + w * 0.35, -depth],
                                           [dx - w * 0.35, -depth]])


def boat(name, x):
    # The kind makes the hull a trigger and places the picture (its first child, with a body of its own
    # that travels with it) 3.25 units left of the hull, mirrored: the hull is the part under water
    # that the swimmer can hit, at the picture's stern.
    picture = obj(f"{name}-picture", body("dynamic", gravity=0.0, mass=1.0, freeze=True),
                  sprite("boat", L_WORLD, 1))
    v = obj(f"{name}-hull", body("dynamic", gravity=0.0, mass=1.0, freeze=True), hull(2.6, 0.6, dx=-3.25), tag="Obstacle",
            children=[picture])
    return obj(name, comp("ObstacleBoat"), pos=(x, SURFACE_Y), children=[v])


def sailboat(name, x):
    v = obj(f"{name}-v", body("dynamic", gravity=0.0, mass=1.0, freeze=True), hull(2.0, 0.55),
            sprite("sailboat", L_WORLD, 1), tag="Obstacle")
    return obj(name, comp("ObstacleSailingBoat"), pos=(x, SURFACE_Y), children=[v])


def floating(name, x, y, surface_possible):
    return obj(name, comp("ObstacleFloating", SurfacePossible=surface_possible), pos=(x, y),
               children=[variant(f"{name}-{p}", p, w * 0.8, h * 0.8) for p, w, h in JUNK])


def ground(name, x, picture, w, h):
    return obj(name, comp("ObstacleGround"), pos=(x, FLOOR_Y),
               children=[variant(f"{name}-v", picture, w * 0.85, h * 0.8, layer=L_WORLD)])


def screw(name, x, y, speed):
    return obj(name, body("kinematic", freeze=False), box(0.7, 0.7, trigger=True), sprite("screw", L_WORLD, 2),
               comp("screwControl", turnSpeed=speed), tag="Obstacle", pos=(x, y))


def oil(name, x, growth):
    looks = [obj(f"{name}-{i}", sprite(f"oil-{i}", L_WORLD, 3)) for i in range(3)]
    return obj(name, comp("oilTransform", scale=growth), pos=(x, SURFACE_Y - 0.05), scale=0.6, children=looks)


def stone(name, x, i):
    return obj(name, sprite(f"stone-{i}", L_DECOR, 0), comp("SteineColor"), pos=(x, FLOOR_Y + 0.05))


def coral(name, x):
    return obj(name, comp("KoralleChooseStage"), pos=(x, FLOOR_Y + 0.05),
               children=[obj(f"{name}-{i}", sprite(f"coral-{i}", L_DECOR, 1)) for i in range(3)])


def leaf_item(name, x, n, y=FLOOR_Y + 0.05):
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


def segment_list():
    return [
        segment("S0-FishSchool", [
            spawn("Spawn", fish("FishA", 4.0, 0.5), fish("FishB", 7.0, -2.0), fish("FishC", 10.0, -0.5)),
            holder("Coins", coin_line("Low", arc(2, 10, -3.4, 0.6, 6)), coin_line("High", arc(3, 9, 0.8, 0.6, 5))),
            stone("Stone", 1.5, 0), leaf_item("Seagrass", 8.5, 0),
        ], "Three fish at three depths: the first lesson in weaving."),
        segment("S1-BoatAndJunk", [
            spawn("Spawn", boat("Boat", 8.0), floating("Junk1", 3.5, -1.0, False), floating("Junk2", 6.0, 0.6, True)),
            holder("Coins", coin_line("Under", arc(2, 7, -2.8, -0.6, 5)), coin_line("Mid", arc(8, 11, -0.8, 0.4, 4))),
            coral("Coral", 10.5), leaf_item("Kelp", 2.0, 1),
        ], "A boat crossing the surface with floating junk: breathe before or after it."),
        segment("S2-JellyColumn", [
            spawn("Spawn", jellyfish("Jelly1", 5.0, 1.0), blue_jellyfish("Jelly2", 5.4, -1.2),
                  jellyfish("Jelly3", 9.0, -3.0)),
            holder("Coins", coin_line("Gap", arc(6.5, 8.5, -1.6, 0.3, 3)), coin_line("Top", arc(1, 4, 1.2, 0.3, 4))),
            leaf_item("ReefRock", 1.5, 2), stone("Stone", 11.0, 1),
        ], "A column of jellyfish drifting up and down; the gap moves."),
        segment("S3-NarrowPass", [
            spawn("Spawn", ground("Wreck", 6.0, "ground-wreck", 4.2, 2.6), sailboat("Sail", 7.0)),
            holder("Coins", coin_line("Pass", arc(4.5, 7.5, -0.3, 0.3, 4))),
            coral("Coral", 1.5), leaf_item("ClamBed", 10.5, 3),
        ], "A wreck on the floor and a sailing boat above it: one narrow pass through the middle."),
        segment("S4-OilField", [
            spawn("Spawn", screw("Screw1", 3.0, -2.0, 180.0), screw("Screw2", 8.0, 0.0, -240.0)),
            oil("Oil1", 5.5, 0.5), oil("Oil2", 10.5, 0.5),
            holder("Coins", coin_line("Low", arc(2, 10, -3.2, 0.4, 6)), coin_line("Mid", arc(4, 7, -1.0, 0.6, 4))),
            leaf_item("AnemoneRock", 6.5, 4),
        ], "An oil field: spinning screws under growing slicks; breathe between them."),
        segment("S5-CalmArc", [
            spawn("Spawn", lone_fish("Angel", 9.0, -3.0)),
            holder("Coins", coin_line("Arc", arc(1, 11, -1.5, 2.2, 9)), coin_line("Wave", arc(1, 11, -2.5, 1.0, 9))),
            coral("Coral", 4.0), leaf_item("Outflow", 7.5, 5), stone("Stone", 11.0, 2),
        ], "A breather: a coin arc and one slow angel fish near the floor."),
        segment("S6-Barrels", [
            spawn("Spawn", ground("Barrels", 3.0, "ground-barrels", 2.0, 1.6), ground("Rock", 9.0, "ground-rock", 2.4, 2.0),
                  fish("Fish", 6.5, 0.0)),
            holder("Coins", coin_line("Over", arc(2, 4, -2.0, 0.5, 3)), coin_line("Over2", arc(8, 10, -1.6, 0.5, 3))),
            leaf_item("Beach", 5.5, 6), stone("Stone", 0.8, 0),
        ], "Barrels and a rock on the floor with a fish in between: stay high, but mind your air."),
        segment("S7-SailAndFish", [
            spawn("Spawn", sailboat("Sail", 4.0), fish("FishA", 8.0, -1.5), floating("Junk", 10.5, -2.5, False)),
            holder("Coins", coin_line("Dive", arc(5, 9, -3.0, 0.8, 5)), coin_line("Top", arc(9, 11, 1.0, 0.2, 3))),
            coral("Coral", 7.0), leaf_item("WindFarm", 2.0, 7),
        ], "A sailing boat heading left over a fish: the surface is not always safe."),
        segment("S8-Mixed", [
            spawn("Spawn", boat("Boat", 9.0), jellyfish("Jelly", 4.0, -2.0), floating("Junk", 6.5, 1.0, True)),
            holder("Coins", coin_line("Low", arc(2, 6, -3.5, 0.5, 5)), coin_line("High", arc(6, 10, 0.5, 0.8, 5))),
            leaf_item("Mangrove", 11.0, 8), stone("Stone", 1.0, 1),
        ], "Everything at once, for later in a run."),
    ]


def conveyor(scroll):
    return obj("Conveyor",
               comp("SceneAdmin", SceneSize=SEGMENT, speedmax=1.0, drehmax=40.0, BoatSpeed=60.0, surfacespeed=30.0),
               children=segment_list(),
               notes="Nine segments of 12 units, drawn at random. Speeds of obstacles are motion vectors "
                     "multiplied by the step length (0.02 s): BoatSpeed 60 gives 1.2 units a second against "
                     "the world's 4, so boats close in faster than the world but never overtake it.")


def prefabs():
    return {}
