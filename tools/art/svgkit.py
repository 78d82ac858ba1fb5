"""Small drawing kit for the game's SVG art.

Everything is built as plain polygons in absolute coordinates, so the output needs nothing from the
rasteriser beyond paths, plain fill/stroke attributes and user-space gradients. Shapes are combined into
a Figure, which draws the house style: a soft outline in a darker shade of each part's fill, painted
behind all parts so that overlapping parts share one silhouette, and a two-tone fill with the shaded
band on the side away from the light (light comes from above, a little from the left).
"""

import colorsys
import math

# ----------------------------------------------------------------------------------------------------
# Colours


def rgb(hexcolour):
    h = hexcolour.lstrip("#")
    return tuple(int(h[i : i + 2], 16) / 255.0 for i in (0, 2, 4))


def hexc(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v * 255)))) for v in c)


def mix(a, b, t):
    """Blends colour a towards b by t (0 gives a)."""
    ca, cb = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(ca, cb)))


def shade(c, value=0.82, sat=1.08):
    """The shaded tone of a fill: same hue, a little darker and richer."""
    h, s, v = colorsys.rgb_to_hsv(*rgb(c))
    return hexc(colorsys.hsv_to_rgb(h, min(1.0, s * sat + 0.02), v * value))


def outline(c):
    """The outline tone of a fill: a clearly darker shade of the same hue, never black."""
    h, s, v = colorsys.rgb_to_hsv(*rgb(c))
    s2 = min(1.0, s * 1.15 + 0.12)
    v2 = max(0.18, v * 0.52)
    return hexc(colorsys.hsv_to_rgb(h, s2, v2))


def light(c, t=0.35):
    return mix(c, "#ffffff", t)


def hsv(h, s, v):
    return hexc(colorsys.hsv_to_rgb(h % 1.0, s, v))


# ----------------------------------------------------------------------------------------------------
# Geometry: a polygon is a list of (x, y) tuples; y grows downwards as in SVG.


def ellipse(cx, cy, rx, ry, n=48, rot=0.0):
    pts = []
    cr, sr = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return pts


def circle(cx, cy, r, n=None):
    if n is None:
        n = max(16, min(72, int(r * 1.2) + 16))
    return ellipse(cx, cy, r, r, n)


def arc_points(cx, cy, r, a0, a1, n=None, ry=None):
    """Points on an arc from angle a0 to a1 in degrees (clockwise on screen for a1 > a0)."""
    ry = r if ry is None else ry
    if n is None:
        n = max(4, int(abs(a1 - a0) / 6) + 1)
    return [
        (cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)), cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
        for i in range(n + 1)
    ]


def rrect(x, y, w, h, r, n=8):
    r = min(r, w / 2, h / 2)
    pts = []
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for cx, cy, a in corners:
        for i in range(n + 1):
            t = math.radians(a + 90 * i / n)
            pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts


def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def capsule(p1, p2, r1, r2=None, n=14):
    """A rounded limb from p1 (radius r1) to p2 (radius r2)."""
    r2 = r1 if r2 is None else r2
    (x1, y1), (x2, y2) = p1, p2
    d = math.hypot(x2 - x1, y2 - y1)
    if d < 1e-6:
        return circle(x1, y1, max(r1, r2))
    a = math.atan2(y2 - y1, x2 - x1)
    k = max(-0.999, min(0.999, (r1 - r2) / d))
    b = math.acos(k)
    pts = []
    for i in range(n + 1):  # far end, around p2
        t = a - b + (2 * b) * i / n
        pts.append((x2 + r2 * math.cos(t), y2 + r2 * math.sin(t)))
    for i in range(n + 1):  # near end, around p1
        t = a + b + (2 * math.pi - 2 * b) * i / n
        pts.append((x1 + r1 * math.cos(t), y1 + r1 * math.sin(t)))
    return pts


def star(cx, cy, R, r, n=5, rot=-90.0, round_tips=0.0):
    pts = []
    for i in range(2 * n):
        rad = R if i % 2 == 0 else r
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    if round_tips > 0:
        pts = smooth(pts, iterations=2, closed=True, keep=round_tips)
    return pts


