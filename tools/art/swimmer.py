"""The swimmer: nine skins, each with idle, swim, dead and suffocate frames, plus a shop icon per skin.

The swimmer faces +x (it swims to the right while the sea scrolls left). All frames share one box of
240 x 160 drawing units (1.2 x 0.8 world units) with the pivot at the centre, so switching frames never
shifts the body. Poses are a few joint angles; the skin decides colours, hair and extras.
"""

import math

import svgkit as k

BOX_W, BOX_H = 240, 160
WORLD_W, WORLD_H = 1.2, 0.8
OUTLINE = 8.0

PUPIL = "#1d2b45"
MOUTH = "#8a2b3a"

# Each skin: skin tone, suit colours, hair, extras. Index order is the shop's price order.
SKINS = [
    dict(name="sunny", skin="#f5c9a0", suit="#ff6b5e", trim="#ffd23f", hair="#7a4a2a", style="short", feet="#ffb347"),
    dict(name="stripes", skin="#ffdcc0", suit="#3e8fe0", trim="#ffffff", hair="#f2c14e", style="pony", feet="#3ec6d8", pattern="stripes"),
    dict(name="lime", skin="#a8693f", suit="#46c16f", trim="#ffe66d", hair="#2e2220", style="curly", feet="#ffe66d"),
    dict(name="capped", skin="#f0be94", suit="#9b6bd6", trim="#ff9ecf", hair="#5a3a22", style="cap", cap="#ffd23f", feet="#ff9ecf"),
    dict(name="goggles", skin="#d79a6c", suit="#ff9f1c", trim="#0d3b66", hair="#1f1a17", style="short", goggles="#3ec6d8", feet="#0d3b66", pattern="dots"),
    dict(name="diver", skin="#f3cfb0", suit="#14a3a3", trim="#ffb347", hair="#c2562f", style="short", mask=True, feet="#ffb347", pattern="panel"),
    dict(name="mermaid", skin="#f7d2b5", suit="#ff7fb0", trim="#ffd23f", hair="#e2463f", style="long", tail="#2ec4a6"),
    dict(name="shark", skin="#e9b48a", suit="#7d93a8", trim="#ffffff", hair="#7d93a8", style="hood", fin=True, feet="#5f7489"),
    dict(name="golden", skin="#c98a5a", suit="#ffd23f", trim="#ffffff", hair="#3a2a1e", style="crown", feet="#f0a500", pattern="shine"),
]

# Poses: angles in degrees on screen (0 = +x, 90 = down). Legs point left (about 180).
POSES = {
    "idle-0": dict(arms=(115, 70), elbows=(20, 25), legs=(165, 195), knees=(-25, -20), bob=0, head=0),
    "idle-1": dict(arms=(100, 80), elbows=(30, 15), legs=(172, 188), knees=(-15, -30), bob=3, head=-4),
    "swim-0": dict(arms=(-12, 120), elbows=(0, 10), legs=(170, 192), knees=(-8, -4), bob=0, head=0),
    "swim-1": dict(arms=(60, 175), elbows=(20, 20), legs=(180, 180), knees=(-18, -4), bob=-2, head=2),
    "swim-2": dict(arms=(120, -12), elbows=(10, 0), legs=(192, 170), knees=(-4, -8), bob=0, head=0),
    "swim-3": dict(arms=(175, 60), elbows=(20, 20), legs=(180, 180), knees=(-4, -18), bob=-2, head=2),
    "dead-0": dict(arms=(60, 110), elbows=(-30, 40), legs=(150, 205), knees=(35, -30), bob=0, head=10, tilt=-14, eyes="x", mouth="o"),
    "suffocate-0": dict(arms=(-75, 100), elbows=(15, 30), legs=(158, 200), knees=(-40, 10), bob=0, head=-8, eyes="squeeze", mouth="puff", blue=0.35, bubbles=0),
    "suffocate-1": dict(arms=(-100, 125), elbows=(-20, 20), legs=(170, 188), knees=(10, -45), bob=3, head=-12, eyes="wide", mouth="o", blue=0.5, bubbles=1),
}

SHOULDER = (160, 80)
HIP = (80, 90)
HEAD = (182, 72)
HEAD_R = 25


