"""Obstacles and props: fish, jellyfish, boats, floating junk, ground objects, screws, oil, stones, the
dazed stars and the coin.

World pictures are drawn at 200 drawing units per world unit, with the same outline weight as the swimmer,
so everything on screen shares one line thickness. Facing: fish face -x (the game mirrors them when they
swim right); the motor boat faces +x (the game mirrors its picture); the sailing boat faces -x (never
mirrored).
"""

import math
import random

import svgkit as k

PX = 200.0
W = 8.0
JUNK = "#8a8f98"
JUNK_DARK = "#5b6470"


def canvas(w, h):
    return k.Svg(w * PX, h * PX)


def eye(svg, x, y, r, look=-1.0):
    svg.poly(k.circle(x, y, r, 20), fill="#ffffff", stroke="#1d2b45", width=2.2)
    svg.poly(k.circle(x + look * r * 0.25, y + r * 0.1, r * 0.55, 16), fill="#1d2b45")
    svg.poly(k.circle(x + look * r * 0.1 - r * 0.15, y - r * 0.2, r * 0.2, 8), fill="#ffffff")


# ----------------------------------------------------------------------------------------------------
# Fish (head towards -x)


def fish_round(frame):
    """A clownfish-like round fish: orange with white bands."""
    svg = canvas(1.0, 0.7)
    fig = k.Figure(svg, W)
    wag = (-1, 1)[frame] * 20
    body_c = (92, 70)
    body = k.ellipse(*body_c, 68, 46, 48)
    tail = k.rotate(k.blob([(150, 70), (188, 30), (194, 70), (188, 112)], 3), wag, (152, 70))
    dorsal = k.blob([(60, 32), (96, 8), (132, 22), (140, 40)], 3)
    belly_fin = k.blob([(80, 108), (100, 132), (120, 110)], 2)
    fig.add(tail, "#ff8c42")
    fig.add(dorsal, "#ff8c42")
    fig.add(belly_fin, "#ff8c42")
    fig.add(body, "#ff9f1c")

    def bands(s):
        for cx, w in ((66, 14), (112, 12)):
            band = k.clip(k.ellipse(cx, 70, w, 60, 24), k.hull(body))
            s.poly(band, fill="#ffffff", stroke="#d9661b", width=2.5)
        eye(s, 52, 58, 9)
        s.line(k.arc_points(38, 78, 8, 100, 200, 6), "#b44b12", 3)

    fig.raw(bands)
    fin = k.rotate(k.blob([(84, 84), (108, 76), (106, 98)], 2), (-1, 1)[frame] * 16, (86, 86))
    fig.front([(fin, "#ffb066")])
    fig.render()
    return svg


def fish_long(frame):
    """A slender blue fish with a yellow back stripe."""
    svg = canvas(1.3, 0.6)
    fig = k.Figure(svg, W)
    wag = (-1, 1)[frame] * 18
    body = k.blob([(12, 62), (50, 30), (140, 28), (210, 50), (222, 62), (210, 76), (140, 96), (50, 94)], 4)
    tail = k.rotate(k.blob([(206, 60), (252, 22), (244, 60), (252, 100)], 3), wag, (210, 60))
    dorsal = k.blob([(100, 34), (140, 8), (176, 36)], 2)
    fig.add(tail, "#2f7fd6")
    fig.add(dorsal, "#ffd23f")
    fig.add(body, "#3ea2f0")

    def deco(s):
        stripe = k.clip(k.rect(0, 44, 260, 10), k.hull(body))
        s.poly(stripe, fill="#ffe66d", opacity=0.9)
        belly = k.clip(k.ellipse(120, 100, 110, 26, 32), k.hull(body))
        s.poly(belly, fill="#bfe6ff")
        eye(s, 42, 56, 8)
        s.line([(16, 70), (28, 72)], "#1e5a9a", 3)

    fig.raw(deco)
    fin = k.rotate(k.blob([(96, 76), (124, 70), (126, 94)], 2), (1, -1)[frame] * 10, (96, 76))
    fig.front([(fin, "#2f7fd6")])
    fig.render()
    return svg


