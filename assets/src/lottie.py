#!/usr/bin/env python3
"""Writes the two vector animations in assets/json.

The files use only what Qt Lottie renders: shape layers holding groups of
ellipses, rectangles, paths, fills, strokes and trim paths, animated through
plain rotation and trim keyframes. Run: python3 assets/src/lottie.py
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "json")
FPS = 60


def colour(hex_rgb):
    h = hex_rgb.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [1]


ACCENT = colour("#30BC96")
LIGHT = colour("#DBDBDB")
PANEL = colour("#292D37")
PRIMARY = colour("#1F363D")
SECONDARY = colour("#9EC1A3")
BACKGROUND = colour("#181A20")


def static(value):
    return {"a": 0, "k": value}


def animated(frames, ease=False):
    """frames: list of (frame, value). Linear unless ease, then ease in-out.

    Keyframes use the layout that every player reads, Qt Lottie 6.4
    included: each one but the last carries its end value in "e", and the
    last holds only its time. Qt 6.4 treats a last keyframe with an "s" as
    one more open segment and then leaves the whole property at zero."""
    keys = []
    values = [v if isinstance(v, list) else [v] for _, v in frames]
    for n, (t, _) in enumerate(frames):
        if n == len(frames) - 1:
            keys.append({"t": t})
            break
        key = {"t": t, "s": values[n], "e": values[n + 1]}
        if ease:
            key["o"] = {"x": [0.45], "y": [0]}
            key["i"] = {"x": [0.55], "y": [1]}
        else:
            key["o"] = {"x": [0], "y": [0]}
            key["i"] = {"x": [1], "y": [1]}
        keys.append(key)
    return {"a": 1, "k": keys}


def group_transform(pos=(0, 0), rot=0, scale=(100, 100)):
    return {"ty": "tr", "p": static(list(pos)), "a": static([0, 0]),
            "s": static(list(scale)), "r": static(rot), "o": static(100),
            "sk": static(0), "sa": static(0), "nm": "Transform"}


def group(name, items, pos=(0, 0), rot=0, scale=(100, 100)):
    return {"ty": "gr", "nm": name, "np": len(items), "it": items + [group_transform(pos, rot, scale)]}


def ellipse(size, pos=(0, 0)):
    return {"ty": "el", "d": 1, "p": static(list(pos)), "s": static([size, size]), "nm": "Ellipse"}


def rect(w, h, pos=(0, 0), r=0):
    return {"ty": "rc", "d": 1, "p": static(list(pos)), "s": static([w, h]), "r": static(r), "nm": "Rect"}


def line(p0, p1):
    return {"ty": "sh", "d": 1, "nm": "Path",
            "ks": static({"c": False, "v": [list(p0), list(p1)],
                          "i": [[0, 0], [0, 0]], "o": [[0, 0], [0, 0]]})}


def fill(c):
    return {"ty": "fl", "c": static(c), "o": static(100), "r": 1, "nm": "Fill"}


def stroke(c, width):
    return {"ty": "st", "c": static(c), "o": static(100), "w": static(width),
            "lc": 2, "lj": 2, "ml": 4, "nm": "Stroke"}


def trim(start, end):
    return {"ty": "tm", "s": start, "e": end, "o": static(0), "m": 1, "nm": "Trim"}


def layer(index, name, shapes, op, pos, rot=None):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1,
            "ks": {"o": static(100), "r": rot if rot is not None else static(0),
                   "p": static([pos[0], pos[1], 0]), "a": static([0, 0, 0]),
                   "s": static([100, 100, 100])},
            "ao": 0, "shapes": shapes, "ip": 0, "op": op, "st": 0, "bm": 0}


def document(name, op, layers):
    return {"v": "5.7.4", "fr": FPS, "ip": 0, "op": op, "w": 200, "h": 200,
            "nm": name, "ddd": 0, "assets": [], "layers": layers}


def ticks(count, radius, long_every, size_long, size_short, c_long, c_short):
    out = []
    for i in range(count):
        big = i % long_every == 0
        w, h = size_long if big else size_short
        out.append(group("Tick %d" % i, [rect(w, h, (0, -radius), w / 2), fill(c_long if big else c_short)],
                         rot=360 * i / count))
    return out


def timer():
    """Stopwatch: the hand sweeps once every two seconds while the progress
    ring fills during the first second and empties during the second, so the
    loop has no visible seam."""
    op = 2 * FPS
    centre = (100, 110)
    hand = layer(1, "Hand", [
        group("Pin", [ellipse(14), fill(LIGHT)]),
        group("Needle", [line((0, 10), (0, -46)), stroke(ACCENT, 5)]),
    ], op, centre, animated([(0, 0), (op, 360)]))
    progress = layer(2, "Progress", [
        group("Ring", [ellipse(148), trim(animated([(0, 0), (op // 2, 0), (op, 100)], ease=True),
                                          animated([(0, 0), (op // 2, 100), (op, 100)], ease=True)),
                       stroke(ACCENT, 9)],
              # An ellipse path runs anticlockwise from the top; mirrored,
              # the ring grows clockwise after the hand. (Qt ignores "d".)
              scale=(-100, 100)),
    ], op, centre)
    face = layer(3, "Face", ticks(12, 52, 3, (4, 12), (3, 7), LIGHT, SECONDARY) + [
        group("Dial", [ellipse(128), fill(BACKGROUND)]),
        group("Track", [ellipse(148), stroke(PRIMARY, 9)]),
        group("Case", [ellipse(168), fill(PANEL)]),
        group("Crown", [rect(26, 12, (0, -103), 5), fill(SECONDARY)]),
        group("Stem", [rect(10, 12, (0, -92), 2), fill(SECONDARY)]),
        group("Button", [rect(18, 10, (0, -88), 4), fill(SECONDARY)], rot=45),
    ], op, centre)
    return document("timer", op, [hand, progress, face])


def clock():
    """Clock whose hands race round: the minute hand turns four times while
    the hour hand turns once, then the loop starts again where it began."""
    op = 8 * FPS
    centre = (100, 100)
    pin = layer(1, "Pin", [
        group("Pin", [ellipse(12), fill(ACCENT)]),
        group("Pin ring", [ellipse(20), fill(BACKGROUND)]),
    ], op, centre)
    minute = layer(2, "Minute hand", [
        group("Minute", [line((0, 0), (0, -58)), stroke(LIGHT, 7)]),
    ], op, centre, animated([(0, 0), (op, 4 * 360)]))
    hour = layer(3, "Hour hand", [
        group("Hour", [line((0, 0), (0, -38)), stroke(SECONDARY, 9)]),
    ], op, centre, animated([(0, 300), (op, 300 + 360)]))
    face = layer(4, "Face", ticks(12, 66, 3, (6, 14), (4, 6), ACCENT, SECONDARY) + [
        group("Dial", [ellipse(164), fill(PANEL)]),
        group("Rim", [ellipse(176), stroke(ACCENT, 8)]),
    ], op, centre)
    return document("clock", op, [pin, minute, hour, face])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, doc in (("timer", timer()), ("clock", clock())):
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")
