"""UI pictures, sized in reference pixels (a 1920 x 1080 canvas): panels, buttons, icons on a 64-unit grid,
the air bar, the leaf ring, plates, shop cards, the loading screen and the drawn "Undertow" logo.

Pictures that the game tints (the air bar fill, the leaf ring fill, purchase buttons) are drawn light, so
that the tint colour shows as it is meant.
"""

import math
import random

import svgkit as k

NAVY = "#0d3b66"
ORANGE = "#ffb347"
TEAL = "#3ec6d8"
WARN = "#ef5b5b"  # a button whose answer cannot be taken back (the reset's yes)
ICON_LINE = "#0d3b66"
ICON_SHADE = "#d6e6f2"


# ----------------------------------------------------------------------------------------------------
# Icons: white glyphs with a navy outline on a 64 x 64 grid; a few carry their own colour.


def icon_svg():
    return k.Svg(64, 64)


def glyph(parts, extra=None, colour="#ffffff"):
    """parts: polygons of the glyph; extra(svg) paints details over it."""
    svg = icon_svg()
    fig = k.Figure(svg, 5.0)
    line = ICON_LINE if colour == "#ffffff" else k.outline(colour)
    shade_col = ICON_SHADE if colour == "#ffffff" else k.shade(colour)
    fig.add(parts, colour, line=line, shade_col=shade_col, inner=0, band=0.12)
    if extra:
        fig.raw(extra)
    fig.render()
    return svg


def triangle(cx, cy, r, rot=0):
    pts = [k.polar((cx, cy), rot + a, r) for a in (0, 120, 240)]
    return k.smooth(pts, 3, True, 0.18)


def icon_play():
    return glyph([triangle(34, 32, 22)])


def icon_pause():
    return glyph([k.rrect(16, 12, 12, 40, 4), k.rrect(36, 12, 12, 40, 4)])


def icon_resume():
    return glyph([k.rrect(12, 14, 10, 36, 4), triangle(38, 32, 18)])


def icon_home():
    house = k.smooth([(32, 8), (56, 30), (50, 30), (50, 54), (14, 54), (14, 30), (8, 30)], 1, True, 0.12)

    def door(s):
        s.poly(k.rrect(27, 38, 10, 16, 3), fill=ICON_LINE)

    return glyph([house], door)


def gear_poly(c, r_out, r_in, teeth=8):
    pts = []
    for i in range(teeth * 4):
        a = i * 360 / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append(k.polar(c, a, r))
    return k.smooth(pts, 1, True, 0.15)


def icon_settings():
    def hole(s):
        s.poly(k.circle(32, 32, 8, 20), fill=ICON_LINE)

    return glyph([gear_poly((32, 32), 26, 19)], hole)


def icon_shop():
    bag = k.smooth([(12, 22), (52, 22), (55, 56), (9, 56)], 1, True, 0.12)

    def handle(s):
        s.line(k.arc_points(32, 24, 11, 180, 360, 10), ICON_LINE, 4)

    return glyph([bag], handle)


def icon_back():
    arrow = k.smooth([(8, 32), (30, 10), (30, 23), (56, 23), (56, 41), (30, 41), (30, 54)], 1, True, 0.1)
    return glyph([arrow])


def icon_leaf():
    leaf = k.blob([(10, 54), (14, 26), (34, 10), (56, 8), (52, 32), (36, 50)], 3)

    def vein(s):
        s.line([(14, 52), (46, 18)], "#2f8a4f", 3.5)

    return glyph([leaf], vein, colour="#46c16f")


def icon_skin():
    suit = k.smooth([(18, 8), (26, 8), (32, 20), (38, 8), (46, 8), (48, 34), (54, 56), (10, 56), (16, 34)], 1, True, 0.15)

    def stripe(s):
        s.line([(14, 42), (50, 42)], "#ffd23f", 5)

    return glyph([suit], stripe, colour="#ff6b5e")