def fish_puffer(frame):
    """A yellow pufferfish with soft spikes."""
    svg = canvas(0.9, 0.8)
    fig = k.Figure(svg, W)
    c = (84, 82)
    r = 56 + frame * 3
    spikes = []
    for i in range(14):
        a = i * 360 / 14 + 8
        base1 = k.polar(c, a - 8, r - 4)
        base2 = k.polar(c, a + 8, r - 4)
        tip = k.polar(c, a, r + 13)
        spikes.append(k.smooth([base1, tip, base2], 1, True, 0.3))
    tail = k.rotate(k.blob([(136, 82), (174, 52), (170, 82), (174, 112)], 3), (-1, 1)[frame] * 12, (138, 82))
    fig.add(tail, "#f0b429")
    fig.add(spikes, "#e0a21a", shading=False, inner=0)
    fig.add(k.circle(*c, r, 48), "#ffd23f")

    def face(s):
        belly = k.clip(k.circle(c[0], c[1] + 22, r * 0.8, 32), k.circle(*c, r - 2, 48))
        s.poly(belly, fill="#fff3c4")
        for (dx, dy) in ((10, -26), (30, -10), (-4, -40), (26, -38), (44, -24)):
            s.poly(k.circle(c[0] + dx, c[1] + dy, 4, 10), fill="#d98e12", opacity=0.8)
        eye(s, c[0] - 26, c[1] - 12, 11)
        s.poly(k.ellipse(c[0] - r + 6, c[1] + 12, 6, 5, 14), fill="#ff8f8f", stroke="#b3661b", width=2)

    fig.raw(face)
    fin = k.rotate(k.blob([(86, 96), (112, 86), (110, 112)], 2), (1, -1)[frame] * 14, (88, 96))
    fig.front([(fin, "#f0b429")])
    fig.render()
    return svg


def fish_angel(frame):
    """A tall purple angelfish with long fins."""
    svg = canvas(0.8, 0.9)
    fig = k.Figure(svg, W)
    body = k.blob([(14, 92), (70, 40), (120, 60), (130, 90), (120, 120), (70, 140)], 4)
    top_fin = k.blob([(60, 46), (116, 8), (128, 16), (116, 64)], 3)
    low_fin = k.blob([(60, 136), (116, 172), (128, 164), (116, 118)], 3)
    tail = k.rotate(k.blob([(124, 90), (156, 62), (150, 90), (156, 118)], 3), (-1, 1)[frame] * 12, (126, 90))
    fig.add([top_fin, low_fin], "#7e57c2")
    fig.add(tail, "#7e57c2")
    fig.add(body, "#a67ee6")

    def deco(s):
        for x in (58, 92):
            band = k.clip(k.rect(x - 6, 0, 12, 180), k.hull(body))
            s.poly(band, fill="#ffe66d", opacity=0.9)
        eye(s, 40, 82, 8)
        s.line([(16, 96), (26, 98)], "#5a3a99", 3)

    fig.raw(deco)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Jellyfish