def limb(p0, a0, l0, bend, l1, r0, r1):
    """Two joined capsules from p0 along angle a0, then bent by `bend` degrees; returns polys and the end."""
    p1 = k.polar(p0, a0, l0)
    p2 = k.polar(p1, a0 + bend, l1)
    return [k.capsule(p0, p1, r0, (r0 + r1) / 2), k.capsule(p1, p2, (r0 + r1) / 2, r1)], p2, a0 + bend


def flipper(p, a, colour_len=22, width=11):
    """A swim fin at the ankle, pointing along angle a."""
    tip = k.polar(p, a, colour_len)
    side = a + 90
    ctrl = [
        k.polar(p, side, width * 0.45),
        k.polar(tip, side, width),
        k.polar(tip, a, 3),
        k.polar(tip, side, -width),
        k.polar(p, side, -width * 0.45),
        k.polar(p, a + 180, 4),
    ]
    return k.blob(ctrl, 3)


def foot(p, a):
    return k.ellipse(*k.polar(p, a, 5), 9, 5, n=20, rot=a)


def hair_shape(style, cx, cy, r, tilt):
    """Hair (or cap) polygons over the back and top of the head; cx, cy is the head centre."""
    def rot(pts):
        return k.rotate(pts, tilt, (cx, cy))

    if style == "short":
        outer = k.arc_points(cx, cy, r + 4, 150, 345, 20)
        inner = k.arc_points(cx + 4, cy + 3, r - 6, 330, 160, 16)
        return [rot(k.blob(outer + inner, 2))]
    if style == "pony":
        outer = k.arc_points(cx, cy, r + 4, 145, 345, 20)
        inner = k.arc_points(cx + 4, cy + 3, r - 6, 330, 155, 16)
        tail = k.blob([(cx - r + 2, cy - 8), (cx - r - 26, cy - 22), (cx - r - 34, cy - 6), (cx - r - 18, cy + 2), (cx - r + 4, cy + 4)], 3)
        return [rot(k.blob(outer + inner, 2)), rot(tail)]
    if style == "curly":
        puffs = []
        for i, a in enumerate(range(150, 350, 25)):
            puffs.append(k.circle(*k.polar((cx, cy), a, r + 1), 10 + (i % 2) * 2, 20))
        puffs.append(k.circle(cx - 10, cy - 6, r * 0.6, 24))
        return [rot(p) for p in puffs]
    if style == "long":
        outer = k.arc_points(cx, cy, r + 5, 140, 345, 20)
        inner = k.arc_points(cx + 4, cy + 3, r - 6, 330, 150, 16)
        flow = k.blob([(cx - r + 4, cy - 4), (cx - r - 30, cy + 2), (cx - r - 46, cy + 16), (cx - r - 24, cy + 20), (cx - r - 4, cy + 14), (cx - 6, cy + 10)], 3)
        return [rot(k.blob(outer + inner, 2)), rot(flow)]
    return []


def cap_shape(cx, cy, r, tilt):
    outer = k.arc_points(cx, cy, r + 4, 130, 350, 24)
    brim = [(cx + r + 2, cy - 4), (cx + r - 4, cy + 2), (cx - r + 2, cy + 6)]
    return [k.rotate(k.blob(outer + brim, 2), tilt, (cx, cy))]


def hood_shape(cx, cy, r, tilt):
    outer = k.arc_points(cx, cy, r + 5, 95, 350, 28)
    face_cut = k.arc_points(cx + 6, cy + 2, r - 5, 345, 100, 14)
    return [k.rotate(k.blob(outer + face_cut, 2), tilt, (cx, cy))]


def crown_shape(cx, cy, r, tilt):
    base_y = cy - r + 2
    pts = [(cx - 16, base_y + 4), (cx - 18, base_y - 14), (cx - 9, base_y - 5), (cx - 1, base_y - 20), (cx + 7, base_y - 5), (cx + 16, base_y - 15), (cx + 15, base_y + 4)]
    return [k.rotate(k.smooth(pts, 1, True, 0.2), tilt - 12, (cx, cy))]


def suit_stripes(svg, torso, cx, cy, colour):
    for dx in (-30, -10, 10, 30):
        band = k.clip(k.rect(cx + dx - 5, cy - 40, 10, 80), k.hull(torso))
        if len(band) > 2:
            svg.poly(band, fill=colour, opacity=0.9)