def note_parts():
    heads = [k.ellipse(18, 48, 9, 7, 20, rot=-20), k.ellipse(44, 42, 9, 7, 20, rot=-20)]
    stems = [k.rect(23, 14, 6, 34), k.rect(49, 8, 6, 34)]
    beam = [[(23, 14), (55, 8), (55, 17), (23, 23)]]
    return heads + stems + beam


def slash(s):
    s.line([(10, 10), (54, 54)], ICON_LINE, 12)
    s.line([(10, 10), (54, 54)], "#ff5a5a", 6)


def icon_music(on):
    return glyph(note_parts(), None if on else slash)


def speaker_parts():
    return [k.smooth([(8, 24), (20, 24), (34, 10), (34, 54), (20, 40), (8, 40)], 1, True, 0.12)]


def icon_sound(on):
    def waves(s):
        if on:
            for r in (10, 18):
                s.line(k.arc_points(36, 32, r, -50, 50, 8), ICON_LINE, 8)
                s.line(k.arc_points(36, 32, r, -50, 50, 8), "#ffffff", 3.5)
        else:
            for d in (1, -1):
                s.line([(42, 32 - 10 * d), (58, 32 + 10 * d)], ICON_LINE, 11)
            for d in (1, -1):
                s.line([(42, 32 - 10 * d), (58, 32 + 10 * d)], "#ff5a5a", 5)

    return glyph(speaker_parts(), waves)


def circular_arrow(c, r, width):
    """A ring with a gap at the upper right and an arrow head at its start."""
    arc = k.arc_points(c[0], c[1], r, -60, 220, 24)
    ribbon = k.thick_line(arc, width, width, cap=False)
    tip = arc[0]
    a = math.radians(-60)
    tangent = (-math.sin(a), math.cos(a))
    nx, ny = math.cos(a), math.sin(a)
    L = width * 1.3
    p1 = (tip[0] + nx * L, tip[1] + ny * L)
    p2 = (tip[0] - nx * L, tip[1] - ny * L)
    p3 = (tip[0] - tangent[0] * L * 1.3, tip[1] - tangent[1] * L * 1.3)
    return [ribbon, k.smooth([p1, p3, p2], 1, True, 0.12)]


def icon_reset():
    return glyph(circular_arrow((32, 33), 19, 9))


def icon_replay():
    return glyph(circular_arrow((32, 33), 21, 8) + [triangle(33, 33, 9)])


def icon_exit():
    door = k.rrect(10, 8, 28, 48, 4)
    arrow = k.smooth([(26, 27), (42, 27), (42, 18), (58, 32), (42, 46), (42, 37), (26, 37)], 1, True, 0.08)

    def knob(s):
        s.poly(k.rrect(15, 13, 18, 38, 3), fill="#8fd3ff")

    svg = icon_svg()
    fig = k.Figure(svg, 5.0)
    fig.add(door, "#ffffff", line=ICON_LINE, shade_col=ICON_SHADE, inner=0, band=0.12)
    fig.raw(knob)
    fig.front([(arrow, "#ffffff", {"line": ICON_LINE, "shade_col": ICON_SHADE})])
    fig.render()
    return svg


def icon_coin():
    svg = icon_svg()
    fig = k.Figure(svg, 5.0)
    fig.add(k.circle(32, 32, 24, 40), "#ffd23f", line="#c07a00", shade_col="#f0a500", band=0.14)

    def deco(s):
        s.poly(k.circle(32, 32, 16, 32), fill="none", stroke="#f0a500", width=3)
        s.poly(k.blob([(32, 42), (26, 32), (32, 20), (38, 32)], 3), fill="#f0a500")
        s.poly(k.ellipse(22, 20, 5, 3, 10, rot=-40), fill="#ffffff")

    fig.raw(deco)
    fig.render()
    return svg


