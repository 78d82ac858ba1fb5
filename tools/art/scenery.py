"""Scenery: the three coral stages, the nine leaf items in their polluted and healed looks (with shop
icons), and the background strips that tile horizontally.

Same scale and outline as the obstacles (200 drawing units per world unit). Strips repeat seamlessly:
every feature that crosses a tile edge is drawn again one tile width away, so the neighbour carries the
rest of it.
"""

import math
import random

import svgkit as k

PX = 200.0
W = 8.0
SAND = "#f2d49b"
SAND_DARK = "#c9a56b"
ROCK = "#7d7f8c"
# Sand heaps under ground items: soft edges close to the floor strip's own top line, so they merge with it.
MOUND_LINE = "#d9b77a"
MOUND_SHADE = "#ecc98c"


def canvas(w, h):
    return k.Svg(w * PX, h * PX)


def blade(base, height, lean, width, sway=0.0):
    """A sea-grass blade or weed frond from its base, leaning sideways by `lean` at the tip."""
    x, y = base
    pts = [(x, y), (x + lean * 0.2 + sway, y - height * 0.35), (x + lean * 0.6 - sway, y - height * 0.7), (x + lean, y - height)]
    return k.thick_line(k.spline(pts, 5), width, width * 0.35)


def branches(out, p, a, length, width, depth, rnd, spread=28):
    """A branching coral: thick rounded ribbons that fork `depth` times."""
    end = k.polar(p, a, length)
    mid = k.polar(k.polar(p, a, length * 0.5), a + 90, rnd.uniform(-6, 6))
    out.append(k.thick_line(k.spline([p, mid, end], 5), width, width * 0.78))
    if depth > 0:
        for da in (-spread, spread * 0.8):
            branches(out, end, a + da + rnd.uniform(-8, 8), length * rnd.uniform(0.62, 0.78), width * 0.74, depth - 1, rnd, spread)


def sand_mound(Wd, H, height=26):
    return k.blob([(0, H), (Wd * 0.08, H - height * 0.6), (Wd * 0.3, H - height), (Wd * 0.7, H - height), (Wd * 0.92, H - height * 0.6), (Wd, H)], 3) + [(Wd, H), (0, H)]


# ----------------------------------------------------------------------------------------------------
# Coral stages (2.2 x 1.8, bottom centre)


def coral(stage):
    w, h = 2.2, 1.8
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    rnd = random.Random(7)
    if stage == 0:
        main, second, weed, fan = "#9c8f86", "#8a7e76", None, "#a89c92"
    elif stage == 1:
        main, second, weed, fan = "#e58f8f", "#d8a08a", "#7cc27a", "#eaa6a0"
    else:
        main, second, weed, fan = "#ff7f6e", "#ffb347", "#46c16f", "#ff9ecf"
    depth = 1 if stage == 0 else 2 if stage == 1 else 3
    # A sea fan at the back: a wedge on a short stem, with veins drawn later.
    fan_base = (Wd * 0.3, H - 40)
    fan_r = H * (0.38 if stage == 0 else 0.5 if stage == 1 else 0.58)
    fan_arc = k.arc_points(fan_base[0], fan_base[1], fan_r * 0.55, -150, -50, 16, ry=fan_r)
    fan_shape = k.smooth([fan_base] + fan_arc, 2, True, 0.2)
    fig.add(fan_shape, fan)

    def veins(s):
        for a in range(-140, -50, 15):
            s.line([fan_base, k.polar(fan_base, a, fan_r * 0.6)], k.shade(fan, 0.78), 3.5, opacity=0.8)

    fig.raw(veins)
    if weed:
        fronds = [blade((Wd * fx, H - 20), H * hh, lean, 16, 6) for fx, hh, lean in ((0.08, 0.5, 20), (0.9, 0.62, -26), (0.95, 0.4, 10), (0.5, 0.35, 14))]
        if stage == 2:
            fronds += [blade((Wd * fx, H - 20), H * hh, lean, 18, 8) for fx, hh, lean in ((0.03, 0.7, 30), (0.7, 0.75, -20), (0.58, 0.55, 24))]
        fig.add(fronds, weed)
    tree = []
    branches(tree, (Wd * 0.62, H - 30), -90, H * (0.22 if stage == 0 else 0.3), 34, depth, rnd)
    fig.add(tree, main)
    tree2 = []
    branches(tree2, (Wd * 0.32, H - 26), -80, H * (0.16 if stage == 0 else 0.22), 26, depth - (1 if stage else 0), random.Random(3), 34)
    fig.add(tree2, second)
    # Brain corals at the foot.
    fig.add(k.ellipse(Wd * 0.82, H - 36, 56, 36, 32), second if stage else "#8f847c")
    fig.add(k.ellipse(Wd * 0.16, H - 30, 44, 28, 28), main)
    fig.add(sand_mound(Wd, H, 34), SAND, line=MOUND_LINE, shade_col=MOUND_SHADE)

    def deco(s):
        for cx, cy, rx in ((Wd * 0.82, H - 36, 56), (Wd * 0.16, H - 30, 44)):
            for i in range(3):
                s.line(k.arc_points(cx, cy + 6, rx * (0.75 - i * 0.22), 200, 340, 10), k.shade(main, 0.75), 3, opacity=0.7)
        if stage == 0:
            # Broken tips and a dull film.
            s.poly(k.ellipse(Wd * 0.6, H * 0.55, 20, 6, 12), fill="#7c726b", opacity=0.6)
        if stage == 2:
            for cx, cy, col in ((Wd * 0.4, H - 70, "#ffd23f"), (Wd * 0.7, H - 60, "#ffffff"), (Wd * 0.3, H * 0.4, "#ffd23f")):
                s.poly(k.star(cx, cy, 12, 6, 5, round_tips=0.3), fill=col, stroke=k.outline(col), width=2.5)

    fig.raw(deco)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Leaf items: (name, size, pivot); each has a before and an after drawing.


