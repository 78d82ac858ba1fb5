"""The widgets every menu is made of: labels, buttons and panels, in the canvas's reference pixels."""

from scenekit import comp, image, obj, rect, text

REF = (1920, 1080)  # the canvas's reference resolution; the art's UI pictures are drawn for it
DARK = "#0d3b66"
WHITE = "#ffffff"
LABEL = 3.0  # labels are scaled up: the game sets font sizes near 20 (reference pixels at scale 1)
# A phone's body text is about 12 CSS pixels. The canvas scales with the view's height, so on the smallest
# phone held sideways (360 CSS pixels high) 1080 reference pixels are 360 CSS pixels: 12 CSS pixels are 36
# reference pixels, a font size of 12 at the labels' scale of 3. No text is smaller.
BODY = 12
# A thumb needs 7 mm. A phone's CSS pixel is at least 0.15 mm, so 7 mm are at most 47 CSS pixels: 140
# reference pixels on that smallest phone. Every control a thumb must hit is at least this.
THUMB = 150


def label(name, value, anchor, pos, size, behaviour=None, color=WHITE, align="Center", font_size=20, scale=LABEL,
          extra=None):
    comps = [rect(anchor=anchor, pos=pos, size=(size[0] / scale, size[1] / scale)),
             text(value, font_size, color, align)]
    if behaviour is not None:
        comps.append(behaviour)
    if extra:
        comps += extra
    return obj(name, *comps, scale=(scale, scale))


def button(name, icon, action=None, anchor=(0.5, 0.5), pos=(0, 0), size=(180, 180), face="button-round",
           back=False, binds=None, extra=None, children=None, oid=None):
    comps = [rect(anchor=anchor, pos=pos, size=size), image(face),
             comp("Button", backKey=back or None, onClick=binds)]
    if action is not None:
        comps.append(comp("ButtonScript", MethodName=action))
    if extra:
        comps += extra
    kids = []
    if icon is not None:
        kids.append(obj(name + "Icon", rect(size=(size[1] * 0.5, size[1] * 0.5)), image(icon, raycast=False)))
    kids += children or []
    return obj(name, *comps, children=kids, oid=oid)


def panel(name, tag, children, picture=None, size=(1100, 800), backdrop=True, oid=None, active=None):
    kids = []
    if backdrop:
        # A full-screen shade: dims the game and takes the presses so nothing under the panel reacts.
        kids.append(obj(name + "Shade", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)),
                        image(None, color="#0d3b668c")))
    if picture is not None:
        kids.append(obj(name + "Card", rect(size=size), image(picture)))
    kids += children
    return obj(name, rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), children=kids, tag=tag, oid=oid,
               active=active)