def jelly(kind, frame):
    """A jellyfish: a domed bell and wavy tentacles; frame 1 is the bell squeezed for a push."""
    if kind == "a":
        w, h, fill, tent = 0.8, 1.1, "#ff9ecf", "#ff7fb0"
    else:
        w, h, fill, tent = 0.7, 1.2, "#9fb7ff", "#7c8cff"
    svg = canvas(w, h)
    fig = k.Figure(svg, W)
    cx = w * PX / 2
    bw = (w * PX / 2 - 10) * (0.9 if frame else 1.0)
    bh = 62 * (1.08 if frame else 1.0)
    top = 10 + (6 if frame == 0 else 0)
    base_y = top + bh
    dome = k.arc_points(cx, base_y, bw, 180, 360, 24, ry=bh)
    rim = []
    for i in range(7):
        x = cx + bw - (2 * bw) * (i + 0.5) / 7
        rim.append((x, base_y + 10))
    bell = k.blob(dome + rim, 2)
    tentacles = []
    n = 4 if kind == "a" else 5
    length = h * PX - base_y - 14
    for i in range(n):
        x0 = cx - bw * 0.7 + (1.4 * bw) * i / (n - 1)
        pts = []
        for j in range(8):
            t = j / 7
            pts.append((x0 + math.sin(t * 5 + i * 1.3 + frame * 2.2) * 9 * t, base_y + 4 + t * length))
        tentacles.append(k.thick_line(k.spline(pts, 4), 10, 5))
    fig.add(tentacles, tent, shading=False)
    arms = []
    for i in range(2):
        x0 = cx - 14 + 28 * i
        pts = [(x0 + math.sin(t * 4 + i + frame * 2) * 6, base_y + 6 + t * length * 0.55) for t in (0, 0.33, 0.66, 1)]
        arms.append(k.thick_line(k.spline(pts, 5), 20, 10))
    fig.add(arms, k.mix(fill, "#ffffff", 0.3), shading=False)
    fig.add(bell, fill)

    def deco(s):
        s.poly(k.ellipse(cx - bw * 0.4, top + bh * 0.38, bw * 0.22, bh * 0.14, 16, rot=-30), fill="#ffffff", opacity=0.6)
        for i in range(3):
            x = cx - bw * 0.45 + i * bw * 0.45
            s.poly(k.circle(x, base_y - 14, 5, 12), fill=k.shade(fill, 0.85), opacity=0.7)
        eye(s, cx - 14, base_y - 30, 7, 0)
        eye(s, cx + 14, base_y - 30, 7, 0)

    fig.raw(deco)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Boats (pivot at the waterline)


BOAT_W, BOAT_H, BOAT_WATERLINE = 3.2, 1.6, 0.38


def boat():
    """A motor boat, bow to +x; the part below the waterline is what a swimmer hits."""
    svg = canvas(BOAT_W, BOAT_H)
    fig = k.Figure(svg, W * 1.25)
    H = BOAT_H * PX
    wl = H * (1 - BOAT_WATERLINE)
    hull = k.smooth([(14, wl - 60), (600, wl - 60), (626, wl - 70), (560, wl + 30), (470, H - 14), (90, H - 14), (30, wl + 20)], 2, True, 0.18)
    cabin = k.rrect(150, wl - 170, 250, 120, 22)
    roof = k.rrect(130, wl - 186, 300, 26, 12)
    mast = k.rrect(330, wl - 250, 14, 80, 6)
    fig.add(mast, "#dfe7ee")
    fig.add(roof, "#e04b4b")
    fig.add(cabin, "#f4f7fb")
    fig.add(hull, "#f4f7fb")

    def deco(s):
        stripe = k.clip(k.rect(0, wl - 34, 640, 22), k.hull(hull))
        s.poly(stripe, fill="#e04b4b")
        below = k.clip(k.rect(0, wl + 4, 640, 200), k.hull(hull))
        s.poly(below, fill="#3d5a80")
        for x in (180, 250, 320):
            s.poly(k.rrect(x, wl - 150, 50, 44, 12), fill="#8fd3ff", stroke="#51779c", width=4)
            s.poly(k.ellipse(x + 16, wl - 136, 9, 5, 10, rot=-30), fill="#ffffff", opacity=0.8)
        for x in (470, 520):
            s.poly(k.circle(x, wl - 80, 11, 16), fill="#8fd3ff", stroke="#51779c", width=4)
        s.poly(k.rrect(322, wl - 262, 30, 16, 6), fill="#ffd23f", stroke="#b3861b", width=3)

    fig.raw(deco)
    fig.render()
    return svg