def seagrass(after):
    w, h = 2.4, 1.2
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    rnd = random.Random(11)
    if after:
        blades = []
        for i in range(22):
            x = 30 + i * (Wd - 60) / 21 + rnd.uniform(-6, 6)
            blades.append(blade((x, H - 20), rnd.uniform(0.45, 0.85) * H, rnd.uniform(-40, 40), 16, rnd.uniform(-8, 8)))
        fig.add(blades[::2], "#3aa85f")
        fig.add(blades[1::2], "#46c16f")
    else:
        stubs = [blade((60 + i * 70 + rnd.uniform(-8, 8), H - 20), rnd.uniform(0.1, 0.22) * H, rnd.uniform(-20, 20), 12) for i in range(6)]
        fig.add(stubs, "#9c8f86")
        fig.add(k.rotate(k.rrect(Wd * 0.62, H - 66, 34, 50, 8), 70, (Wd * 0.62, H - 40)), "#a4aab3")
    fig.add(sand_mound(Wd, H, 40), SAND, line=MOUND_LINE, shade_col=MOUND_SHADE)

    def deco(s):
        s.line([(Wd * 0.2, H - 14), (Wd * 0.35, H - 18)], SAND_DARK, 4)
        s.line([(Wd * 0.6, H - 12), (Wd * 0.8, H - 16)], SAND_DARK, 4)
        if not after:
            s.poly(k.ellipse(Wd * 0.5, H - 8, Wd * 0.4, 8, 24), fill="#8a7e70", opacity=0.35)

    fig.raw(deco)
    fig.render()
    return svg


def kelp(after):
    w, h = 1.6, 3.0
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    if after:
        stalks, bladders = [], []
        for i, (fx, hh, lean) in enumerate(((0.3, 0.92, 40), (0.55, 0.8, -30), (0.75, 0.66, 30), (0.42, 0.6, -40))):
            x0 = Wd * fx
            pts = [(x0, H - 20), (x0 + lean * 0.4, H - 20 - H * hh * 0.33), (x0 - lean * 0.3, H - 20 - H * hh * 0.66), (x0 + lean * 0.5, H - 20 - H * hh + 10)]
            line = k.spline(pts, 8)
            stalks.append(k.thick_line(line, 14, 8))
            for j in range(4, len(line) - 2, 5):
                p = line[j]
                side = 1 if j % 2 else -1
                leaf = k.blob([p, (p[0] + side * 40, p[1] - 20), (p[0] + side * 56, p[1] - 6), (p[0] + side * 30, p[1] + 10)], 2)
                stalks.append(leaf)
                bladders.append(k.circle(p[0] + side * 6, p[1] - 6, 8, 14))
        fig.add(stalks, "#b8a63a")
        fig.add(bladders, "#d9c24a", shading=False)
    else:
        stubs = [blade((Wd * fx, H - 20), H * hh, lean, 16) for fx, hh, lean in ((0.3, 0.12, -10), (0.55, 0.18, 12), (0.72, 0.08, 6))]
        fig.add(stubs, "#8f7e5a")
        fig.add(k.rotate(k.blob([(Wd * 0.4, H - 40), (Wd * 0.6, H - 64), (Wd * 0.7, H - 30)], 3), 0, (0, 0)), "#c4c9d0")
    fig.add(sand_mound(Wd, H, 32), SAND, line=MOUND_LINE, shade_col=MOUND_SHADE)
    fig.render()
    return svg