def icon_lock():
    svg = icon_svg()
    fig = k.Figure(svg, 5.0)
    loop = k.thick_line([(19, 32)] + k.arc_points(32, 24, 13, 180, 360, 14) + [(45, 32)], 7)
    fig.add(loop, "#c9ced6", line="#5b6470", inner=0)
    fig.add(k.rrect(12, 28, 40, 30, 7), "#ffb347", band=0.14, inner=0)

    def hole(s):
        s.poly(k.circle(32, 40, 4.5, 12), fill="#8a4b00")
        s.poly(k.rect(30, 41, 4, 9), fill="#8a4b00")

    fig.raw(hole)
    fig.render()
    return svg


def icon_check():
    svg = icon_svg()
    pts = [(12, 34), (26, 48), (52, 16)]
    svg.line(pts, k.outline("#46c16f"), 17)
    svg.line(pts, "#3aa85f", 10)
    svg.line(k.translate(pts, 0, -1.5), "#46c16f", 7)
    return svg


def icon_star():
    return glyph([k.star(32, 34, 27, 12, 5, round_tips=0.25)], colour="#ffd23f")


def icon_close():
    svg = icon_svg()
    for a, b in (((14, 14), (50, 50)), ((50, 14), (14, 50))):
        svg.line([a, b], ICON_LINE, 17)
    for a, b in (((14, 14), (50, 50)), ((50, 14), (14, 50))):
        svg.line([a, b], "#ffffff", 9)
    return svg


def icon_air():
    svg = icon_svg()
    svg.poly(k.circle(32, 32, 24, 40), fill="#e6f7ff", stroke="#1f8fc4", width=5)
    svg.poly(k.circle(32, 32, 24, 40), fill="none", stroke="#8fd3ff", width=2)
    svg.poly(k.ellipse(24, 22, 7, 4, 12, rot=-40), fill="#ffffff")
    svg.poly(k.circle(42, 42, 3, 8), fill="#ffffff", opacity=0.8)
    return svg


ICONS = {
    "play": icon_play, "pause": icon_pause, "resume": icon_resume, "home": icon_home, "settings": icon_settings,
    "shop": icon_shop, "back": icon_back, "leaf": icon_leaf, "skin": icon_skin,
    "music-on": lambda: icon_music(True), "music-off": lambda: icon_music(False),
    "sound-on": lambda: icon_sound(True), "sound-off": lambda: icon_sound(False),
    "reset": icon_reset, "replay": icon_replay, "exit": icon_exit, "coin": icon_coin, "lock": icon_lock,
    "check": icon_check, "star": icon_star, "close": icon_close, "air": icon_air,
}


# ----------------------------------------------------------------------------------------------------
# Buttons and panels


def round_button(colour, size=180):
    svg = k.Svg(size, size)
    c = size / 2
    r = c - 10
    fig = k.Figure(svg, 12)
    fig.add(k.circle(c, c, r, 64), colour, band=0.16, inner=0)

    def shine(s):
        s.poly(k.ellipse(c - r * 0.35, c - r * 0.55, r * 0.32, r * 0.14, 24, rot=-30), fill="#ffffff", opacity=0.6)

    fig.raw(shine)
    fig.render()
    return svg


def icon_button(colour, icon, size=180):
    """A round button with its icon drawn on: a toggle flips the whole picture, face and icon together."""
    svg = round_button(colour, size)
    scale = size * 0.5 / 64
    o = size / 2 - 32 * scale
    svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (scale, scale, o, o))
    svg.body.extend(icon.body)
    svg.body.append("</g>")
    return svg


def wide_button(colour, w=440, h=150):
    svg = k.Svg(w, h)
    fig = k.Figure(svg, 12)
    fig.add(k.rrect(8, 8, w - 16, h - 16, (h - 16) / 2, 12), colour, band=0.2, inner=0)

    def shine(s):
        s.poly(k.rrect(40, 22, w * 0.45, 16, 8), fill="#ffffff", opacity=0.5)

    fig.raw(shine)
    fig.render()
    return svg