def draw(skin, pose_name):
    pose = POSES[pose_name]
    svg = k.Svg(BOX_W, BOX_H)
    fig = k.Figure(svg, OUTLINE)
    bob = pose.get("bob", 0)
    tilt = pose.get("tilt", 0)
    centre = (BOX_W / 2, BOX_H / 2)

    skin_col = skin["skin"]
    if pose.get("blue"):
        face_col = k.mix(skin_col, "#a3c4f5", pose["blue"])
        skin_col = k.mix(skin_col, "#9fc3e8", pose["blue"] * 0.3)
    else:
        face_col = skin_col
    far_skin = k.shade(skin_col, 0.86)
    suit = skin["suit"]
    far_suit = k.shade(suit, 0.84)

    def T(pts):
        return k.rotate(k.translate(pts, 0, bob), tilt, centre)

    def TP(p):
        return T([p])[0]

    shoulder = SHOULDER
    hip = HIP
    arm_near, arm_far = pose["arms"]
    elbow_near, elbow_far = pose["elbows"]
    leg_near, leg_far = pose["legs"]
    knee_near, knee_far = pose["knees"]
    tail = skin.get("tail")

    # Far limbs, behind the torso.
    far_arm, far_hand, _ = limb((shoulder[0] - 4, shoulder[1] - 2), arm_far, 24, elbow_far, 22, 7, 6)
    fig.add([T(p) for p in far_arm] + [T(k.circle(*far_hand, 7, 18))], far_skin, inner=0)
    if not tail:
        far_leg, far_ankle, far_a = limb((hip[0] + 2, hip[1] - 3), leg_far, 30, knee_far, 28, 10, 7)
        fig.add([T(p) for p in far_leg], far_skin, inner=0)
        if skin.get("feet"):
            fig.add(T(flipper(far_ankle, far_a)), k.shade(skin["feet"], 0.86))
        else:
            fig.add(T(foot(far_ankle, far_a)), far_skin)

    # Torso (the suit) and the mermaid tail or the dorsal fin.
    torso = k.ellipse(120, 86, 52, 22, 48, rot=-4)
    if skin.get("fin"):
        fin = k.blob([(104, 70), (120, 40), (128, 42), (136, 68)], 3)
        fig.add(T(fin), suit)
    if tail:
        bend = (leg_near - 180) * 2.2
        spine = [(92, 90), k.polar((92, 90), 180 + bend * 0.3, 28), k.polar(k.polar((92, 90), 180 + bend * 0.3, 28), 180 + bend, 30)]
        line = k.spline(spine, 8)
        end = line[-1]
        a_end = math.degrees(math.atan2(line[-1][1] - line[-2][1], line[-1][0] - line[-2][0]))
        fluke = k.blob([k.polar(end, a_end + 90, 4), k.polar(k.polar(end, a_end, 16), a_end + 90, 22), k.polar(end, a_end, 10),
                        k.polar(k.polar(end, a_end, 16), a_end - 90, 22), k.polar(end, a_end - 90, 4)], 3)
        fig.add(T(fluke), k.shade(tail, 0.9))
        fig.add(T(k.thick_line(line, 34, 12)), tail)
    fig.add(T(torso), suit)
    pattern = skin.get("pattern")
    ttorso = T(torso)

    def suit_deco(s):
        tc = TP((120, 86))
        if pattern == "stripes":
            suit_stripes(s, ttorso, tc[0], tc[1], skin["trim"])
        elif pattern == "dots":
            for (dx, dy) in ((-28, -6), (-6, 4), (16, -8), (-18, 12), (30, 6)):
                s.poly(k.circle(tc[0] + dx, tc[1] + dy, 4.5, 16), fill=skin["trim"], opacity=0.85)
        elif pattern == "panel":
            band = k.clip(k.rect(tc[0] - 60, tc[1] - 4, 120, 8), k.hull(ttorso))
            if len(band) > 2:
                s.poly(band, fill=skin["trim"])
        elif pattern == "shine":
            s.line(k.arc_points(tc[0] - 4, tc[1] + 2, 38, 230, 300, 10, ry=14), "#ffffff", 4, opacity=0.8)
        # The suit's trim at the leg opening.
        s.line(T(k.arc_points(78, 88, 14, 290, 420, 8)), skin["trim"], 4)

    fig.raw(suit_deco)

    # Head, turned by `head` degrees about the neck.
    head_tilt = pose.get("head", 0) + tilt
    neck = (160, 84)
    hc = k.rotate([HEAD], pose.get("head", 0), neck)[0]
    hc = TP(hc)
    hx, hy = hc
    nose = k.rotate(k.blob([(hx + HEAD_R - 6, hy - 2), (hx + HEAD_R + 7, hy + 3), (hx + HEAD_R - 4, hy + 9)], 2), head_tilt, hc)
    # A forward-reaching near arm passes behind the head, so the face stays clear.
    arm_forward = -40 < arm_near < 25
    reach = 8 if arm_forward else 0
    near_arm, near_hand, _ = limb(shoulder, arm_near, 25 + reach / 2, elbow_near, 23 + reach, 7.5, 6.5)
    near_arm_polys = [T(p) for p in near_arm] + [T(k.circle(*near_hand, 7.5, 18))]
    if arm_forward:
        fig.front([(near_arm_polys, skin_col)])
    fig.add(k.circle(hx, hy, HEAD_R, 48), face_col)
    fig.add(nose, face_col, shading=False, inner=0)

    style = skin["style"]
    hair = skin["hair"]
    if style in ("short", "pony", "curly", "long"):
        fig.add(hair_shape(style, hx, hy, HEAD_R, head_tilt), hair)
    elif style == "cap":
        fig.add(cap_shape(hx, hy, HEAD_R, head_tilt), skin["cap"])
    elif style == "hood":
        fig.add(hood_shape(hx, hy, HEAD_R, head_tilt), skin["suit"])
    elif style == "crown":
        fig.add(hair_shape("short", hx, hy, HEAD_R, head_tilt), hair)
        fig.add(crown_shape(hx, hy, HEAD_R, head_tilt), "#ffd23f")

    eye = k.rotate([(hx + 9, hy - 3)], head_tilt, hc)[0]
    mouth_at = k.rotate([(hx + 14, hy + 12)], head_tilt, hc)[0]
    cheek = k.rotate([(hx + 3, hy + 9)], head_tilt, hc)[0]

    def face(s):
        eyes = pose.get("eyes", "open")
        line_col = k.outline(face_col)
        if skin.get("mask"):
            glass = k.rotate(k.rrect(hx - 2, hy - 14, 26, 20, 8), head_tilt, hc)
            s.poly(glass, fill="#bff0ff", stroke="#0d3b66", width=3.5)
        if eyes == "open" or eyes == "wide":
            ry = 7.5 if eyes == "open" else 9
            s.poly(k.ellipse(eye[0], eye[1], 6.5, ry, 24, rot=head_tilt), fill="#ffffff", stroke=line_col, width=2)
            pr = 3.8 if eyes == "open" else 2.6
            s.poly(k.circle(eye[0] + 2, eye[1] + 0.5, pr, 16), fill=PUPIL)
            s.poly(k.circle(eye[0] + 3.2, eye[1] - 1.5, 1.3, 10), fill="#ffffff")
        elif eyes == "x":
            for d in (1, -1):
                s.line([(eye[0] - 5, eye[1] - 5 * d), (eye[0] + 5, eye[1] + 5 * d)], PUPIL, 3)
        elif eyes == "squeeze":
            s.line([(eye[0] - 5, eye[1] - 4), (eye[0] + 4, eye[1]), (eye[0] - 5, eye[1] + 4)], PUPIL, 3)
        if skin.get("goggles"):
            band = k.rotate(k.rect(hx - HEAD_R - 2, hy - 8, HEAD_R + 8, 7), head_tilt, hc)
            s.poly(band, fill=k.shade(skin["goggles"], 0.7))
            s.poly(k.circle(eye[0] + 1, eye[1], 10, 24), fill=skin["goggles"], stroke=k.outline(skin["goggles"]), width=3.5, opacity=0.75)
            s.poly(k.ellipse(eye[0] - 2, eye[1] - 4, 3.5, 2, 12, rot=-30), fill="#ffffff", opacity=0.9)
        if skin.get("mask"):
            s.poly(k.ellipse(hx + 4, hy - 9, 4, 2.2, 12, rot=-20), fill="#ffffff", opacity=0.9)
            # Snorkel over the back of the head.
            tube = k.rotate([(hx - 6, hy - 8), (hx - 10, hy - HEAD_R - 14)], head_tilt, hc)
            s.line(tube, "#0d3b66", 8)
            s.line(tube, "#ffb347", 4.5)
        mouth = pose.get("mouth", "smile")
        mx, my = mouth_at
        if mouth == "smile":
            s.line(k.rotate(k.arc_points(mx - 3, my - 5, 6, 20, 120, 8), head_tilt, mouth_at), MOUTH, 2.6)
        elif mouth == "o":
            s.poly(k.ellipse(mx, my, 3.6, 4.6, 16), fill=MOUTH, stroke=k.outline(face_col), width=1.5)
        elif mouth == "puff":
            s.line([(mx - 3, my), (mx + 3, my)], MOUTH, 2.6)
        cheek_r = 7 if mouth == "puff" else 4.5
        s.poly(k.circle(cheek[0], cheek[1], cheek_r, 18), fill="#ff8f8f", opacity=0.45 if mouth != "puff" else 0.6)
        if "bubbles" in pose:
            phase = pose["bubbles"]
            for i, (dx, dy, r) in enumerate(((10, -10, 5), (18, -26, 4), (12, -42, 6))):
                by = my + dy - phase * 8
                bx = mx + dx + (4 if (i + phase) % 2 else -2)
                if by - r < 2:
                    continue
                s.poly(k.circle(bx, by, r, 16), fill="#e6f7ff", stroke="#3e8fc4", width=2, opacity=0.9)
                s.poly(k.circle(bx - r * 0.35, by - r * 0.35, r * 0.3, 8), fill="#ffffff")

    fig.raw(face)

    # Near leg, then the near arm on top with its own outline.
    if not tail:
        near_leg, near_ankle, near_a = limb(hip, leg_near, 30, knee_near, 28, 11, 7.5)
        fig.add([T(p) for p in near_leg], skin_col, inner=0)
        if skin.get("feet"):
            fig.add(T(flipper(near_ankle, near_a)), skin["feet"])
        else:
            fig.add(T(foot(near_ankle, near_a)), skin_col)

        def leg_trim(s):
            s.line(T(k.arc_points(hip[0], hip[1], 11, leg_near + 60, leg_near + 120, 6)), skin["trim"], 3.5)

        fig.raw(leg_trim)
    if not arm_forward:
        fig.front([(near_arm_polys, skin_col)])
    fig.render()
    return svg