def reef_rock(after):
    w, h = 2.0, 1.4
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    rock = k.blob([(20, H - 10), (40, H * 0.45), (130, H * 0.2), (260, H * 0.22), (370, H * 0.5), (385, H - 10)], 4)
    if after:
        tubes = [k.rrect(240 + i * 30, H * 0.1 + i * 14, 24, 90 - i * 14, 12) for i in range(3)]
        fig.add(tubes, "#ff9f1c")
        fig.add(rock, "#8a7f96")
    else:
        fig.add(rock, "#d9d4cc")

    def deco(s):
        if after:
            for i in range(3):
                s.poly(k.ellipse(252 + i * 30, H * 0.1 + i * 14 + 6, 8, 4, 10), fill="#a35a12")
            for cx, cy in ((110, H * 0.4), (180, H * 0.32)):
                for j in range(8):
                    a = j * 45
                    s.line([(cx, cy), k.polar((cx, cy), a - 90 if j < 5 else a, 20)], "#ff7fb0", 7)
                s.poly(k.circle(cx, cy, 8, 14), fill="#ffd23f")
            s.poly(k.star(300, H * 0.7, 26, 12, 5, rot=-80, round_tips=0.3), fill="#ff7f6e", stroke="#b3473b", width=3)
            s.poly(k.blob([(60, H * 0.62), (100, H * 0.55), (130, H * 0.66), (90, H * 0.72)], 3), fill="#46c16f", stroke="#2f8a4f", width=3)
        else:
            for cx, cy in ((110, H * 0.4), (180, H * 0.32), (300, H * 0.55)):
                s.poly(k.circle(cx, cy, 14, 16), fill="#c9c2b8", stroke="#a8a095", width=3)
            s.line(k.spline([(150, H * 0.5), (200, H * 0.62), (190, H * 0.78)], 5), "#b5ada2", 4)

    fig.raw(deco)
    fig.render()
    return svg


def clam_bed(after):
    w, h = 1.8, 1.0
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    if after:
        for x, y, col in ((70, H - 40, "#c59bd6"), (170, H - 34, "#9fb7ff"), (270, H - 42, "#ffb3a0")):
            shell = k.blob([(x - 34, y + 8), (x - 28, y - 22), (x, y - 32), (x + 28, y - 22), (x + 34, y + 8)], 3)
            fig.add(shell, col)
    else:
        barrel = k.rotate(k.rrect(Wd * 0.35, H * 0.22, 110, 130, 16), 14, (Wd * 0.5, H * 0.6))
        fig.add(barrel, "#7d8590")
        ooze = k.blob([(Wd * 0.2, H - 26), (Wd * 0.35, H - 44), (Wd * 0.7, H - 40), (Wd * 0.9, H - 22)], 3)
        fig.add(ooze, "#8d9a4a")
    fig.add(sand_mound(Wd, H, 30), SAND, line=MOUND_LINE, shade_col=MOUND_SHADE)

    def deco(s):
        if after:
            for x, y in ((70, H - 40), (170, H - 34), (270, H - 42)):
                for dx in (-16, 0, 16):
                    s.line([(x, y + 4), (x + dx, y - 24)], "#ffffff", 3, opacity=0.55)
            s.poly(k.star(Wd * 0.5, H - 14, 22, 10, 5, round_tips=0.3), fill="#ff7f6e", stroke="#b3473b", width=3)
            s.poly(k.circle(Wd * 0.86, H - 30, 8, 14), fill="#ffffff", stroke="#c9c9d8", width=2)
        else:
            c = (Wd * 0.5, H * 0.55)
            s.poly(k.circle(*c, 22, 28), fill="#e8c547", stroke="#8a7420", width=3)
            for a in (-90, 30, 150):
                s.poly([c] + k.arc_points(c[0], c[1], 17, a - 28, a + 28, 6), fill="#4a4a40")
            for x in (Wd * 0.25, Wd * 0.78):
                s.poly(k.circle(x, H * 0.3, 10, 14), fill="#b5c26a", opacity=0.6)

    fig.raw(deco)
    fig.render()
    return svg