def tab_button(colour, w=300, h=110):
    svg = k.Svg(w, h)
    fig = k.Figure(svg, 10)
    shape = k.rrect(8, 8, w - 16, h - 8 + 30, 30, 10)
    shape = [(x, min(y, h - 2)) for x, y in shape]
    fig.add(shape, colour, band=0.18, inner=0)
    fig.render()
    return svg


def panel(w, h):
    svg = k.Svg(w, h)
    svg.poly(k.rrect(4, 4, w - 8, h - 8, 56, 12), fill="#0d3b66", opacity=0.35)
    svg.poly(k.rrect(14, 14, w - 28, h - 28, 48, 12), fill="#ffffff", opacity=0.9)
    svg.poly(k.rrect(14, 14, w - 28, h - 28, 48, 12), fill="none", stroke=TEAL, width=8)
    return svg


def backdrop():
    svg = k.Svg(64, 64)
    svg.poly(k.rect(0, 0, 64, 64), fill="#0d3b66", opacity=0.55)
    return svg


def ribbon(w=700, h=140):
    svg = k.Svg(w, h)
    fig = k.Figure(svg, 10)
    tails = [k.smooth([(10, 40), (90, 40), (90, h - 14), (10, h - 14), (40, (h + 26) / 2)], 1, True, 0.1),
             k.smooth([(w - 10, 40), (w - 90, 40), (w - 90, h - 14), (w - 10, h - 14), (w - 40, (h + 26) / 2)], 1, True, 0.1)]
    fig.add(tails, k.shade(ORANGE, 0.85), inner=0)
    fig.add(k.rrect(60, 12, w - 120, h - 44, 22), ORANGE, band=0.18, inner=0)
    fig.render()
    return svg


def plate(w, h, coin=False, star=False):
    svg = k.Svg(w, h)
    svg.poly(k.rrect(4, 4, w - 8, h - 8, (h - 8) / 2, 12), fill=NAVY, opacity=0.55)
    svg.poly(k.rrect(4, 4, w - 8, h - 8, (h - 8) / 2, 12), fill="none", stroke="#ffffff", width=5, opacity=0.8)
    svg.poly(k.rrect(h * 0.4, 12, w - h * 0.8, h * 0.16, h * 0.08), fill="#ffffff", opacity=0.18)
    if coin or star:
        inner = icon_coin() if coin else icon_star()
        s = (h - 24) / 64
        svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (s, s, 12, 12))
        svg.body.extend(inner.body)
        svg.body.append("</g>")
    return svg


CARD_W, CARD_H = 440, 210  # a shop item: its picture badge at the left, the price button at the right


def card(selected):
    w, h = CARD_W, CARD_H
    svg = k.Svg(w, h)
    if selected:
        svg.poly(k.rrect(2, 2, w - 4, h - 4, 40, 10), fill="#ffd23f", opacity=0.9)
    svg.poly(k.rrect(12, 12, w - 24, h - 24, 30, 10), fill=svg.linear(0, 12, 0, h - 12, [(0, "#ffffff"), (1, "#e6f7ff")]),
             stroke="#8fd3ff" if not selected else "#f0a500", width=6)
    return svg


def price_button():
    """The purchase button of a shop card: light orange with a coin at the left; the price is a label."""
    w, h = 240, 90
    svg = wide_button(ORANGE, w, h)
    inner = icon_coin()
    s = 54 / 64
    svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (s, s, 22, 18))
    svg.body.extend(inner.body)
    svg.body.append("</g>")
    return svg


def badge(colour, icon_fn, size=110):
    svg = k.Svg(size, size)
    fig = k.Figure(svg, 9)
    c = size / 2
    fig.add(k.circle(c, c, c - 8, 48), colour, band=0.16, inner=0)
    fig.render()
    inner = icon_fn()
    s = (size * 0.62) / 64
    o = c - 32 * s
    svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (s, s, o, o))
    svg.body.extend(inner.body)
    svg.body.append("</g>")
    return svg