SAIL_W, SAIL_H, SAIL_WATERLINE = 2.6, 3.4, 0.12


def sailboat():
    """A small sailing boat, bow to -x."""
    svg = canvas(SAIL_W, SAIL_H)
    fig = k.Figure(svg, W * 1.25)
    Wd, H = SAIL_W * PX, SAIL_H * PX
    wl = H * (1 - SAIL_WATERLINE)
    hull = k.smooth([(14, wl - 50), (Wd - 30, wl - 50), (Wd - 40, wl + 10), (Wd - 90, H - 12), (110, H - 12), (40, wl + 10)], 2, True, 0.2)
    mast = k.rrect(Wd * 0.55 - 8, 40, 16, wl - 80, 8)
    main_sail = k.smooth([(Wd * 0.55 - 14, 56), (Wd * 0.55 - 14, wl - 80), (Wd * 0.1, wl - 90)], 2, True, 0.1)
    jib = k.smooth([(Wd * 0.55 + 14, 70), (Wd * 0.55 + 14, wl - 84), (Wd - 40, wl - 84)], 2, True, 0.1)
    flag = k.blob([(Wd * 0.55 + 4, 32), (Wd * 0.55 + 64, 44), (Wd * 0.55 + 4, 60)], 2)
    fig.add(flag, "#ff7f6e")
    fig.add(mast, "#a0724a")
    fig.add(main_sail, "#ffffff")
    fig.add(jib, "#ffe8c2")
    fig.add(hull, "#3e8fe0")

    def deco(s):
        for y in (wl * 0.45, wl * 0.65):
            band = k.clip(k.rect(0, y, Wd, 20), k.hull(main_sail))
            if len(band) > 2:
                s.poly(band, fill="#ffb347", opacity=0.9)
        stripe = k.clip(k.rect(0, wl - 36, Wd, 16), k.hull(hull))
        s.poly(stripe, fill="#ffffff")
        below = k.clip(k.rect(0, wl + 4, Wd, 200), k.hull(hull))
        s.poly(below, fill="#2a5f9e")
        for x in (150, 230, 310):
            s.poly(k.circle(x, wl - 10, 10, 14), fill="#e6f7ff", stroke="#1f5fa8", width=3.5)

    fig.raw(deco)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Floating junk (dull on purpose)


def bottle():
    svg = canvas(0.8, 0.36)
    fig = k.Figure(svg, W)
    body = k.blob([(12, 36), (20, 14), (100, 12), (124, 24), (140, 28), (150, 30), (150, 42), (140, 44), (124, 48), (100, 60), (20, 58)], 3)
    cap = k.rrect(146, 24, 14, 24, 5)
    fig.add(cap, "#5b6470")
    fig.add(body, "#9fb3a6")

    def deco(s):
        s.poly(k.rrect(40, 22, 44, 28, 6), fill="#c9c2ad", stroke="#7c7868", width=2.5)
        s.line([(28, 22), (96, 20)], "#e6efe8", 4, opacity=0.7)

    fig.raw(deco)
    fig.render()
    return svg


def can():
    svg = canvas(0.42, 0.56)
    fig = k.Figure(svg, W)
    body = k.smooth([(10, 14), (74, 14), (76, 50), (70, 62), (78, 74), (74, 102), (10, 102), (8, 60)], 2, True, 0.2)
    fig.add(body, "#a4aab3")

    def deco(s):
        band = k.clip(k.rect(0, 36, 90, 40), k.hull(body))
        s.poly(band, fill="#b86a6a", opacity=0.85)
        s.line([(12, 18), (72, 18)], "#6b717b", 4)
        s.line([(12, 98), (72, 98)], "#6b717b", 4)
        s.line([(22, 24), (22, 92)], "#e2e6ea", 4, opacity=0.7)
        s.line([(60, 50), (70, 62), (64, 72)], "#6b717b", 3)

    fig.raw(deco)
    fig.render()
    return svg