def smooth(ctrl, iterations=3, closed=True, keep=0.25):
    """Chaikin corner cutting: turns a control polygon into a rounded outline."""
    pts = list(ctrl)
    for _ in range(iterations):
        out = []
        m = len(pts)
        rng = range(m) if closed else range(m - 1)
        if not closed:
            out.append(pts[0])
        for i in rng:
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % m]
            out.append((x0 + (x1 - x0) * keep, y0 + (y1 - y0) * keep))
            out.append((x0 + (x1 - x0) * (1 - keep), y0 + (y1 - y0) * (1 - keep)))
        if not closed:
            out.append(pts[-1])
        pts = out
    return pts


def blob(ctrl, iterations=4):
    return smooth(ctrl, iterations=iterations, closed=True)


def spline(ctrl, samples=10, closed=False):
    """Catmull-Rom curve through the given points."""
    pts = list(ctrl)
    m = len(pts)
    out = []
    seg = m if closed else m - 1
    for i in range(seg):
        p0 = pts[(i - 1) % m] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % m]
        p3 = pts[(i + 2) % m] if closed or i + 2 < m else pts[-1]
        for s in range(samples):
            t = s / samples
            t2, t3 = t * t, t * t * t
            out.append(
                tuple(
                    0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3)
                    for a, b, c, d in zip(p0, p1, p2, p3)
                )
            )
    if not closed:
        out.append(pts[-1])
    return out


def thick_line(pts, width0, width1=None, cap=True):
    """A ribbon of varying width along an open polyline, with round ends."""
    width1 = width0 if width1 is None else width1
    n = len(pts)
    left, right = [], []
    for i in range(n):
        x0, y0 = pts[max(0, i - 1)]
        x1, y1 = pts[min(n - 1, i + 1)]
        dx, dy = x1 - x0, y1 - y0
        L = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / L, dx / L
        w = (width0 + (width1 - width0) * i / max(1, n - 1)) / 2
        left.append((pts[i][0] + nx * w, pts[i][1] + ny * w))
        right.append((pts[i][0] - nx * w, pts[i][1] - ny * w))
    out = left[:]
    if cap:
        (ex, ey), w = pts[-1], width1 / 2
        a = math.atan2(left[-1][1] - ey, left[-1][0] - ex)
        out += [(ex + w * math.cos(a - math.pi * k / 8), ey + w * math.sin(a - math.pi * k / 8)) for k in range(1, 8)]
    out += right[::-1]
    if cap:
        (sx, sy), w = pts[0], width0 / 2
        a = math.atan2(right[0][1] - sy, right[0][0] - sx)
        out += [(sx + w * math.cos(a - math.pi * k / 8), sy + w * math.sin(a - math.pi * k / 8)) for k in range(1, 8)]
    return out


def transform(pts, m):
    a, b, c, d, e, f = m
    return [(a * x + c * y + e, b * x + d * y + f) for x, y in pts]


def translate(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def rotate(pts, deg, about=(0, 0)):
    ca, sa = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    ox, oy = about
    return [(ox + (x - ox) * ca - (y - oy) * sa, oy + (x - ox) * sa + (y - oy) * ca) for x, y in pts]


def scale(pts, sx, sy=None, about=(0, 0)):
    sy = sx if sy is None else sy
    ox, oy = about
    return [(ox + (x - ox) * sx, oy + (y - oy) * sy) for x, y in pts]


def mirror_x(pts, axis):
    return [(2 * axis - x, y) for x, y in pts][::-1]


def polar(p, deg, length):
    return (p[0] + length * math.cos(math.radians(deg)), p[1] + length * math.sin(math.radians(deg)))


def bbox(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def area(pts):
    s = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        s += x0 * y1 - x1 * y0
    return s / 2


def hull(pts):
    p = sorted(set(pts))
    if len(p) < 3:
        return p

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for q in p:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], q) <= 0:
            lower.pop()
        lower.append(q)
    for q in reversed(p):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], q) <= 0:
            upper.pop()
        upper.append(q)
    return lower[:-1] + upper[:-1]


def clip(subject, clip_poly):
    """Sutherland-Hodgman: the part of subject inside the convex clip polygon."""
    cp = list(clip_poly)
    if area(cp) < 0:
        cp = cp[::-1]
    out = list(subject)
    for i in range(len(cp)):
        if not out:
            break
        a, b = cp[i], cp[(i + 1) % len(cp)]

        def inside(p):
            return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

        def cut(p, q):
            x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
            x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
            den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
            if abs(den) < 1e-12:
                return q
            t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
            return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

        inp = out
        out = []
        for j in range(len(inp)):
            p, q = inp[j - 1], inp[j]
            if inside(q):
                if not inside(p):
                    out.append(cut(p, q))
                out.append(q)
            elif inside(p):
                out.append(cut(p, q))
    return out