def anemones(after):
    w, h = 1.8, 1.3
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    rock = k.blob([(20, H - 10), (50, H * 0.5), (180, H * 0.35), (320, H * 0.5), (345, H - 10)], 4)
    if after:
        arms = []
        for cx in (110, 240):
            for j in range(9):
                a = -170 + j * 20
                arms.append(k.thick_line(k.spline([(cx, H * 0.45), k.polar((cx, H * 0.45), a, 40), k.polar((cx, H * 0.45), a + 8, 70)], 5), 14, 9))
        fig.add(arms, "#ff7fb0")
        fig.add(rock, ROCK)
    else:
        fig.add(rock, ROCK)

    def deco(s):
        if after:
            for cx in (110, 240):
                s.poly(k.ellipse(cx, H * 0.46, 30, 10, 20), fill="#d9577f")
            # A small orange fish peeking out.
            body = k.ellipse(180, H * 0.2, 24, 16, 24)
            s.poly(body, fill="#ff9f1c", stroke="#b3661b", width=4)
            s.poly(k.blob([(200, H * 0.2), (220, H * 0.1), (220, H * 0.3)], 2), fill="#ff8c42", stroke="#b3661b", width=3)
            s.poly(k.ellipse(176, H * 0.2, 5, 14, 12), fill="#ffffff")
            s.poly(k.circle(166, H * 0.18, 4, 10), fill="#1d2b45")
        else:
            # A grey ghost net draped over the rock.
            for i in range(8):
                x = 40 + i * 40
                s.line(k.spline([(x, H * 0.3), (x + 10, H * 0.6), (x - 6, H - 14)], 5), "#a8adb5", 4)
            for j in range(4):
                y = H * 0.4 + j * 26
                s.line(k.spline([(30, y + 10), (180, y - 8), (340, y + 12)], 8), "#a8adb5", 4)
            s.poly(k.circle(90, H * 0.42, 9, 12), fill="#c9a56b", stroke="#8a6d3f", width=3)

    fig.raw(deco)
    fig.render()
    return svg


def outflow(after):
    w, h = 2.0, 1.4
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    top = H - 128  # the pipe's top edge, so it lies on the sand
    pipe = k.rrect(10, top, Wd * 0.45, 76, 20)
    mouth = k.rrect(Wd * 0.42, top - 14, 44, 104, 14)
    if not after:
        sludge = k.blob([(Wd * 0.5, top + 10), (Wd * 0.75, top - 20), (Wd * 0.95, top + 20), (Wd * 0.9, H - 30), (Wd * 0.62, H - 26), (Wd * 0.52, top + 60)], 3)
        fig.add(sludge, "#7a6a4f")
    fig.add(pipe, "#8a8f98")
    fig.add(mouth, "#9aa0a8")
    fig.add(sand_mound(Wd, H, 30), SAND, line=MOUND_LINE, shade_col=MOUND_SHADE)

    def deco(s):
        x0 = Wd * 0.42 + 22
        s.poly(k.ellipse(x0, top + 38, 12, 40, 20), fill="#3f4650")
        if after:
            for i in range(5):
                s.line([(x0 - 10, top + 4 + i * 17), (x0 + 10, top + 4 + i * 17)], "#c9ced6", 4)
            for fx in (0.1, 0.22, 0.34):
                s.poly(blade((Wd * fx, top + 4), 60, 10, 12), fill="#46c16f", stroke="#2f8a4f", width=3)
            for i, (dx, dy, r) in enumerate(((40, -20, 10), (70, -56, 7), (56, -90, 9))):
                s.poly(k.circle(x0 + dx, top + dy, r, 16), fill="#e6f7ff", stroke="#3e8fc4", width=2.5, opacity=0.9)
        else:
            for dx, dy in ((60, 0), (110, 30), (90, 70)):
                s.poly(k.circle(x0 + dx, top + dy, 9, 12), fill="#5e5140", opacity=0.8)
        s.line([(30, top + 14), (Wd * 0.4, top + 14)], "#c2c7cf", 5, opacity=0.7)

    fig.raw(deco)
    fig.render()
    return svg