def bag():
    svg = canvas(0.8, 0.9)
    fig = k.Figure(svg, W)
    body = k.blob([(30, 60), (60, 52), (100, 56), (130, 58), (150, 110), (132, 160), (80, 172), (30, 160), (12, 110)], 4)
    handles = [k.thick_line(k.spline([(40, 62), (36, 24), (62, 18), (66, 56)], 6), 12), k.thick_line(k.spline([(96, 58), (104, 20), (132, 26), (126, 62)], 6), 12)]
    fig.add(handles, "#c4c9d0", shading=False)
    fig.add(body, "#c4c9d0")

    def deco(s):
        for pts in (((50, 80), (62, 130), (54, 156)), ((100, 80), (92, 120), (104, 150))):
            s.line(k.spline(list(pts), 6), "#8a8f98", 3, opacity=0.8)
        s.poly(k.ellipse(56, 96, 14, 26, 16, rot=10), fill="#ffffff", opacity=0.35)

    fig.raw(deco)
    fig.render()
    return svg


def tyre():
    svg = canvas(0.9, 0.9)
    fig = k.Figure(svg, W)
    c = (90, 90)
    fig.add([k.circle(*c, 80, 60), k.circle(*c, 36, 40)[::-1]], "#4f5560", evenodd=True)

    def deco(s):
        for i in range(16):
            a = i * 22.5
            s.line([k.polar(c, a, 62), k.polar(c, a + 6, 76)], "#3a3f48", 4)
        s.poly(k.circle(*c, 44, 40), fill="none", stroke="#6b717b", width=6)
        s.line(k.arc_points(c[0], c[1], 70, 200, 250, 10), "#8a8f98", 5)

    fig.raw(deco)
    fig.render()
    return svg


def crate():
    svg = canvas(0.7, 0.6)
    fig = k.Figure(svg, W)
    box = k.rrect(10, 10, 120, 100, 10)
    fig.add(box, "#a08f78")

    def deco(s):
        for y in (40, 72):
            s.line([(16, y), (124, y)], "#6e604e", 4)
        s.line([(20, 18), (120, 102)], "#7e6e59", 6)
        s.poly(k.rrect(56, 48, 30, 18, 4), fill="#6e604e", opacity=0.6)

    fig.raw(deco)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Ground objects (pivot bottom centre)


def wreck():
    svg = canvas(4.2, 2.2)
    fig = k.Figure(svg, W * 1.25)
    Wd, H = 4.2 * PX, 2.2 * PX
    hull = k.smooth([(30, 150), (250, 120), (520, 110), (640, 90), (700, 60), (720, 110), (790, H - 4), (40, H - 4)], 2, True, 0.18)
    cabin = k.smooth([(300, 118), (310, 40), (430, 34), (460, 112)], 1, True, 0.12)
    mast = k.thick_line([(560, 106), (600, 6)], 16)
    fig.add(mast, "#6e5d50", shading=False)
    fig.add(cabin, "#8b7a6b")
    fig.add(hull, "#7b6a5e")

    def deco(s):
        for x in (200, 300, 400, 500, 600):
            s.poly(k.circle(x, 230, 20, 20), fill="#3f3a45", stroke="#b59a6a", width=6)
        for x in (340, 400):
            s.poly(k.rrect(x, 60, 36, 28, 6), fill="#3f3a45")
        s.poly(k.blob([(120, 320), (190, 280), (240, 340), (200, H - 6), (130, H - 6)], 3), fill="#3f3a45")
        s.line([(60, 200), (760, 190)], "#5f5148", 5)
        for x, h in ((640, 90), (680, 60), (150, 70)):
            weed = k.thick_line(k.spline([(x, H - 4), (x - 12, H - h * 0.5), (x + 8, H - h)], 5), 14, 6)
            s.poly(weed, fill="#6f8f5a", stroke="#4a6140", width=3)
        s.poly(k.blob([(40, H - 4), (90, H - 30), (300, H - 24), (500, H - 34), (790, H - 20), (800, H)], 2) + [(0, H)], fill="#c9a56b")

    fig.raw(deco)
    fig.render()
    return svg