def halfplane(x0, y0, x1, y1, far=4000):
    """A big convex polygon: everything to the right of the directed line (x0,y0)->(x1,y1) on screen."""
    dx, dy = x1 - x0, y1 - y0
    L = math.hypot(dx, dy) or 1
    ux, uy = dx / L, dy / L
    nx, ny = -uy, ux
    a = (x0 - ux * far, y0 - uy * far)
    b = (x0 + ux * far, y0 + uy * far)
    return [a, b, (b[0] + nx * far, b[1] + ny * far), (a[0] + nx * far, a[1] + ny * far)]


# ----------------------------------------------------------------------------------------------------
# SVG output


def num(v):
    s = "%.1f" % v
    if s.endswith(".0"):
        s = s[:-2]
    if s == "-0":
        s = "0"
    return s


def path_d(polys):
    """Path data for one or more closed polygons."""
    if polys and isinstance(polys[0], tuple):
        polys = [polys]
    parts = []
    for poly in polys:
        if len(poly) < 2:
            continue
        pts = " ".join("%s %s" % (num(x), num(y)) for x, y in poly)
        parts.append("M" + pts + "Z")
    return "".join(parts)


def line_d(pts):
    return "M" + " ".join("%s %s" % (num(x), num(y)) for x, y in pts)


class Svg:
    def __init__(self, w, h, px_w=None, px_h=None):
        self.w, self.h = w, h
        self.px_w = px_w if px_w is not None else w
        self.px_h = px_h if px_h is not None else h
        self.defs = []
        self.body = []
        self._ids = 0

    def _id(self, prefix):
        self._ids += 1
        return "%s%d" % (prefix, self._ids)

    def linear(self, x1, y1, x2, y2, stops):
        """stops: list of (offset, colour) or (offset, colour, opacity)."""
        gid = self._id("g")
        s = "".join(self._stop(st) for st in stops)
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (gid, num(x1), num(y1), num(x2), num(y2), s)
        )
        return "url(#%s)" % gid

    def radial(self, cx, cy, r, stops, fx=None, fy=None):
        gid = self._id("r")
        s = "".join(self._stop(st) for st in stops)
        self.defs.append(
            '<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s" fx="%s" fy="%s">%s</radialGradient>'
            % (gid, num(cx), num(cy), num(r), num(cx if fx is None else fx), num(cy if fy is None else fy), s)
        )
        return "url(#%s)" % gid

    @staticmethod
    def _stop(st):
        off, col = st[0], st[1]
        op = st[2] if len(st) > 2 else 1
        extra = ' stop-opacity="%s"' % ("%.3g" % op) if op != 1 else ""
        return '<stop offset="%s" stop-color="%s"%s/>' % ("%.4g" % off, col, extra)

    def poly(self, polys, fill="none", stroke=None, width=None, opacity=None, evenodd=False, join="round"):
        attrs = ['d="%s"' % path_d(polys), 'fill="%s"' % fill]
        if evenodd:
            attrs.append('fill-rule="evenodd"')
        if stroke:
            attrs.append('stroke="%s" stroke-width="%s" stroke-linejoin="%s"' % (stroke, num(width), join))
        if opacity is not None and opacity < 1:
            attrs.append('opacity="%.3g"' % opacity)
        self.body.append("<path %s/>" % " ".join(attrs))

    def line(self, pts, stroke, width, opacity=None, cap="round"):
        attrs = [
            'd="%s"' % line_d(pts),
            'fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"' % (stroke, num(width), cap),
        ]
        if opacity is not None and opacity < 1:
            attrs.append('opacity="%.3g"' % opacity)
        self.body.append("<path %s/>" % " ".join(attrs))

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %s %s" width="%s" height="%s">' % (
            num(self.w),
            num(self.h),
            num(self.px_w),
            num(self.px_h),
        )
        out = [head]
        if self.defs:
            out.append("<defs>")
            out.extend(self.defs)
            out.append("</defs>")
        out.extend(self.body)
        out.append("</svg>")
        return "\n".join(out) + "\n"


# ----------------------------------------------------------------------------------------------------
# Figures in the house style


class Part:
    def __init__(self, polys, fill, line, shade_col, shading, inner, offset, evenodd):
        self.polys = polys
        self.fill = fill
        self.line = line
        self.shade = shade_col
        self.shading = shading
        self.inner = inner
        self.offset = offset
        self.evenodd = evenodd