def white_check():
    svg = icon_svg()
    pts = [(12, 34), (26, 48), (52, 16)]
    svg.line(pts, "#2f8a4f", 15)
    svg.line(pts, "#ffffff", 8)
    return svg


# ----------------------------------------------------------------------------------------------------
# Air bar: frame 560 x 80 with a bubble at the left; the fill (448 x 36) sits at (96, 22) inside it.

AIR_W, AIR_H = 560, 80
AIR_FILL = (96, 22, 448, 36)


def air_frame():
    svg = k.Svg(AIR_W, AIR_H)
    x, y, w, h = AIR_FILL
    svg.poly(k.rrect(x - 12, y - 12, w + 24, h + 24, (h + 24) / 2, 12), fill=NAVY, opacity=0.6)
    svg.poly(k.rrect(x - 12, y - 12, w + 24, h + 24, (h + 24) / 2, 12), fill="none", stroke="#ffffff", width=5)
    svg.poly(k.rrect(x, y, w, h, h / 2, 10), fill="#0a2d4f", opacity=0.7)
    svg.poly(k.circle(44, 40, 34, 40), fill="#e6f7ff", stroke="#1f8fc4", width=6)
    svg.poly(k.circle(44, 40, 26, 40), fill="none", stroke="#8fd3ff", width=3)
    svg.poly(k.ellipse(34, 28, 9, 5, 14, rot=-40), fill="#ffffff")
    svg.poly(k.circle(56, 52, 4, 10), fill="#ffffff", opacity=0.8)
    return svg


def air_fill():
    """White with a soft lower band, so the game's tint (white, red, green) shows clearly."""
    x, y, w, h = AIR_FILL
    svg = k.Svg(w, h)
    svg.poly(k.rrect(0, 0, w, h, h / 2, 10), fill="#ffffff")
    svg.poly(k.clip(k.rect(0, h * 0.62, w, h), k.hull(k.rrect(0, 0, w, h, h / 2, 10))), fill="#d9e6ee")
    svg.poly(k.rrect(h * 0.4, 6, w - h * 0.8, 7, 3.5), fill="#ffffff", opacity=0.9)
    return svg


def air_alarm():
    svg = k.Svg(80, 80)
    fig = k.Figure(svg, 8)
    fig.add(k.circle(40, 40, 32, 40), "#ff4d5e", band=0.16, inner=0)

    def mark(s):
        s.poly(k.rrect(34, 16, 12, 30, 6), fill="#ffffff")
        s.poly(k.circle(40, 57, 7, 14), fill="#ffffff")

    fig.raw(mark)
    fig.render()
    return svg


# ----------------------------------------------------------------------------------------------------
# Leaf ring: the track with a leaf in the middle, and a white annulus that the game fills radially and
# tints (the fill starts at the top and runs clockwise).

RING = 260
RING_R_OUT, RING_R_IN = 120, 86


def annulus(c, r_out, r_in, n=96):
    return [k.circle(c, c, r_out, n), k.circle(c, c, r_in, n)[::-1]]


def ring_back():
    svg = k.Svg(RING, RING)
    c = RING / 2
    svg.poly(k.circle(c, c, RING_R_OUT + 8, 96), fill=NAVY, opacity=0.55)
    svg.poly(annulus(c, RING_R_OUT, RING_R_IN), fill="#0a2d4f", opacity=0.6, evenodd=True)
    svg.poly(k.circle(c, c, RING_R_OUT + 8, 96), fill="none", stroke="#ffffff", width=5)
    svg.poly(k.circle(c, c, RING_R_IN - 6, 96), fill="none", stroke="#ffffff", width=4, opacity=0.6)
    leaf = icon_leaf()
    s = 1.7
    o = c - 32 * s
    svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (s, s, o, o))
    svg.body.extend(leaf.body)
    svg.body.append("</g>")
    return svg