def beach(after):
    """A strip of shore above the water line."""
    w, h = 4.0, 1.4
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    sand = k.blob([(0, H), (10, H - 70), (Wd * 0.3, H - 110), (Wd * 0.7, H - 104), (Wd - 10, H - 60), (Wd, H)], 3) + [(Wd, H), (0, H)]
    if after:
        trunk = k.thick_line(k.spline([(Wd * 0.68, H - 100), (Wd * 0.66, H - 180), (Wd * 0.7, H - 250)], 6), 22, 14)
        fronds = [k.blob([(Wd * 0.7, H - 250), k.polar((Wd * 0.7, H - 250), a - 12, 70), k.polar((Wd * 0.7, H - 250), a, 110), k.polar((Wd * 0.7, H - 250), a + 12, 70)], 3) for a in (-170, -130, -50, -10, 30, 150)]
        fig.add(trunk, "#b07a4a")
        fig.add(fronds, "#46c16f")
        fig.add(k.circle(Wd * 0.7, H - 246, 12, 14), "#8a5a30")
    fig.add(sand, SAND, line=MOUND_LINE, shade_col=MOUND_SHADE)

    def deco(s):
        if after:
            shell = k.star(Wd * 0.3, H - 70, 16, 8, 5, round_tips=0.3)
            s.poly(shell, fill="#ff7f6e", stroke="#b3473b", width=3)
            # A little turtle heading for the sea.
            s.poly(k.ellipse(Wd * 0.45, H - 76, 34, 20, 24), fill="#46a86f", stroke="#2f7a4f", width=4)
            s.poly(k.circle(Wd * 0.45 + 38, H - 76, 10, 14), fill="#8fd49f", stroke="#2f7a4f", width=3)
            s.poly(k.ellipse(Wd * 0.2, H - 60, 40, 6, 16), fill="#ffffff", opacity=0.5)
        else:
            for (fx, dy, col) in ((0.2, 84, "#8a8f98"), (0.36, 96, "#a4aab3"), (0.55, 90, "#5b6470"), (0.7, 80, "#c4c9d0")):
                s.poly(k.rotate(k.rrect(Wd * fx, H - dy, 46, 22, 8), 20 - fx * 40, (Wd * fx, H - dy)), fill=col, stroke=k.outline(col), width=4)
            s.poly(k.blob([(Wd * 0.4, H - 40), (Wd * 0.6, H - 50), (Wd * 0.62, H - 30), (Wd * 0.42, H - 26)], 2), fill="#2b2a33", opacity=0.7)

    fig.raw(deco)
    fig.render()
    return svg


def windfarm(after):
    w, h = 3.6, 2.2
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    land = k.blob([(0, H), (10, H - 50), (Wd * 0.4, H - 80), (Wd * 0.8, H - 70), (Wd - 10, H - 40), (Wd, H)], 3) + [(Wd, H), (0, H)]
    if after:
        for x, top in ((Wd * 0.25, 110), (Wd * 0.55, 70), (Wd * 0.82, 130)):
            fig.add(k.smooth([(x - 8, H - 70), (x - 3, top), (x + 3, top), (x + 8, H - 70)], 1, True, 0.2), "#f4f7fb")
            bl = []
            for j, a in enumerate((-90, 30, 150)):
                a2 = a + x * 0.1
                bl.append(k.blob([k.polar((x, top), a2 - 8, 10), k.polar((x, top), a2 - 2, 90), k.polar((x, top), a2 + 4, 96), k.polar((x, top), a2 + 10, 12)], 2))
            fig.add(bl, "#ffffff")
            fig.add(k.circle(x, top, 10, 14), "#dfe7ee")
        fig.add(land, "#7cc27a")
    else:
        factory = k.rect(Wd * 0.3, H - 200, 260, 140)
        chimney = k.rect(Wd * 0.3 + 190, H - 330, 40, 140)
        smoke = [k.circle(Wd * 0.3 + 216 + i * 52, H - 350 - i * 10, 30 + i * 7, 20) for i in range(4)]
        fig.add(smoke, "#8a8f98", shading=False)
        fig.add(chimney, "#a07060")
        fig.add(factory, "#8c8f9a")
        fig.add(land, "#a8a070")

    def deco(s):
        if not after:
            for i in range(3):
                s.poly(k.rect(Wd * 0.3 + 24 + i * 60, H - 170, 36, 40), fill="#d9b560", stroke="#6b6e78", width=3)
            for y in (H - 300, H - 250):
                s.line([(Wd * 0.3 + 190, y), (Wd * 0.3 + 230, y)], "#e4b0a0", 6)

    fig.raw(deco)
    fig.render()
    return svg