def barrels():
    svg = canvas(1.6, 1.2)
    fig = k.Figure(svg, W)
    H = 1.2 * PX
    lying = k.rrect(100, H - 80, 200, 74, 22)
    standing = k.rrect(30, 60, 100, H - 66, 18)
    fig.add(lying, "#8c7a62")
    fig.add(standing, "#7d8590")

    def deco(s):
        for y in (90, 140, 190):
            s.line([(34, y), (126, y)], "#5b6470", 5)
        for x in (150, 250):
            s.line([(x, H - 76), (x, H - 10)], "#62533f", 5)
        # A hazard mark without words: a yellow disc with three dark blades.
        c = (80, 140)
        s.poly(k.circle(*c, 22, 28), fill="#e8c547", stroke="#8a7420", width=3)
        for a in (-90, 30, 150):
            blade = [c] + k.arc_points(c[0], c[1], 17, a - 28, a + 28, 6)
            s.poly(blade, fill="#4a4a40")
        s.poly(k.circle(*c, 5, 12), fill="#e8c547")
        s.poly(k.blob([(240, H - 10), (300, H - 30), (318, H - 6)], 2), fill="#4b6b3f", opacity=0.9)
        s.poly(k.ellipse(200, H - 62, 60, 6, 16), fill="#a59478", opacity=0.8)

    fig.raw(deco)
    fig.render()
    return svg


def rock_big():
    svg = canvas(2.6, 1.8)
    fig = k.Figure(svg, W * 1.25)
    H = 1.8 * PX
    rock = k.blob([(20, H - 4), (40, 200), (110, 90), (220, 40), (330, 70), (420, 150), (500, 250), (505, H - 4)], 4)
    small = k.blob([(390, H - 4), (420, H - 70), (470, H - 90), (515, H - 50), (515, H - 4)], 3)
    fig.add(rock, "#7d7f8c")
    fig.add(small, "#8e909c")

    def deco(s):
        s.line(k.spline([(160, 120), (200, 170), (190, 230)], 6), "#5e606c", 5)
        s.line(k.spline([(300, 110), (330, 180)], 4), "#5e606c", 5)
        s.poly(k.ellipse(170, 90, 60, 20, 20, rot=-25), fill="#a3a5b0", opacity=0.8)

    fig.raw(deco)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Props


def screw():
    """A ship's screw seen end-on, three blades around a hub; it spins about its centre."""
    svg = canvas(1.2, 1.2)
    fig = k.Figure(svg, W)
    c = (120, 120)
    blades = []
    for i in range(3):
        a = i * 120 - 90
        blade = k.blob([k.polar(c, a - 30, 20), k.polar(c, a - 18, 80), k.polar(c, a + 4, 112), k.polar(c, a + 26, 84), k.polar(c, a + 30, 20)], 3)
        blades.append(blade)
    fig.add(blades, "#b09a72")
    fig.add(k.circle(*c, 30, 32), "#8a8f98")

    def deco(s):
        s.poly(k.circle(*c, 12, 20), fill="#5b6470")
        for i in range(3):
            a = i * 120 - 90
            s.line([k.polar(c, a - 10, 40), k.polar(c, a + 2, 92)], "#d8c8a0", 5, opacity=0.7)

    fig.raw(deco)
    fig.render()
    return svg


