#!/usr/bin/env python3
"""Writes the Christmas house and its replay: python3 content/levels/christmas.py

Not part of the build. The layout below gives both the scene (content/scenes/Vanoce_level.json)
and the replay that plays it to the end panel (tests/levels/Vanoce_level_all_quests.txt).

A snug living room on Christmas Eve: the tree in the corner with a ring of baubles round its
foot, presents that keep dropping under it, a fireplace with stockings, candles by the paper
decorations (nudge one over and they catch), a couch, a dining table laid for the feast and
snow falling past the windows. Four minutes to make as much money as a cat can.

Coordinates are metres: x to the right, z away from the cat's start, y up."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "scenes"))

from outdoor import obj, render, box_collider, solid, deco, prop, common, fall_out, flame, write  # noqa: E402
import play_sync  # noqa: E402

SCENE = "Vanoce_level"
START = (1.5, -3.2)
TREE = (-2.5, 1.0)
RING = 1.25                 # the cat's round under the boughs, and the baubles on it
BAUBLES = 12
GIFT_SPOTS = 4              # where presents drop, on the ring
# Candles beside paper decorations: (candle, decoration); the cat walks into the candle from
# the side away from the decoration and nudges it over.
CANDLES = [((2.6, -1.4), (2.6, -0.5)), ((4.0, -1.4), (4.0, -0.5))]
SECONDS = 240.0

RED, GOLD, SILVER, BLUE, GREEN = "#d8342c", "#f4c542", "#d9dde4", "#4b7fd8", "#2f7d46"


def ring_point(k, n, r=RING, phase=0.0):
    a = 2 * math.pi * k / n + phase
    return TREE[0] + r * math.sin(a), TREE[1] - r * math.cos(a)


def shell():
    """The room: a plan of the house generator, walls and windows all round, one doorway."""
    plan = ["###====####====###====###"] + ["#" + "." * 23 + "#"] * 3 + ["=" + "." * 23 + "="] * 4 + \
        ["#" + "." * 23 + "#"] * 3 + ["=" + "." * 23 + "="] * 3 + ["#" + "." * 23 + "#"] * 2 + \
        ["#########+++#############"]
    return {"expand": "house", "name": "House", "style": "farmhouse", "origin": [-6.25, 4.5],
            "height": 1.4, "doorHeight": 1.4, "sill": 0.45, "windowTop": 1.15, "guard": 3.4,
            "floors": {".": {"name": "LivingFloor", "material": "oak"}}, "plan": plan, "legend": {}}


def tree():
    x, z = TREE
    kids = [solid("Trunk", [0, 0.35, 0], (0.18, 0.7, 0.18), "#6b4426"),
            deco("Pot", [0, 0.12, 0], (0.5, 0.12, 0.5), RED, mesh="cylinder")]
    for k, (y, r, h) in enumerate([(0.55, 1.5, 0.7), (0.95, 1.2, 0.7), (1.35, 0.9, 0.65), (1.7, 0.55, 0.55)]):
        kids.append(deco(f"Boughs{k}", [0, y + h / 2, 0], (r * 2, h, r * 2), GREEN if k % 2 == 0 else "#357f4b",
                         mesh="cone"))
    kids.append(deco("Star", [0, 2.33, 0], (0.22, 0.22, 0.08), GOLD, mesh="icosphere"))
    # Lights and baubles up in the boughs, out of reach: for show.
    for k in range(18):
        a = k * 2.4
        y = 0.7 + (k % 6) * 0.22
        r = 0.78 - (k % 6) * 0.11
        kids.append(deco(f"Light{k}", [r * math.sin(a), y, r * math.cos(a)], (0.07, 0.07, 0.07),
                         [GOLD, RED, BLUE, "#ffffff"][k % 4], mesh="icosphere", shadows=False))
    return obj("ChristmasTree", [x, 0, z], children=kids)


def bauble(k):
    """A bauble fallen from the tree in a ring round its foot: the cat knocks it and it shatters."""
    x, z = ring_point(k, BAUBLES, phase=math.pi / BAUBLES)
    name = "Crystal_01" if k == 0 else f"Bauble{k + 1}"
    colour = [RED, GOLD, SILVER, BLUE][k % 4]
    shards = [deco(f"Shard{s}", [0.08 * math.cos(s * 1.3), 0.02, 0.08 * math.sin(s * 1.3)], (0.06, 0.015, 0.05),
                   colour, rotation=[0, s * 50, 0], shadows=False) for s in range(5)]
    return obj(name, [x, 0.11, z], tag="Vanoce", components=[
        {"type": "SphereCollider", "radius": 0.11},
        {"type": "AudioSource", "clip": "glass_break", "volume": 0.7},
        {"type": "Vanoce", "rozbity": {"ref": f"Baubles/{name}/Broken"}, "mr": {"ref": f"Baubles/{name}/Mesh"}}],
        children=[obj("Mesh", scale=[0.2, 0.2, 0.2], components=[render("icosphere", colour)]),
                  deco("Cap", [0, 0.11, 0], (0.05, 0.04, 0.05), GOLD, mesh="cylinder"),
                  obj("Broken", active=False, children=shards)])


def gift_template(i, big):
    """A wrapped present: tagged for the cat's rule that unwraps it."""
    size = [0.34, 0.28, 0.34] if big else [0.2, 0.16, 0.2]
    paper = [RED, BLUE, GREEN, GOLD, "#9b6bd1", SILVER][i % 6]
    ribbon = [GOLD, "#ffffff", RED][i % 3]
    name = f"Gift{i}"
    return obj(name, tag="Vanoce2", components=[
        box_collider(size, (0, size[1] / 2, 0)),
        {"type": "Rigidbody", "mass": 0.4},
        {"type": "AudioSource", "clip": "food_plop", "volume": 0.7},
        {"type": "Vanoce", "mr": {"ref": f"GiftTemplates/{name}/Box"}}], children=[
        obj("Box", [0, size[1] / 2, 0], scale=size, components=[render("box", paper)]),
        deco("RibbonX", [0, size[1] / 2, 0], (size[0] + 0.01, size[1] + 0.01, 0.04), ribbon, shadows=False),
        deco("RibbonZ", [0, size[1] / 2, 0], (0.04, size[1] + 0.01, size[2] + 0.01), ribbon, shadows=False),
        deco("Bow", [0, size[1] + 0.03, 0], (0.1, 0.06, 0.1), ribbon, mesh="icosphere", shadows=False)])