def mangrove(after):
    w, h = 3.2, 1.8
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    mud = k.blob([(0, H), (10, H - 40), (Wd * 0.5, H - 56), (Wd - 10, H - 40), (Wd, H)], 3) + [(Wd, H), (0, H)]
    trees = []
    crowns = []
    for x, hh in ((Wd * 0.25, 0.75), (Wd * 0.55, 0.9), (Wd * 0.8, 0.65)):
        top = H - H * hh
        trees.append(k.thick_line(k.spline([(x, H - 70), (x + 6, (H + top) / 2), (x, top + 40)], 5), 18, 12))
        for dx in (-50, -24, 24, 50):
            trees.append(k.thick_line(k.spline([(x + dx, H - 30), (x + dx * 0.6, H - 80), (x, H - 100)], 5), 9, 9))
        if after:
            crowns += [k.circle(x + dx, top + dy, r, 24) for dx, dy, r in ((-50, 50, 50), (0, 20, 62), (52, 54, 48))]
    if after:
        fig.add(crowns, "#46c16f")
        fig.add(trees, "#8a5a30")
    else:
        fig.add(trees, "#9c9088")
    fig.add(mud, "#a88a5a" if not after else "#b59a6a")

    def deco(s):
        if not after:
            for x in (Wd * 0.35, Wd * 0.68):
                s.poly(k.rotate(k.rrect(x, H - 66, 40, 18, 6), -10, (x, H - 60)), fill="#a4aab3", stroke="#5b6470", width=3)
        else:
            for x, y in ((Wd * 0.4, H * 0.25), (Wd * 0.66, H * 0.18)):
                s.line(k.arc_points(x, y, 12, 200, 260, 4), "#ffffff", 4)
                s.line(k.arc_points(x + 22, y, 12, 280, 340, 4), "#ffffff", 4)

    fig.raw(deco)
    fig.render()
    return svg


LEAF_ITEMS = [
    ("seagrass meadow", seagrass, (2.4, 1.2)),
    ("kelp forest", kelp, (1.6, 3.0)),
    ("reef rock with sponges", reef_rock, (2.0, 1.4)),
    ("clam bed (replaces a leaking barrel)", clam_bed, (1.8, 1.0)),
    ("anemone rock (the ghost net removed)", anemones, (1.8, 1.3)),
    ("filtered outflow pipe (no more sludge)", outflow, (2.0, 1.4)),
    ("clean beach with a palm and a turtle", beach, (4.0, 1.4)),
    ("wind farm (replaces a smoking factory)", windfarm, (3.6, 2.2)),
    ("mangrove shore", mangrove, (3.2, 1.8)),
]


def leaf_icon(index):
    """The shop icon: the healed look on a round sea-green badge (160 x 160 reference pixels)."""
    _, fn, (w, h) = LEAF_ITEMS[index]
    svg = k.Svg(160, 160)
    fig = k.Figure(svg, 8)
    fig.add(k.circle(80, 80, 70, 64), "#bdeef5", shading=False)
    fig.render()
    svg.poly(k.circle(80, 80, 70, 64), fill=svg.linear(0, 10, 0, 150, [(0, "#e6f7ff"), (1, "#3ec6d8")]))
    inner = fn(True)
    s = min(108 / (w * PX), 100 / (h * PX))
    ox, oy = 80 - w * PX * s / 2, 128 - h * PX * s
    svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (s, s, ox, oy))
    svg.defs.extend(inner.defs)
    svg.body.extend(inner.body)
    svg.body.append("</g>")
    return svg


# ----------------------------------------------------------------------------------------------------
# Background strips (tile horizontally)

STRIP_W = 16.0
# Every strip picture reaches this far past its period on both sides (world units), and the scene spaces
# the tiles one period apart, so neighbours overlap a little: no renderer rounds or filters a gap open
# between two tiles. The overlap shows the same (periodic) content as the neighbour beneath it.
STRIP_MARGIN = 0.05
STRETCH = 4.0


def widened(svg, period_px):
    """The tile with its neighbours' edges: a canvas STRIP_MARGIN wider on each side, the tile drawn one
    period to the left and to the right first and then itself over them, stretched by STRETCH drawing
    units at each end (0.02 world units: a pixel at 540 lines, invisible as a shift). Two copies that
    only met edge to edge would leave a faint antialiased seam where their shapes meet; this way every
    seam lies on an opaque neighbour."""
    m = STRIP_MARGIN * PX
    out = k.Svg(svg.w + 2 * m, svg.h)
    out.defs = list(svg.defs)
    for dx in (-period_px, period_px):
        out.body.append('<g transform="translate(%s 0)">' % k.num(dx + m))
        out.body.extend(svg.body)
        out.body.append("</g>")
    out.body.append('<g transform="matrix(%.6f 0 0 1 %s 0)">' % ((period_px + 2 * STRETCH) / period_px,
                                                                 k.num(m - STRETCH)))
    out.body.extend(svg.body)
    out.body.append("</g>")
    return out