def ring_fill():
    svg = k.Svg(RING, RING)
    c = RING / 2
    svg.poly(annulus(c, RING_R_OUT - 3, RING_R_IN + 3), fill="#ffffff", evenodd=True)
    svg.poly(annulus(c, RING_R_OUT - 3, RING_R_OUT - 12), fill="#e3efe0", evenodd=True)
    return svg


# ----------------------------------------------------------------------------------------------------
# Loading screen and logo


LETTERS = {
    "U": (80, [[(0, 0), (0, 95)] + k.arc_points(40, 95, 40, 180, 0, 16) + [(80, 0)]]),
    "N": (80, [[(0, 140), (0, 0), (80, 140), (80, 0)]]),
    "D": (86, [[(0, 140), (0, 0), (24, 0)] + k.arc_points(24, 70, 62, -90, 90, 20, ry=70)[1:] + [(0, 140)]]),
    "E": (72, [[(72, 0), (0, 0), (0, 140), (72, 140)], [(0, 70), (58, 70)]]),
    "R": (80, [[(0, 140), (0, 0), (36, 0)] + k.arc_points(36, 38, 40, -90, 90, 14, ry=38)[1:] + [(0, 76)], [(30, 76), (80, 140)]]),
    "T": (90, [[(0, 0), (90, 0)], [(45, 0), (45, 140)]]),
    "O": (96, [k.ellipse(48, 70, 48, 70, 40) + [k.ellipse(48, 70, 48, 70, 40)[0]]]),
    "W": (124, [[(0, 0), (28, 140), (62, 44), (96, 140), (124, 0)]]),
}


def logo():
    w, h = 1100, 360
    svg = k.Svg(w, h)
    word = "UNDERTOW"
    gap = 58
    total = sum(LETTERS[c][0] for c in word) + gap * (len(word) - 1)
    scale = 0.86
    x = (w - total * scale) / 2
    y0 = 70
    strokes = []
    for i, ch in enumerate(word):
        width, lines = LETTERS[ch]
        bob = 10 * math.sin(i * 0.9)
        for line in lines:
            strokes.append([(x + px * scale, y0 + bob + py * scale) for px, py in line])
        x += (width + gap) * scale
    stroke_w = 30
    for s in strokes:
        svg.line(s, NAVY, stroke_w + 22)
    for s in strokes:
        svg.line(k.translate(s, 0, 3), "#f0a500", stroke_w)
    for s in strokes:
        svg.line(k.translate(s, 0, -3), "#ffd23f", stroke_w - 10)
    for s in strokes:
        svg.line(k.translate(s, -3, -8), "#fff3c4", 6, opacity=0.8)
    # A wave under the word and a few bubbles.
    wave = [(120 + i * 860 / 60, 300 + 14 * math.sin(i / 60 * 2 * math.pi * 3)) for i in range(61)]
    svg.line(wave, NAVY, 28)
    svg.line(wave, TEAL, 14)
    for bx, by, r in ((1040, 90, 22), (1070, 40, 12), (50, 120, 16), (70, 70, 10)):
        svg.poly(k.circle(bx, by, r, 24), fill="#e6f7ff", stroke=NAVY, width=5)
        svg.poly(k.circle(bx - r * 0.35, by - r * 0.35, r * 0.3, 10), fill="#ffffff")
    return svg