def oil(variant):
    """A flat oil slick with a faint rainbow sheen; three shapes."""
    w, h = (2.4, 0.7) if variant != 2 else (1.8, 0.6)
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    rnd = random.Random(31 + variant)
    ctrl = []
    n = 12
    for i in range(n):
        a = 2 * math.pi * i / n
        rx = (Wd / 2 - 12) * (0.82 + 0.18 * rnd.random())
        ry = (H / 2 - 10) * (0.7 + 0.3 * rnd.random())
        ctrl.append((Wd / 2 + rx * math.cos(a), H / 2 + ry * math.sin(a)))
    slick = k.blob(ctrl, 4)
    fig = k.Figure(svg, W)
    fig.add(slick, "#2b2a33", line="#16151c", shade_col="#221f29")

    def sheen(s):
        for i, col in enumerate(("#ff7f6e", "#ffd23f", "#46c16f", "#3ec6d8", "#9b6bd6")):
            arc = k.arc_points(Wd * 0.46, H * 0.62, Wd * (0.3 - i * 0.035), 200, 320, 14, ry=H * (0.36 - i * 0.04))
            s.line(arc, col, 5, opacity=0.35)
        s.poly(k.ellipse(Wd * 0.7, H * 0.4, Wd * 0.06, H * 0.08, 16), fill="#6a6878", opacity=0.6)

    fig.raw(sheen)
    fig.render()
    return svg, (w, h)


STONES = [((1.0, 0.42), [(0.02, 1.0), (0.05, 0.6), (0.25, 0.15), (0.7, 0.05), (0.95, 0.45), (0.98, 1.0)]),
          ((1.1, 0.65), [(0.02, 1.0), (0.06, 0.5), (0.3, 0.12), (0.6, 0.0), (0.85, 0.2), (0.98, 0.62), (0.99, 1.0)]),
          ((0.6, 0.6), [(0.04, 1.0), (0.1, 0.4), (0.4, 0.0), (0.8, 0.1), (0.96, 0.55), (0.97, 1.0)])]


def stone(index, green):
    (w, h), shape = STONES[index]
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    m = 8
    pts = [(m + fx * (Wd - 2 * m), m + fy * (H - m - 2)) for fx, fy in shape]
    body = k.blob(pts, 3)
    fig = k.Figure(svg, W)
    fig.add(body, "#7d7f8c")

    def deco(s):
        s.poly(k.ellipse(Wd * 0.38, H * 0.32, Wd * 0.16, H * 0.08, 16, rot=-15), fill="#a3a5b0", opacity=0.8)
        if green:
            moss = k.clip(k.blob([(0, H * 0.62), (Wd * 0.3, H * 0.42), (Wd * 0.6, H * 0.38), (Wd, H * 0.58), (Wd, -10), (0, -10)], 3), k.hull(body))
            s.poly(moss, fill="#7cc27a", stroke="#4f8f4d", width=3)
            for fx in (0.25, 0.55, 0.8):
                tuft = k.thick_line(k.spline([(Wd * fx, H * 0.3), (Wd * fx - 5, H * 0.16), (Wd * fx + 2, 6)], 4), 8, 4)
                s.poly(tuft, fill="#46c16f", stroke="#2f8a4f", width=2)

    fig.raw(deco)
    fig.render()
    return svg, (w, h)


def stars(frame):
    """Three dazed stars circling on a flat ellipse over the swimmer's head."""
    w, h = 1.0, 0.5
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    c = (Wd / 2, H / 2 + 4)
    svg.poly(k.ellipse(c[0], c[1], Wd / 2 - 24, H / 2 - 26, 40), fill="none", stroke="#ffffff", width=3, opacity=0.5)
    items = []
    for i in range(3):
        a = math.radians(frame * 40 + i * 120 + 90)
        x = c[0] + (Wd / 2 - 24) * math.cos(a)
        y = c[1] + (H / 2 - 26) * math.sin(a)
        depth = 0.75 + 0.25 * math.sin(a)
        items.append((depth, x, y))
    fig = k.Figure(svg, 6)
    for depth, x, y in sorted(items):
        r = 28 * depth
        fig.front([(k.star(x, y, r, r * 0.48, 5, rot=-90 + frame * 12, round_tips=0.25), "#ffd23f")])
    fig.render()
    return svg, (w, h)