class Figure:
    """Collects parts and paints them: all outlines first (one shared silhouette), then the fills in order.

    W is the outline stroke width; half of it shows outside the shapes. `light` is the direction the
    highlight is pushed towards (upwards by default), so the shaded band sits on the opposite rim.
    """

    def __init__(self, svg, W, light=(-0.25, -1.0), band=0.22):
        self.svg = svg
        self.W = W
        self.light = light
        self.band = band
        self.items = []  # ("part", Part) | ("raw", callable) | ("group", [Part])

    def add(self, polys, fill, line=None, shade_col=None, shading=True, inner=None, band=None, evenodd=False, silhouette=True):
        if polys and isinstance(polys[0], tuple):
            polys = [polys]
        line = line or outline(fill)
        shade_col = shade_col or shade(fill)
        part = Part(polys, fill, line, shade_col, shading, self.W * 0.28 if inner is None else inner, band, evenodd)
        part.silhouette = silhouette
        self.items.append(("part", part))
        return part

    def front(self, entries):
        """Parts drawn with their own full outline on top of what came before (an arm across a body)."""
        parts = []
        for entry in entries:
            polys, fill = entry[0], entry[1]
            kw = entry[2] if len(entry) > 2 else {}
            if polys and isinstance(polys[0], tuple):
                polys = [polys]
            line = kw.get("line") or outline(fill)
            part = Part(polys, fill, line, kw.get("shade_col") or shade(fill), kw.get("shading", True), 0, kw.get("band"), False)
            part.silhouette = False
            parts.append(part)
        self.items.append(("group", parts))
        return parts

    def raw(self, fn):
        """Decoration painted at this point of the fill order, without outline."""
        self.items.append(("raw", fn))

    def _shade_poly(self, poly, band):
        x0, y0, x1, y1 = bbox(poly)
        size = min(x1 - x0, y1 - y0)
        amount = size * (self.band if band is None else band)
        lx, ly = self.light
        L = math.hypot(lx, ly)
        dx, dy = lx / L * amount, ly / L * amount
        moved = translate(hull(poly), dx, dy)
        return clip(poly, moved)

    def _paint_fill(self, part):
        svg = self.svg
        if part.shading and not part.evenodd:
            svg.poly(part.polys, fill=part.shade)
            for poly in part.polys:
                hl = self._shade_poly(poly, part.offset)
                if len(hl) > 2:
                    svg.poly(hl, fill=part.fill)
        else:
            svg.poly(part.polys, fill=part.fill, evenodd=part.evenodd)
        if part.inner:
            svg.poly(part.polys, fill="none", stroke=part.line, width=part.inner, evenodd=part.evenodd)

    def render(self):
        svg = self.svg
        for kind, item in self.items:
            if kind == "part" and item.silhouette:
                svg.poly(item.polys, fill=item.line, stroke=item.line, width=self.W, evenodd=item.evenodd)
        for kind, item in self.items:
            if kind == "part":
                self._paint_fill(item)
            elif kind == "group":
                for p in item:
                    svg.poly(p.polys, fill=p.line, stroke=p.line, width=self.W)
                for p in item:
                    self._paint_fill(p)
            else:
                item(svg)
        self.items = []


# ----------------------------------------------------------------------------------------------------
# Catalogue


class Catalogue:
    def __init__(self, outdir):
        self.outdir = outdir
        self.entries = {}

    def add(self, name, svg, size, pivot=(0.5, 0.5)):
        import os

        assert name not in self.entries, name
        with open(os.path.join(self.outdir, name + ".svg"), "w") as f:
            f.write(svg.text())
        self.entries[name] = {"size": [round(size[0], 4), round(size[1], 4)], "pivot": [round(pivot[0], 4), round(pivot[1], 4)]}

    def write(self):
        import os

        lines = ["{"]
        names = list(self.entries)
        for i, n in enumerate(names):
            e = self.entries[n]
            lines.append(
                '  "%s": {"size": [%s, %s], "pivot": [%s, %s]}%s'
                % (n, _j(e["size"][0]), _j(e["size"][1]), _j(e["pivot"][0]), _j(e["pivot"][1]), "," if i + 1 < len(names) else "")
            )
        lines.append("}")
        with open(os.path.join(self.outdir, "catalog.json"), "w") as f:
            f.write("\n".join(lines) + "\n")


def _j(v):
    if float(v).is_integer():
        return "%d" % v
    return ("%.4f" % v).rstrip("0")