def loading_bg():
    w, h = 1920, 1080
    svg = k.Svg(w, h)
    svg.poly(k.rect(0, 0, w, h), fill=svg.linear(0, 0, 0, h, [(0, "#3ec6d8"), (0.5, "#1f8fc4"), (1, "#14508f")]))
    ray = svg.linear(0, 0, 0, h * 0.85, [(0, "#ffffff", 0.25), (1, "#ffffff", 0)])
    for i in range(7):
        x = w * (i + 0.2) / 7
        svg.poly([(x - 30, 0), (x + 60, 0), (x + 300, h * 0.85), (x + 120, h * 0.85)], fill=ray)
    rnd = random.Random(12)
    for i in range(46):
        x, y, r = rnd.uniform(0, w), rnd.uniform(60, h - 120), rnd.uniform(5, 16)
        svg.poly(k.circle(x, y, r, 16), fill="#e6f7ff", stroke="#bff0ff", width=2, opacity=0.35)
    # Far fish silhouettes.
    for x, y, s in ((300, 300, 1.0), (380, 340, 0.7), (1500, 520, 1.2), (1580, 470, 0.8), (1640, 560, 0.6)):
        body = k.ellipse(x, y, 40 * s, 18 * s, 24)
        tail = [(x + 34 * s, y), (x + 62 * s, y - 18 * s), (x + 62 * s, y + 18 * s)]
        svg.poly([body, tail], fill="#1b6fa6", opacity=0.6)
    # Sea floor with coral silhouettes.
    floor_pts = [(0, h)] + [(w * i / 96, h - 130 + 18 * math.sin(i / 96 * 2 * math.pi * 4) + 8 * math.sin(i / 96 * 2 * math.pi * 11)) for i in range(97)] + [(w, h)]
    for cx, hh in ((200, 260), (520, 180), (1380, 240), (1760, 300)):
        for a in (-120, -90, -60):
            svg.line([(cx, h - 110), k.polar((cx, h - 110), a, hh * (0.8 if a != -90 else 1))], "#d9607a", 34)
        svg.line([(cx, h - 110), k.polar((cx, h - 110), -90, hh)], "#ff7f6e", 26)
    for x in (80, 330, 700, 1100, 1240, 1600, 1850):
        svg.poly(k.thick_line(k.spline([(x, h - 100), (x - 20, h - 180), (x + 16, h - 260)], 6), 22, 8), fill="#46c16f", stroke="#2f8a4f", width=5)
    svg.poly(floor_pts, fill="#f2d49b", stroke="#c9a56b", width=8)
    return svg


def load_frame():
    w, h = 820, 70
    svg = k.Svg(w, h)
    svg.poly(k.rrect(4, 4, w - 8, h - 8, (h - 8) / 2, 12), fill=NAVY, opacity=0.6)
    svg.poly(k.rrect(4, 4, w - 8, h - 8, (h - 8) / 2, 12), fill="none", stroke="#ffffff", width=6)
    return svg


def load_fill():
    w, h = 780, 38
    svg = k.Svg(w, h)
    svg.poly(k.rrect(0, 0, w, h, h / 2, 10), fill=ORANGE)
    svg.poly(k.clip(k.rect(0, h * 0.6, w, h), k.hull(k.rrect(0, 0, w, h, h / 2, 10))), fill="#f0a500")
    svg.poly(k.rrect(h * 0.4, 6, w - h * 0.8, 7, 3.5), fill="#ffffff", opacity=0.7)
    return svg


def countdown_bubble():
    svg = k.Svg(260, 260)
    svg.poly(k.circle(130, 130, 118, 72), fill="#e6f7ff", opacity=0.55)
    svg.poly(k.circle(130, 130, 118, 72), fill="none", stroke="#ffffff", width=8)
    svg.poly(k.ellipse(88, 76, 34, 16, 20, rot=-35), fill="#ffffff", opacity=0.85)
    return svg


TURN_W, TURN_H = 560, 400


