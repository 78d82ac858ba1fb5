"""Small helpers for writing the game's scene files from Python.

A scene object is a plain dict in the scene-file format; these helpers only save typing and keep the
numbers in one place. Every object may carry "notes" (the loader skips them), which is where the scene
explains its choices.
"""

import json


def obj(name, *components, children=None, tag=None, pos=None, rot=None, scale=None, active=None, oid=None,
        panel=None, dev_only=None, notes=None):
    o = {"name": name}
    if oid is not None:
        o["id"] = oid
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if panel is not None:
        o["panel"] = panel
    if dev_only is not None:
        o["devOnly"] = dev_only
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in (list(pos) + [0.0] * (3 - len(pos)))]
    if rot is not None:
        o["rotation"] = rot
    if scale is not None:
        s = list(scale) if isinstance(scale, (list, tuple)) else [scale, scale]
        o["scale"] = [round(float(v), 4) for v in (s + [1.0] * (3 - len(s)))]
    comps = [c for c in components if c is not None]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = [c for c in children if c is not None]
    if notes:
        o["notes"] = notes
    return o


def comp(type_name, **fields):
    c = {"type": type_name}
    for k, v in fields.items():
        if v is not None:
            c[k] = v
    return c


def sprite(name, layer=0, order=0, color=None, flip=None, size=None):
    return comp("SpriteRenderer", sprite=name, sortingLayer=layer, sortingOrder=order, color=color, flipX=flip,
                size=size)


def box(w, h, trigger=False, offset=None):
    return comp("BoxCollider", size=[w, h], isTrigger=trigger if trigger else None, offset=offset)


def body(kind="dynamic", gravity=None, mass=None, freeze=None):
    return comp("RigidBody", bodyType=kind, gravityScale=gravity, mass=mass, freezeRotation=freeze)


def rect(anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return comp("UiRect", anchorMin=list(anchor), anchorMax=list(anchor_max if anchor_max else anchor),
                pivot=list(pivot), position=list(pos), size=list(size))


def image(sprite_name=None, color=None, fill=None, amount=None, aspect=None, raycast=None):
    return comp("Image", sprite=sprite_name, color=color, fillMethod=fill, fillAmount=amount, preserveAspect=aspect,
                raycastTarget=raycast)


def text(value="", size=20, color="#ffffff", align=None, font=None):
    return comp("Text", text=value, fontSize=size, color=color, align=align, font=font, raycastTarget=False)


def write(path, scene):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")