def wrap_copies(poly, Wd):
    return [poly, k.translate(poly, -Wd, 0), k.translate(poly, Wd, 0)]


def sky():
    w, h = STRIP_W, 3.2
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    svg.poly(k.rect(0, 0, Wd, H), fill=svg.linear(0, 0, 0, H, [(0, "#8fd3ff"), (1, "#e6f7ff")]))
    svg.poly(k.circle(Wd * 0.8, H * 0.25, 70, 40), fill="#fff6c9", opacity=0.8)
    svg.poly(k.circle(Wd * 0.8, H * 0.25, 52, 40), fill="#fff1a8")
    return svg


def clouds():
    w, h = STRIP_W, 1.8
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    rnd = random.Random(5)
    fig = k.Figure(svg, W)
    for i in range(5):
        cx = Wd * (i + 0.3 + rnd.uniform(0, 0.4)) / 5
        cy = H * rnd.uniform(0.35, 0.65)
        s = rnd.uniform(0.7, 1.2)
        puffs = [k.circle(cx + dx * s, cy + dy * s, r * s, 28) for dx, dy, r in ((-80, 20, 50), (-20, -10, 70), (50, 10, 56), (100, 30, 38))]
        base = k.rrect(cx - 130 * s, cy + 10 * s, 260 * s, 60 * s, 30 * s)
        polys = []
        for p in puffs + [base]:
            polys += wrap_copies(p, Wd)
        fig.add(polys, "#ffffff", line="#b8dcf2", shade_col="#e4f2fb", inner=0)
    fig.render()
    return svg


def shore():
    w, h = STRIP_W, 1.2
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    fig = k.Figure(svg, W)
    # Far hills: a sum of sines with whole periods across the tile, so both ends meet.
    hills = [(0, H)]
    for i in range(161):
        x = Wd * i / 160
        t = 2 * math.pi * x / Wd
        y = H * 0.45 + 34 * math.sin(2 * t) + 22 * math.sin(5 * t + 1) + 10 * math.sin(11 * t + 2)
        hills.append((x, y))
    hills.append((Wd, H))
    fig.add(hills, "#9ccfb0", line="#7fb496", shade_col="#8cc3a3", inner=0)
    beach_pts = [(0, H)] + [(Wd * i / 80, H * 0.78 + 8 * math.sin(2 * math.pi * 3 * i / 80)) for i in range(81)] + [(Wd, H)]
    fig.add(beach_pts, "#f6e2b8", line="#d9bf8a", shading=False, inner=0)
    rnd = random.Random(9)
    palms = []
    for i in range(4):
        x = Wd * (i + 0.5) / 4 + rnd.uniform(-80, 80)
        base = H * 0.8
        top = (x + 20, base - 120)
        palm = [k.thick_line(k.spline([(x, base), (x + 4, base - 60), top], 5), 12, 8)]
        palm += [k.blob([top, k.polar(top, a - 10, 40), k.polar(top, a, 70), k.polar(top, a + 10, 40)], 2) for a in (-160, -120, -60, -20, 20, 160)]
        palms += palm
    fig.add(palms, "#6fae86", line="#4f8a66", shading=False, inner=0)
    fig.render()
    return svg


def water():
    """The water body from the surface band down below the floor, with soft light rays."""
    w, h = STRIP_W, 7.4
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    svg.poly(k.rect(0, 0, Wd, H), fill=svg.linear(0, 0, 0, H, [(0, "#3ec6d8"), (0.45, "#1f8fc4"), (1, "#14508f")]))
    ray = svg.linear(0, 0, 0, H * 0.8, [(0, "#ffffff", 0.22), (1, "#ffffff", 0)])
    for i in range(6):
        x = Wd * (i + 0.5) / 6
        poly = [(x - 40, 0), (x + 60, 0), (x + 260, H * 0.8), (x + 80, H * 0.8)]
        for p in wrap_copies(poly, Wd):
            svg.poly(p, fill=ray)
    rnd = random.Random(2)
    for i in range(40):
        x, y, r = rnd.uniform(0, Wd), rnd.uniform(H * 0.1, H * 0.9), rnd.uniform(3, 8)
        for p in wrap_copies(k.circle(x, y, r, 12), Wd):
            svg.poly(p, fill="#bff0ff", opacity=0.25)
    return svg