def candle(i, at, target):
    cx, cz = at
    tx, tz = target
    decoration = obj(f"Decoration{i + 1}", [tx, 0, tz], children=[
        deco("Star", [0, 0.25, 0], (0.5, 0.5, 0.06), "#f2e2b0", mesh="icosphere"),
        deco("Stand", [0, 0.02, 0], (0.3, 0.04, 0.3), "#8a5a34", mesh="cylinder"),
        obj("Paper", [0, 0.05, 0], components=[
            box_collider((0.9, 0.5, 0.9), (0, 0.25, 0), trigger=True),
            {"type": "horeni", "ohen": {"ref": f"Candles/Decoration{i + 1}/Fire"}},
            {"type": "BurnEffect", "burnMat": {"color": "#2e2a28"}}]),
        flame("Fire", [0, 0.35, 0])])
    # A stout pillar candle: it slides when nudged rather than tumbling.
    c = obj(f"Candle{i + 1}", [cx, 0.13, cz], tag="svicka", scale=[0.14, 0.13, 0.14], components=[
        render("cylinder", "#fff6d8"), {"type": "BoxCollider", "size": [1.0, 2.0, 1.0]},
        {"type": "Rigidbody", "mass": 0.4, "drag": 0.5, "freezeRotation": True}, {"type": "Kickable", "speed": 1.0}],
        children=[flame("Wick", [0, 1.3, 0], active=True) | {"scale": [5.0, 5.0, 5.0]}])
    return [decoration, c]