def turn_phone():
    """A phone held upright, a curved arrow over the top, and the same phone on its side: turn it to play."""
    w, h = TURN_W, TURN_H
    svg = k.Svg(w, h)
    # Upright at the left, 120 x 210.
    x0, y0 = 40, 150
    fig = k.Figure(svg, 10)
    fig.add(k.rrect(x0, y0, 120, 210, 22), NAVY, inner=0, band=0.1)
    fig.render()
    svg.poly(k.rrect(x0 + 13, y0 + 22, 94, 156, 8), fill="#8fd3ff")
    svg.poly(k.rrect(x0 + 22, y0 + 32, 22, 56, 10), fill="#ffffff", opacity=0.5)
    svg.poly(k.circle(x0 + 60, y0 + 194, 7, 12), fill="#5b8db8")
    # Where it goes: the same phone on its side at the right, as a light outline.
    x1, y1 = 330, 250
    svg.poly(k.rrect(x1, y1, 210, 120, 22), fill="#ffffff", opacity=0.25)
    svg.poly(k.rrect(x1, y1, 210, 120, 22), fill="none", stroke="#ffffff", width=8, opacity=0.9)
    # The arrow: clockwise over the top, from above the upright phone down towards the one on its side.
    arc = k.arc_points(285, 235, 170, 215, 335, 24)
    svg.line(arc, "#ffffff", 30)
    svg.line(arc, ORANGE, 18)
    tip = k.polar(arc[-1], 65, 14)
    head = [k.polar(tip, 65, 30), k.polar(tip, 65 + 130, 34), k.polar(tip, 65 - 130, 34)]
    svg.poly(head, fill=ORANGE, stroke="#ffffff", width=6)
    return svg


def build(cat):
    for name, fn in ICONS.items():
        cat.add("icon-" + name, fn(), (64, 64))
    cat.add("button-round", round_button(ORANGE), (180, 180))
    cat.add("button-round-blue", round_button(TEAL), (180, 180))
    for name in ("music-on", "music-off", "sound-on", "sound-off"):
        cat.add("toggle-" + name, icon_button(ORANGE, ICONS[name]()), (180, 180))
    cat.add("button-wide", wide_button(ORANGE), (440, 150))
    cat.add("button-wide-blue", wide_button(TEAL), (440, 150))
    cat.add("button-wide-warn", wide_button(WARN), (440, 150))
    cat.add("button-tab", tab_button(TEAL), (300, 110))
    cat.add("button-tab-on", tab_button(ORANGE), (300, 110))
    cat.add("panel", panel(1100, 800), (1100, 800))
    cat.add("panel-small", panel(800, 560), (800, 560))
    cat.add("panel-wide", panel(1040, 600), (1040, 600))
    cat.add("panel-shop", panel(1400, 860), (1400, 860))
    cat.add("backdrop", backdrop(), (64, 64))
    cat.add("ribbon", ribbon(), (700, 140))
    cat.add("plate-score", plate(420, 120), (420, 120))
    cat.add("plate-coins", plate(320, 110, coin=True), (320, 110))
    cat.add("plate-high", plate(720, 120, star=True), (720, 120))
    cat.add("card", card(False), (CARD_W, CARD_H))
    cat.add("card-selected", card(True), (CARD_W, CARD_H))
    cat.add("button-price", price_button(), (240, 90))
    cat.add("button-select", wide_button(TEAL, 240, 90), (240, 90))
    cat.add("marker-done", badge("#46c16f", white_check), (110, 110))
    cat.add("marker-lock", badge("#8fa3b8", icon_lock), (110, 110))
    cat.add("air-frame", air_frame(), (AIR_W, AIR_H))
    cat.add("air-fill", air_fill(), (AIR_FILL[2], AIR_FILL[3]))
    cat.add("air-alarm", air_alarm(), (80, 80))
    cat.add("ring-back", ring_back(), (RING, RING))
    cat.add("ring-fill", ring_fill(), (RING, RING))
    cat.add("countdown-bubble", countdown_bubble(), (260, 260))
    cat.add("loading-bg", loading_bg(), (1920, 1080))
    cat.add("loading-frame", load_frame(), (820, 70))
    cat.add("loading-fill", load_fill(), (780, 38))
    cat.add("logo", logo(), (1100, 360))
    cat.add("turn-phone", turn_phone(), (TURN_W, TURN_H))