def waves():
    """A wave tile: two swells with foam crests, 4 units wide; the top half sits above the surface."""
    w, h = 4.0, 0.8
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    top = []
    n = 120
    for i in range(n + 1):
        x = Wd * i / n
        t = 2 * math.pi * 2 * x / Wd
        top.append((x, H * 0.42 - 22 * math.sin(t) - 6 * math.sin(2 * t + 0.6)))
    body = [(0, H)] + top + [(Wd, H)]
    svg.poly(body, fill=svg.linear(0, 0, 0, H, [(0, "#7fe0ea"), (0.5, "#3ec6d8"), (1, "#3ec6d8", 0)]))
    svg.line(top, "#2aa9c4", 16)
    svg.line(top, "#e6fbff", 10)
    svg.line(k.translate(top, 0, 16), "#ffffff", 4, opacity=0.5)
    for i in range(2):
        cx = Wd * (i + 0.25) / 2
        svg.poly(k.ellipse(cx + 20, H * 0.42 - 10, 26, 8, 16), fill="#ffffff", opacity=0.85)
    return svg


def floor():
    """The sea floor: sand with ripples and pebbles; the top edge dips and rises in whole periods."""
    w, h = STRIP_W, 1.4
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    top = [(Wd * i / 160, 34 + 12 * math.sin(2 * math.pi * 4 * i / 160) + 8 * math.sin(2 * math.pi * 9 * i / 160 + 1)) for i in range(161)]
    sand = [(0, H)] + top + [(Wd, H)]
    svg.poly(k.translate(sand, 0, -6), fill="#d9b77a")
    svg.poly(sand, fill=svg.linear(0, 20, 0, H, [(0, SAND), (1, "#d8b47a")]))
    svg.line(top, "#c9a56b", 6)
    rnd = random.Random(4)
    for i in range(14):
        x, y = rnd.uniform(0, Wd), rnd.uniform(H * 0.45, H * 0.9)
        rip = k.arc_points(x, y, 50, 200, 340, 10, ry=10)
        for p in wrap_copies(rip, Wd):
            svg.line(p, "#d4b070", 5)
    for i in range(18):
        x, y, r = rnd.uniform(0, Wd), rnd.uniform(H * 0.35, H * 0.95), rnd.uniform(6, 12)
        for p in wrap_copies(k.ellipse(x, y, r * 1.3, r, 14), Wd):
            svg.poly(p, fill="#a9a08e", stroke="#7d7f8c", width=3)
    return svg


def floor_far():
    """Distant dunes and weed in the blue, for a slow strip behind the floor."""
    w, h = STRIP_W, 1.6
    svg = canvas(w, h)
    Wd, H = w * PX, h * PX
    top = [(Wd * i / 160, H * 0.45 + 30 * math.sin(2 * math.pi * 3 * i / 160) + 14 * math.sin(2 * math.pi * 7 * i / 160 + 2)) for i in range(161)]
    rnd = random.Random(8)
    for i in range(16):
        x = rnd.uniform(0, Wd)
        for p in wrap_copies(blade((x, H * 0.6), rnd.uniform(80, 200), rnd.uniform(-30, 30), 16), Wd):
            svg.poly(p, fill="#2f7f8f", opacity=0.8)
    svg.poly([(0, H)] + top + [(Wd, H)], fill="#2a6f9e")
    return svg


def build(cat):
    for stage in range(3):
        cat.add("coral-%d" % stage, coral(stage), (2.2, 1.8), (0.5, 0))
    for i, (_, fn, size) in enumerate(LEAF_ITEMS):
        cat.add("leaf-%d-before" % i, fn(False), size, (0.5, 0))
        cat.add("leaf-%d-after" % i, fn(True), size, (0.5, 0))
        cat.add("leaf-%d-icon" % i, leaf_icon(i), (160, 160))
    cat.add("bg-sky", sky(), (STRIP_W, 3.2))
    wide = STRIP_W + 2 * STRIP_MARGIN
    cat.add("bg-clouds", widened(clouds(), STRIP_W * PX), (wide, 1.8))
    cat.add("bg-shore", widened(shore(), STRIP_W * PX), (wide, 1.2), (0.5, 0))
    cat.add("bg-water", water(), (STRIP_W, 7.4), (0.5, 1))
    cat.add("bg-waves", widened(waves(), 4.0 * PX), (4.0 + 2 * STRIP_MARGIN, 0.8))
    cat.add("bg-floor", widened(floor(), STRIP_W * PX), (wide, 1.4), (0.5, 1))
    cat.add("bg-floor-far", widened(floor_far(), STRIP_W * PX), (wide, 1.6), (0.5, 0))