def furniture():
    f = []
    # The fireplace on the north wall, with its fire, stockings and garland.
    f.append(obj("Fireplace", [2.5, 0, 3.7], children=[
        solid("Hearth", [0, 0.5, 0], (1.8, 1.0, 0.5), "#b5523b"),
        deco("Mantel", [0, 1.03, -0.05], (2.0, 0.08, 0.62), "#f3ead8"),
        deco("Opening", [0, 0.35, -0.26], (0.9, 0.6, 0.02), "#2a1a14"),
        flame("Fire", [0, 0.15, -0.2], active=True)] +
        [deco(f"Stocking{k}", [-0.6 + k * 0.6, 0.82, -0.3], (0.16, 0.3, 0.05), [RED, "#ffffff", GREEN][k])
         for k in range(3)] +
        [deco(f"Garland{k}", [-0.9 + k * 0.2, 1.1, -0.32], (0.16, 0.1, 0.1), GREEN if k % 2 else "#357f4b",
              mesh="icosphere", shadows=False) for k in range(10)]))
    f.append(prop("couch", "couch_xmas", [2.5, 0, 1.2], 0))
    f.append(prop("coffee_table", "CoffeeTable", [2.5, 0, 2.6], 0))
    f.append(prop("armchair", "armchair_xmas", [4.6, 0, 2.8], 230))
    # The dining table laid for the feast.
    f.append(prop("table", "FeastTable", [-3.0, 0, -2.6], 90))
    for k, (dx, dz) in enumerate([(-0.5, 0), (0.5, 0), (0, -0.35), (0, 0.35)]):
        f.append(deco(f"Plate{k}", [-3.0 + dx * 0.8, 0.77, -2.6 + dz], (0.22, 0.02, 0.22), "#ffffff",
                      mesh="cylinder", shadows=False))
    f.append(deco("Roast", [-3.0, 0.83, -2.6], (0.3, 0.14, 0.22), "#c98b3c", mesh="icosphere"))
    f.append(prop("chair", "Chair1", [-3.8, 0, -2.6], 90))
    f.append(prop("chair", "Chair2", [-2.2, 0, -2.6], 270))
    f.append(prop("carpet_round", "Rug", [2.5, 0, 2.0], 0, collider="none", texture="carpet_2"))
    f.append(prop("plant", "Plant", [5.6, 0, -3.9], 0))
    f.append(prop("lamp", "Lamp", [5.6, 0, 3.9], 0, collider="none"))
    # Paper chains across the ceiling.
    for row, z in enumerate((-1.0, 2.5)):
        for k in range(24):
            f.append(deco(f"Chain{row}_{k}", [-5.75 + k * 0.5, 1.32 - 0.1 * math.sin(k / 23 * math.pi), z],
                          (0.12, 0.12, 0.04), [RED, GOLD, GREEN][k % 3], mesh="icosphere", shadows=False))
    return f


def effects():
    """Three groups the quality setting thins out, cheapest first: snow outside, sparks over
    the fire, the twinkle round the star."""
    snow = obj("Snow", [0, 4.5, 0], components=[{
        "type": "ParticleEmitter", "burst": 0, "rate": 60, "duration": -1, "direction": [0, -1, 0], "spread": 25,
        "radius": 9.0, "speedMin": 0.4, "speedMax": 0.8, "lifeMin": 5.0, "lifeMax": 7.0, "sizeStart": 0.05,
        "sizeEnd": 0.04, "colorStart": [1, 1, 1, 0.9], "colorEnd": [1, 1, 1, 0.6], "gravity": 0.05, "drag": 0.1,
        "mesh": "icosphere", "playOnStart": True, "seed": 5}])
    sparks = flame("Sparks", [2.5, 0.3, 3.5], active=True)
    twinkle = obj("Twinkle", [TREE[0], 2.33, TREE[1]], components=[{
        "type": "ParticleEmitter", "burst": 0, "rate": 14, "duration": -1, "direction": [0, 1, 0], "spread": 180,
        "radius": 0.1, "speedMin": 0.1, "speedMax": 0.3, "lifeMin": 0.6, "lifeMax": 1.0, "sizeStart": 0.05,
        "sizeEnd": 0.0, "colorStart": [1.0, 0.95, 0.6, 1.0], "colorEnd": [1.0, 0.85, 0.3, 0.0], "gravity": 0.0,
        "drag": 0.5, "mesh": "icosphere", "playOnStart": True, "seed": 9}])
    return obj("Effects", children=[snow, sparks, twinkle])