def coin(frame):
    """A gold coin turning: face, three-quarter, edge, three-quarter (mirrored)."""
    w = h = 0.5
    svg = canvas(w, h)
    c = (50, 50)
    squash = (1.0, 0.62, 0.18, 0.62)[frame]
    fig = k.Figure(svg, 6)
    rx = 40 * squash
    edge = k.ellipse(c[0] + (4 if frame == 1 else -4 if frame == 3 else 0) * (1 if squash < 1 else 0), c[1], max(rx, 6), 40, 40)
    fig.add(edge, "#f0a500", shading=False)
    if squash > 0.3:
        fig.add(k.ellipse(c[0], c[1], rx, 40, 40), "#ffd23f", line="#c07a00", shade_col="#f5b81c")

    def deco(s):
        if squash > 0.3:
            s.poly(k.ellipse(c[0], c[1], rx * 0.68, 27, 32), fill="none", stroke="#f0a500", width=4)
            leaf = k.blob([(0, 12), (-7, 0), (0, -14), (7, 0)], 3)
            s.poly(k.translate(k.scale(leaf, squash, 1.0), c[0], c[1]), fill="#f0a500")
            gx = c[0] - rx * 0.45
            s.poly(k.ellipse(gx, c[1] - 20, max(2, 8 * squash), 5, 12, rot=-40), fill="#ffffff", opacity=0.95)
        else:
            s.line([(c[0], c[1] - 34), (c[0], c[1] + 34)], "#ffe27a", 3)

    fig.raw(deco)
    fig.render()
    return svg, (w, h)


def build(cat):
    for frame in range(2):
        cat.add("fish-round-%d" % frame, fish_round(frame), (1.0, 0.7))
        cat.add("fish-long-%d" % frame, fish_long(frame), (1.3, 0.6))
        cat.add("fish-puffer-%d" % frame, fish_puffer(frame), (0.9, 0.8))
        cat.add("fish-angel-%d" % frame, fish_angel(frame), (0.8, 0.9))
        cat.add("jelly-pink-%d" % frame, jelly("a", frame), (0.8, 1.1))
        cat.add("jelly-blue-%d" % frame, jelly("b", frame), (0.7, 1.2))
    cat.add("boat", boat(), (BOAT_W, BOAT_H), (0.5, BOAT_WATERLINE))
    cat.add("sailboat", sailboat(), (SAIL_W, SAIL_H), (0.5, SAIL_WATERLINE))
    cat.add("junk-bottle", bottle(), (0.8, 0.36))
    cat.add("junk-can", can(), (0.42, 0.56))
    cat.add("junk-bag", bag(), (0.8, 0.9))
    cat.add("junk-tyre", tyre(), (0.9, 0.9))
    cat.add("junk-crate", crate(), (0.7, 0.6))
    cat.add("ground-wreck", wreck(), (4.2, 2.2), (0.5, 0))
    cat.add("ground-barrels", barrels(), (1.6, 1.2), (0.5, 0))
    cat.add("ground-rock", rock_big(), (2.6, 1.8), (0.5, 0))
    cat.add("screw", screw(), (1.2, 1.2))
    for v in range(3):
        svg, size = oil(v)
        cat.add("oil-%d" % v, svg, size)
    for i in range(3):
        svg, size = stone(i, False)
        cat.add("stone-%d" % i, svg, size, (0.5, 0))
        svg, size = stone(i, True)
        cat.add("stone-%d-green" % i, svg, size, (0.5, 0))
    for f in range(3):
        svg, size = stars(f)
        cat.add("stars-%d" % f, svg, size)
    for f in range(4):
        svg, size = coin(f)
        cat.add("coin-%d" % f, svg, size)