def icon(skin):
    """A round badge with the idle swimmer, for the skin shop (160 x 160 reference pixels)."""
    svg = k.Svg(160, 160)
    fig = k.Figure(svg, 8)
    fig.add(k.circle(80, 80, 70, 64), "#bdeef5", shading=False)
    fig.render()
    svg.poly(k.circle(80, 80, 70, 64), fill=svg.linear(0, 10, 0, 150, [(0, "#e6f7ff"), (1, "#3ec6d8")]))
    svg.poly(k.ellipse(58, 42, 26, 10, 24, rot=-25), fill="#ffffff", opacity=0.45)
    inner = draw(skin, "idle-0")
    # Place the swimmer drawing into the badge: scale 0.58 about its own centre.
    s = 0.58
    ox, oy = 80 - BOX_W * s / 2, 82 - BOX_H * s / 2
    svg.body.append('<g transform="matrix(%.4g 0 0 %.4g %.4g %.4g)">' % (s, s, ox, oy))
    svg.defs.extend(inner.defs)
    svg.body.extend(inner.body)
    svg.body.append("</g>")
    return svg


def build(cat):
    names = []
    for index, skin in enumerate(SKINS):
        for pose in POSES:
            name = "skin-%d-%s" % (index, pose)
            cat.add(name, draw(skin, pose), (WORLD_W, WORLD_H))
            names.append(name)
        cat.add("skin-%d-icon" % index, icon(skin), (160, 160))
    return names