def cat_with_gifts():
    small = [f"GiftTemplates/Gift{i}" for i in range(10)]
    big = [f"GiftTemplates/Gift{i}" for i in range(10, 16)]
    return {"prefab": "level_cat", "position": [START[0], 0.02, START[1]], "rotation": [0, 0, 0], "overrides": [
        {"path": "Kocka", "components": {"kockaskript": {"parentObj": {"ref": "/Cat/Kocka"}}}},
        {"path": ".", "components": {"typhry": {
            "darek": [{"ref": "/" + p} for p in small + big],
            "GrandChild": {"ref": "/GiftSpots"},
            "FX": [{"ref": "/Effects/Snow"}, {"ref": "/Effects/Sparks"}, {"ref": "/Effects/Twinkle"}]}}}]}


def scene():
    objects = common([START[0], 2, START[1] - 3], (14, 40), "#26334f")
    objects.append(cat_with_gifts())
    objects.append(obj("Beyond", [0, -0.3, 0], scale=[80, 0.2, 80], components=[render("box", "#eef3f7")]))
    objects.append(shell())
    objects.append(tree())
    objects.append(obj("Baubles", children=[bauble(k) for k in range(BAUBLES)]))
    spots = [ring_point(k, GIFT_SPOTS) for k in range(GIFT_SPOTS)]
    objects.append(obj("GiftSpots", children=[obj(f"Spot{k}", [x, 0.6, z]) for k, (x, z) in enumerate(spots)]))
    # Entry 10 of the list is never dropped: a template stands there all the same.
    objects.append(obj("GiftTemplates", active=False, children=[gift_template(i, i >= 10) for i in range(16)]))
    cs = []
    for i, (at, target) in enumerate(CANDLES):
        cs += candle(i, at, target)
    objects.append(obj("Candles", children=cs))
    objects.append(obj("Furniture", children=furniture()))
    objects.append(effects())
    objects += fall_out([START, (0.0, 0.0)])
    return {"objects": objects}


# ---------------------------------------------------------------- the replay

def sync(r):
    play_sync.sync(SCENE, r)


def played(r):
    """Seconds of play in the replay so far."""
    t = 0.0
    for line in r.lines:
        verb, _, arg = line.partition(" ")
        if verb == "frames":
            t += int(arg) / 60
        elif verb == "wait":
            t += float(arg)
    return t


def route(r):
    r.say("Vanoce_level: the candles nudged into the decorations, then round and round the tree breaking"
          " baubles and unwrapping presents until the clock runs out.")
    for (cx, cz), (tx, tz) in CANDLES:
        r.go(cx, cz - 0.9)
        r.turn_to(0)
        r.push(60)
        r.stop()
        r.raw("wait 1.2")
        sync(r)
        r.turn_to(180)
        r.walk(0.5)
        sync(r)
    # Onto the ring at its south point, then laps (clockwise seen from above) until the end.
    n = 24
    x, z = ring_point(0, n)
    r.go(x, z)
    k = 0
    # Laps until the clock has run out (a few frames over, for the end panel).
    while played(r) < SECONDS + 0.5:
        k += 1
        r.go(*ring_point(k, n))
        if k % (3 * n) == 0:
            sync(r)
    r.raw("expect Cat/Kocka kockaskript konec true")
    return r


def main():
    play_sync.write_level(SCENE, scene(), write, route, START, "christmas.py")


if __name__ == "__main__":
    main()
