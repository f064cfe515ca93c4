#!/usr/bin/env python3
"""Writes the market level and its replay: python3 content/levels/market.py

Not part of the build. The layout below gives both the scene (content/scenes/market.json) and the
replay that plays it to the end panel (tests/levels/market_all_quests.txt). Where a bump leaves the
cat elsewhere than planned, the route carries on from where the cat really stood (play_sync.py).

A village market square on a sunny morning: five stalls with their tills along the north side,
fruit crates and sandwich-board signs down the middle, striped bunting poles, bins by the stalls,
mice in the corners and roast chicken hidden where only a nosy cat looks.

Coordinates are metres: x to the right, z away from the cat's start, y up."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "scenes"))

from outdoor import obj, render, box_collider, solid, deco, prop, lawn, fence_ring, common, cat, fall_out, write  # noqa: E402
import play_sync  # noqa: E402

SCENE = "market"
BOUNDS = (-11.0, 11.0, -11.0, 10.0)
START = (0.0, -9.0)

# Stalls along the north side, their fronts (the customer side) facing the cat's start.
STALL_Z = 6.5
STALLS = [  # x, awning colour, goods
    (-8.0, "#e84b4b", "apples"),
    (-4.0, "#f6c33b", "cheese"),
    (0.0, "#4b8de8", "fish"),
    (4.0, "#5cc46a", "greens"),
    (8.0, "#9b6bd1", "bread"),
]
TILL_DX = 0.55          # the till stands right of the stall's middle, on the counter

# Sandwich-board signs on low crates down the middle; knocked off, they land on the paving.
SIGNS = [(-7.0, 1.0), (-3.5, 1.0), (0.0, 1.0), (3.5, 1.0), (7.0, 1.0)]
# Striped bunting poles on the south half.
POLES = [(-8.0, -4.0), (-4.0, -4.0), (0.0, -4.0), (4.0, -4.0), (8.0, -4.0)]
# Bins beside the stalls.
BINS = [(-6.0, 4.2), (-2.0, 4.2), (2.0, 4.2), (6.0, 4.2), (-10.0, 4.2), (10.0, 4.2)]
# Mice in the three corners away from the start.
MICE = [(-10.2, 9.2, 135), (10.2, 9.2, 225), (10.2, -6.5, 300)]
# Roast chicken hidden behind the stalls (two each behind the outer ones) and under the east cart.
CHICKEN = [(-9.0, 8.2), (-7.0, 8.2), (-5.0, 8.2), (-1.0, 8.2), (1.0, 8.2), (5.0, 8.2), (7.0, 8.2), (9.0, 8.2)]
# Fruit and boxes to knock over, each pays once: half-way along the row the cat walks from sign
# to sign (bumped along, they end up out of its way).
KNOCKS = [((ax + bx) / 2, -0.5) for (ax, _), (bx, _) in zip(SIGNS, SIGNS[1:])]
# The fruit crates of the stalls, for show.
CRATES = [(-9.75, 6.4), (-6.0, 6.4), (-2.0, 6.4), (2.0, 6.4), (6.0, 6.4), (9.75, 6.4)]
# The greengrocer's and the dairy's goods set out on the paving, each worth a bump: a display
# south-east of the start, another south-west of it (below the replay's first walk, from the
# start to the west pole), and a row of crates down the aisle between the poles and the signs.
# At least a metre apart, so a bump rolls one thing off without shoving the next.
PRODUCE = [
    # south-east, round the east cafe table
    (2.0, -7.3, "melon"), (3.0, -7.3, "apples"), (4.0, -7.3, "pumpkin"), (5.0, -7.3, "cabbage"),
    (6.0, -7.3, "pears"), (2.5, -8.3, "loaf"), (3.5, -8.3, "cheese"), (4.5, -8.3, "sack"),
    (5.5, -8.3, "flowers"), (2.0, -9.4, "churn"), (3.0, -9.4, "carrots"), (5.0, -9.4, "melon"),
    (6.0, -9.6, "cabbage"), (9.2, -7.3, "pumpkin"), (9.5, -9.6, "flowers"), (8.8, -6.2, "box"),
    # south-west, under the start's walk to the poles
    (-1.2, -10.2, "loaf"), (-2.5, -9.3, "apples"), (-3.5, -8.8, "churn"), (-4.5, -8.3, "cabbage"),
    (-5.5, -9.3, "cheese"), (-2.6, -10.3, "flowers"), (-9.3, -7.0, "sack"), (-9.6, -8.0, "pumpkin"),
    (-6.4, -10.0, "melon"), (-9.2, -9.6, "box"),
    # the aisle between the poles and the signs
    (-9.5, -2.4, "pears"), (-7.5, -2.4, "carrots"), (-5.5, -2.4, "melon"), (-3.5, -2.4, "apples"),
    (-1.5, -2.4, "pumpkin"), (0.5, -2.4, "cheese"), (2.5, -2.4, "cabbage"), (4.5, -2.4, "loaf"),
    (-8.5, -3.1, "flowers"), (-4.5, -3.1, "churn"), (-0.5, -3.1, "sack"), (3.5, -3.1, "apples"),
]

PAVING = "#d9c7a3"
WOOD, DARK_WOOD = "#b07a48", "#7a5236"


def stall(i, x, colour, goods):
    """A market stall: a counter with goods, posts, a striped awning, goods hung from its front
    rail, a name board, and its till on the counter."""
    z = STALL_Z
    kids = [
        solid("Counter", [0, 0.45, 0], (2.4, 0.9, 0.8), "#f3ead8", tag="regaly"),
        deco("Skirt", [0, 0.42, -0.41], (2.42, 0.7, 0.02), colour),
        deco("Top", [0, 0.91, 0], (2.5, 0.04, 0.9), WOOD),
        solid("Back", [0, 0.9, 1.2], (2.4, 1.8, 0.1), "#efe3c8", tag="regaly"),
    ]
    for px in (-1.15, 1.15):
        for pz in (-0.4, 1.15):
            kids.append(deco(f"Post{px}_{pz}", [px, 1.2, pz], (0.07, 2.4, 0.07), DARK_WOOD))
    for s in range(8):
        kids.append(deco(f"Stripe{s}", [-1.1 + s * 0.315, 2.42, 0.35], (0.315, 0.05, 1.75),
                         colour if s % 2 == 0 else "#fffaf0", rotation=[12, 0, 0], shadows=s == 0))
    for s in range(8):
        kids.append(deco(f"Flap{s}", [-1.1 + s * 0.315, 2.17, -0.5], (0.315, 0.22, 0.02),
                         colour if s % 2 == 0 else "#fffaf0"))
    kids.append(deco("Rail", [0, 2.02, -0.42], (2.3, 0.04, 0.04), DARK_WOOD))
    # Goods hung from the rail: strings of onions and sausages, bunches of herbs.
    for h in range(6):
        hx = -0.95 + h * 0.38
        tone = ["#c98b3c", "#a8452f", "#6f9f3a"][(h + i) % 3]
        kids.append(deco(f"String{h}", [hx, 1.88, -0.42], (0.01, 0.28, 0.01), "#e8dcc0", shadows=False))
        for k in range(3):
            kids.append(deco(f"Hang{h}_{k}", [hx, 1.72 - k * 0.1, -0.42], (0.09, 0.11, 0.09), tone,
                             mesh="icosphere"))
    # The goods on the counter.
    kids += counter_goods(goods)
    # A name board over the awning.
    kids.append(deco("Board", [0, 2.78, -0.35], (1.3, 0.34, 0.05), "#fffaf0"))
    kids.append(deco("BoardBand", [0, 2.78, -0.38], (1.1, 0.12, 0.02), colour))
    # The till: on the counter, its reach a step in front of the counter at the cat's height.
    kids.append(obj("Till", [TILL_DX, 0.93, -0.1], children=[
        deco("Body", [0, 0.08, 0], (0.34, 0.16, 0.28), "#5b6470"),
        deco("Screen", [0, 0.24, 0.06], (0.22, 0.1, 0.03), "#9fe0c0"),
        deco("Keys", [0, 0.17, -0.07], (0.26, 0.02, 0.1), "#e8e4da"),
        deco("Drawer", [0, 0.02, -0.13], (0.3, 0.05, 0.04), "#f6c33b"),
    ]))
    kids.append(obj(f"Pokladna{i + 1}", [TILL_DX, 0.45, -0.8], tag="Pokladna",
                    components=[box_collider((0.8, 0.9, 0.9), trigger=True)]))
    return obj(f"Stall{i + 1}", [x, 0, z], rotation=[0, 0, 0], children=kids)


def counter_goods(goods):
    colours = {"apples": ["#d8342c", "#8cc63f"], "cheese": ["#f4c542", "#e8a838"], "fish": ["#9fb8c8", "#c8d8e0"],
               "greens": ["#5aa33a", "#a5d65a"], "bread": ["#c98b3c", "#e0b070"]}[goods]
    out = []
    for b in range(3):
        bx = -0.8 + b * 0.55
        out.append(deco(f"Basket{b}", [bx, 1.0, 0.1], (0.45, 0.14, 0.4), "#c9a06a"))
        for k in range(5):
            out.append(deco(f"Good{b}_{k}", [bx - 0.14 + (k % 3) * 0.14, 1.1 + (k // 3) * 0.06, 0.05 + (k % 2) * 0.12],
                            (0.12, 0.1, 0.12), colours[k % 2], mesh="icosphere" if goods != "bread" else "box"))
    return out


def sign(i, x, z):
    """A sandwich-board sign on a narrow foot; bumped, it slides off and falls flat on the paving,
    into the landing zone round it (which it does not touch while it stands)."""
    colour = ["#e84b4b", "#4b8de8", "#5cc46a", "#f6c33b", "#9b6bd1"][i % 5]
    foot = solid(f"SignFoot{i + 1}", [x, 0.06, z], (0.3, 0.12, 0.03), DARK_WOOD)
    board = obj(f"Sign{i + 1}", [x, 0.121, z], tag="cedule", components=[
        box_collider((0.5, 0.7, 0.08), (0, 0.35, 0)),
        {"type": "Rigidbody", "mass": 0.5, "angularDrag": 0.3},
        {"type": "Kickable", "speed": 1.8},
        {"type": "Spadnutinazem"},
        {"type": "AudioSource", "clip": "food_knock", "volume": 0.7}], children=[
        deco("Face", [0, 0.35, 0], (0.5, 0.7, 0.06), "#2f3b35"),
        deco("Frame", [0, 0.7, 0], (0.54, 0.04, 0.08), WOOD),
        deco("FrameL", [-0.26, 0.35, 0], (0.03, 0.7, 0.08), WOOD),
        deco("FrameR", [0.26, 0.35, 0], (0.03, 0.7, 0.08), WOOD),
        deco("Chalk", [0, 0.48, -0.035], (0.34, 0.06, 0.005), "#fffaf0", shadows=False),
        deco("Chalk2", [0, 0.34, -0.035], (0.26, 0.05, 0.005), colour, shadows=False),
        deco("Chalk3", [0, 0.22, -0.035], (0.3, 0.04, 0.005), "#fffaf0", shadows=False),
    ])
    zone = obj(f"SignLanding{i + 1}", [x, 0.04, z], components=[
        box_collider((3.2, 0.08, 3.2), trigger=True), {"type": "padajiciCedule"}])
    return [foot, board, zone]


def pole(i, x, z):
    colour = ["#e84b4b", "#4b8de8", "#5cc46a", "#f6c33b", "#9b6bd1"][i % 5]
    kids = [deco("Foot", [0, 0.04, 0], (0.3, 0.08, 0.3), "#8d8a86", mesh="cylinder")]
    for s in range(6):
        kids.append(deco(f"Band{s}", [0, 0.25 + s * 0.5, 0], (0.1, 0.5, 0.1), colour if s % 2 == 0 else "#fffaf0",
                         mesh="cylinder"))
    kids.append(deco("Knob", [0, 3.05, 0], (0.16, 0.16, 0.16), "#f6c33b", mesh="icosphere"))
    # Heavy and upright: a bump rocks it a few centimetres and tells the cat it was hit.
    return obj(f"Pole{i + 1}", [x, 0, z], tag="tyce", components=[
        {"type": "CapsuleCollider", "radius": 0.12, "height": 3.0, "center": [0, 1.5, 0]},
        {"type": "Rigidbody", "mass": 40.0, "drag": 12.0, "freezeRotation": True},
        {"type": "AudioSource", "clip": "food_knock", "volume": 0.6}], children=kids)


def bin_(i, x, z):
    return prop("trash_can", f"Bin{i + 1}", [x, 0, z], (i * 37) % 360, collider="none", tag="trashCan", extra=[
        {"type": "CapsuleCollider", "radius": 0.16, "height": 0.47, "center": [0, 0.235, 0]},
        {"type": "Rigidbody", "mass": 4.0, "angularDrag": 0.6},
        {"type": "AudioSource", "clip": "food_knock", "volume": 0.7}])


def knock(i, x, z):
    """A crate with a melon or a stack of boxes: bumped over, each pays once."""
    kinds = [("box", [0.32, 0.26, 0.32], "#c9a06a", "food_knock"), ("icosphere", [0.3, 0.26, 0.3], "#6fa83a", "food_plop"),
             ("cardboard_box", None, None, "food_knock"), ("icosphere", [0.24, 0.24, 0.24], "#f08a3c", "food_plop")]
    mesh, scale, colour, clip = kinds[i % len(kinds)]
    p = {"expand": "prop", "mesh": mesh, "name": f"Goods{i + 1}", "position": [x, 0.02, z], "rotation": [0, (i * 29) % 360, 0],
         "tag": "ObjectZem", "mass": 0.8, "components": [{"type": "AudioSource", "clip": clip, "volume": 0.6}]}
    if scale:
        p["scale"] = scale
    if colour:
        p["color"] = colour
    return p


def produce(i, x, z, kind):
    """Goods set out on the paving: a body the cat bumps (tagged "ObjectZem", it pays once) with
    what it looks like as parts. Body: collider size, centre height, mass, sound."""
    fruit = lambda name, colour, n=7, size=0.09: [  # noqa: E731  a heap in a low crate
        deco(name + "Crate", [0, 0.07, 0], (0.36, 0.14, 0.3), WOOD),
        *[deco(f"{name}{k}", [-0.11 + (k % 3) * 0.11, 0.17 + (k // 3) * 0.05, -0.07 + ((k // 3) % 2) * 0.12],
               (size, size, size), colour, mesh="icosphere") for k in range(n)]]
    kinds = {
        "melon": ((0.3, 0.26, 0.3), 0.13, 1.2, "food_plop",
                  [deco("Melon", [0, 0.13, 0], (0.3, 0.26, 0.3), "#4f8f34", mesh="icosphere"),
                   deco("Stripe", [0, 0.13, 0], (0.31, 0.2, 0.08), "#6fb04a", mesh="icosphere", shadows=False)]),
        "pumpkin": ((0.36, 0.26, 0.36), 0.13, 1.4, "food_plop",
                    [deco("Pumpkin", [0, 0.12, 0], (0.36, 0.24, 0.36), "#f08a3c", mesh="icosphere"),
                     deco("Stalk", [0, 0.26, 0], (0.04, 0.03, 0.04), "#5a7a2a", mesh="cylinder", shadows=False)]),
        "cabbage": ((0.26, 0.24, 0.26), 0.12, 0.7, "food_plop",
                    [deco("Leaves", [0, 0.12, 0], (0.26, 0.23, 0.26), "#8cc63f", mesh="icosphere"),
                     deco("Heart", [0, 0.15, 0], (0.18, 0.16, 0.18), "#c4e07a", mesh="icosphere", shadows=False)]),
        "apples": ((0.36, 0.24, 0.3), 0.12, 1.0, "food_knock", fruit("Apple", "#d8342c")),
        "pears": ((0.36, 0.24, 0.3), 0.12, 1.0, "food_knock", fruit("Pear", "#c8d65a")),
        "carrots": ((0.36, 0.24, 0.3), 0.12, 1.0, "food_knock", fruit("Carrot", "#f08a3c", 9, 0.07)),
        "loaf": ((0.32, 0.14, 0.18), 0.07, 0.5, "food_plop",
                 [deco("Loaf", [0, 0.07, 0], (0.32, 0.13, 0.17), "#c98b3c", mesh="icosphere"),
                  deco("Crust", [0, 0.12, 0], (0.24, 0.04, 0.1), "#a86a2c", mesh="icosphere", shadows=False)]),
        "cheese": ((0.32, 0.13, 0.32), 0.065, 1.2, "food_plop",
                   [deco("Wheel", [0, 0.065, 0], (0.32, 0.065, 0.32), "#f4c542", mesh="cylinder"),
                    deco("Rind", [0, 0.131, 0], (0.3, 0.003, 0.3), "#e0a83a", mesh="cylinder", shadows=False)]),
        "sack": ((0.3, 0.38, 0.22), 0.19, 1.5, "food_knock",
                 [deco("Sack", [0, 0.18, 0], (0.3, 0.36, 0.22), "#e3d6b4"),
                  deco("Tie", [0, 0.38, 0], (0.12, 0.05, 0.1), "#8a5a34", shadows=False),
                  deco("Mark", [0, 0.2, -0.112], (0.16, 0.1, 0.005), "#4b8de8", shadows=False)]),
        "churn": ((0.26, 0.44, 0.26), 0.22, 1.8, "food_knock",
                  [deco("Churn", [0, 0.19, 0], (0.26, 0.19, 0.26), "#c8ccd2", mesh="cylinder"),
                   deco("Neck", [0, 0.41, 0], (0.16, 0.03, 0.16), "#b4b9c0", mesh="cylinder"),
                   deco("Band", [0, 0.12, 0], (0.27, 0.015, 0.27), "#8d939b", mesh="cylinder", shadows=False)]),
        "flowers": ((0.24, 0.42, 0.24), 0.21, 0.9, "food_knock",
                    [deco("Bucket", [0, 0.11, 0], (0.24, 0.11, 0.24), "#5f8f7c", mesh="cylinder"),
                     *[deco(f"Bloom{k}", [0.07 * math.cos(k * 2.1), 0.32 + 0.03 * (k % 2), 0.07 * math.sin(k * 2.1)],
                            (0.14, 0.14, 0.14), ["#e86a8a", "#f6c33b", "#ffffff", "#9b6bd1"][(k + i) % 4],
                            mesh="icosphere") for k in range(5)],
                     deco("Stems", [0, 0.28, 0], (0.12, 0.08, 0.12), "#5aa33a", mesh="cylinder", shadows=False)]),
        "box": ((0.34, 0.28, 0.34), 0.14, 1.2, "food_knock", None),
    }
    size, cy, mass, clip, parts = kinds[kind]
    name = f"Produce{i + 1}"
    sound = {"type": "AudioSource", "clip": clip, "volume": 0.6}
    if parts is None:
        return {"expand": "prop", "mesh": "cardboard_box", "name": name, "position": [x, 0.02, z],
                "rotation": [0, (i * 41) % 360, 0], "tag": "ObjectZem", "mass": mass, "components": [sound]}
    return obj(name, [x, 0.02, z], [0, (i * 41) % 360, 0], tag="ObjectZem", components=[
        box_collider(size, (0, cy, 0)), {"type": "Rigidbody", "mass": mass, "angularDrag": 0.4}, sound],
        children=parts)


def crate(i, x, z):
    """A wooden crate of fruit by a stall, for show."""
    fruit = ["#d8342c", "#f08a3c", "#8cc63f", "#f4c542"][i % 4]
    kids = [solid("Crate", [0, 0.2, 0], (0.5, 0.4, 0.5), WOOD)]
    for k in range(4):
        kids.append(deco(f"Slat{k}", [0, 0.08 + k * 0.1, -0.255], (0.52, 0.04, 0.01), DARK_WOOD, shadows=False))
    for k in range(9):
        kids.append(deco(f"Fruit{k}", [-0.15 + (k % 3) * 0.15, 0.45 + (k // 3 == 1) * 0.04, -0.15 + (k // 3) * 0.15],
                         (0.13, 0.13, 0.13), fruit, mesh="icosphere"))
    return obj(f"Crate{i + 1}", [x, 0, z], children=kids)


def chicken(i, x, z):
    return prop("chicken_leg", f"SecretChicken{i + 1}", [x, 0.02, z], (i * 53) % 360, collider="none", tag="chicken",
                extra=[box_collider((0.4, 0.3, 0.4), (0, 0.15, 0), trigger=True)])


def mouse(i, x, z, yaw):
    return prop("mouse_giant", f"GIANT_mouse_market{i + 1}", [x, 0, z], yaw, collider="trigger",
                extra=[{"type": "MyskaUtek"}])


def decor():
    d = []
    # Trees and planters round the square, a fountain-less well in the middle of the south side.
    for k, (tx, tz, yaw) in enumerate([(-10.2, -10.2, 20), (10.2, -10.2, 200), (-10.3, -2.0, 95), (10.3, -2.0, 140)]):
        d.append(prop("tree", f"Tree{k}", [tx, 0, tz], yaw))
    for k, (px, pz) in enumerate([(-4.0, -10.4), (4.0, -10.4)]):
        d.append(solid(f"Planter{k}", [px, 0.25, pz], (1.6, 0.5, 0.5), "#a86a42"))
        for j in range(5):
            d.append(deco(f"Bloom{k}_{j}", [px - 0.6 + j * 0.3, 0.6, pz], (0.2, 0.2, 0.2),
                          ["#e86a8a", "#f6c33b", "#ffffff"][j % 3], mesh="icosphere"))
    for k, (lx, lz) in enumerate([(-10.5, -5.0), (10.5, -5.0), (-10.5, 5.0), (10.5, 5.0)]):
        d.append(prop("lamp", f"Lamp{k}", [lx, 0, lz], 0, collider="none"))
    # Bunting strung between the poles.
    for i in range(len(POLES) - 1):
        (ax, az), (bx, bz) = POLES[i], POLES[i + 1]
        for f in range(8):
            t = (f + 0.5) / 8
            sag = 0.35 * math.sin(t * math.pi)
            d.append(deco(f"Flag{i}_{f}", [ax + (bx - ax) * t, 2.85 - sag, az], (0.22, 0.28, 0.02),
                          ["#e84b4b", "#f6c33b", "#4b8de8", "#5cc46a"][(f + i) % 4], shadows=False))
    # Benches and a parasol table by the start.
    d.append(prop("garden_table", "CafeTable", [-7.5, 0, -8.5], 0))
    d.append(prop("garden_chair", "CafeChair1", [-8.4, 0, -8.5], 90))
    d.append(prop("garden_chair", "CafeChair2", [-6.6, 0, -8.5], 270))
    d.append(prop("parasol", "CafeParasol", [-7.5, 0, -8.5], 0, collider="none"))
    d.append(prop("garden_table", "CafeTable2", [7.5, 0, -8.5], 0))
    d.append(prop("garden_chair", "CafeChair3", [6.6, 0, -8.5], 270))
    d.append(prop("parasol", "CafeParasol2", [7.5, 0, -8.5], 0, collider="none"))
    # Cobbles: a darker band round the square.
    for k, (bx, bz, w, dd) in enumerate([(0, -10.6, 22, 0.8), (0, 9.6, 22, 0.8), (-10.6, 0, 0.8, 21), (10.6, 0, 0.8, 21)]):
        d.append(deco(f"Kerb{k}", [bx, 0.005, bz], (w, 0.01, dd), "#b9a27c", shadows=False))
    # Aisles of darker setts between the rows, so the square reads as paved, not sand.
    for k, (bx, bz, w, dd) in enumerate([(0, -2.5, 21, 1.2), (0, 3.6, 21, 1.6), (0, -6.8, 21, 1.0)]):
        d.append(deco(f"Aisle{k}", [bx, 0.004, bz], (w, 0.008, dd), "#cbb48c", shadows=False))
    for k in range(11):
        d.append(deco(f"Setts{k}", [-10 + k * 2.0, 0.006, 0.0], (0.12, 0.01, 20.0), "#c7af86", shadows=False))
    return d


def market_cat():
    """The cat, its close-up camera given a volume round the lens: next to the stalls (tagged
    "regaly") the camera may come closer to the cat than its usual minimum."""
    c = cat([START[0], 0.02, START[1]])
    c["overrides"].append({"path": "CloseUp", "add": [
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.45},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}]})
    return c


def scene():
    x0, x1, z0, z1 = BOUNDS
    objects = common([0, 2, START[1] - 3], (24, 60), "#bfe0f5")
    objects.append(market_cat())
    objects.append(lawn("Paving", x0, x1, z0, z1, texture=None, color=PAVING))
    objects.append(obj("Beyond", [0, -0.3, 0], scale=[120, 0.2, 120], components=[render("box", "#86bb6f")]))
    objects.append(fence_ring(x0, x1, z0, z1))
    objects.append(obj("Stalls", children=[stall(i, x, c, g) for i, (x, c, g) in enumerate(STALLS)]))
    signs = []
    for i, (x, z) in enumerate(SIGNS):
        signs += sign(i, x, z)
    objects.append(obj("Signs", children=signs))
    objects.append(obj("Poles", children=[pole(i, x, z) for i, (x, z) in enumerate(POLES)]))
    objects.append(obj("Bins", children=[bin_(i, x, z) for i, (x, z) in enumerate(BINS)]))
    objects.append(obj("Goods", children=[knock(i, x, z) for i, (x, z) in enumerate(KNOCKS)]))
    objects.append(obj("Crates", children=[crate(i, x, z) for i, (x, z) in enumerate(CRATES)]))
    objects.append(obj("Produce", children=[produce(i, x, z, k) for i, (x, z, k) in enumerate(PRODUCE)]))
    objects.append(obj("SecretFood", children=[chicken(i, x, z) for i, (x, z) in enumerate(CHICKEN)]))
    objects.append(obj("Mice", children=[mouse(i, x, z, yaw) for i, (x, z, yaw) in enumerate(MICE)]))
    objects.append(obj("Decor", children=decor()))
    objects += fall_out([START, (0.0, -2.5), (-6.0, -6.0)])
    return {"objects": objects}


# ---------------------------------------------------------------- the replay

class Count:
    """Running totals of the quests, so the replay checks each stop as it goes."""

    def __init__(self):
        self.n = {}

    def step(self, r, field, by=1):
        self.n[field] = self.n.get(field, 0) + by
        r.raw("expect Cat/Kocka kockaskript %s %d" % (field, self.n[field]))


def sync(r):
    play_sync.sync(SCENE, r)


def bump(r, x, z, heading, back, frames):
    """From `back` metres short of (x, z), walk into it along `heading` for `frames` frames,
    then step back to where the push began."""
    h = math.radians(heading)
    r.go(x - math.sin(h) * back, z - math.cos(h) * back)
    r.turn_to(heading)
    r.push(frames)
    r.stop()
    sync(r)


def route(r):
    c = Count()
    r.say("market: every market quest by walking, bumping, opening the tills and sniffing out the food,"
          " up to the end panel.")
    r.say("the bunting poles, west to east, from the row south of them")
    r.go(POLES[0][0], -5.6)
    for x, z in POLES:
        bump(r, x, z, 0, 0.6, 45)
        c.step(r, "tyce")
        r.go(x, z - 0.6)
    r.say("the mouse in the south-east corner, stalking it")
    r.go(9.4, -5.8)
    x, z, _ = MICE[2]
    r.go(x, z)
    r.raw("frames 5")
    c.step(r, "mysi")
    r.say("the signs, east to west: each slides off its foot and lands on the paving")
    for x, z in reversed(SIGNS):
        r.go(x, z - 1.5)
        bump(r, x, z, 0, 1.5, 140)
        r.raw("wait 1")
        c.step(r, "cedule")
        r.turn_to(180)
        r.walk(0.5)
        sync(r)
    r.say("the bins by the stalls, west to east")
    r.go(-9.0, -0.5)
    for x, z in sorted(BINS):
        r.go(x, z - 0.9)
        bump(r, x, z, 0, 0.7, 30)
        c.step(r, "kose")
        r.turn_to(180)
        r.walk(0.2)
        sync(r)
    r.say("the mouse in the north-east corner, then the chicken hidden behind the stalls")
    x, z, _ = MICE[1]
    r.go(10.65, 3.9)
    r.go(10.65, 7.0)
    r.go(x, z)
    r.raw("frames 5")
    c.step(r, "mysi")
    for x, z in sorted(CHICKEN, reverse=True):
        r.go(x, z)
        c.step(r, "secretFood")
    x, z, _ = MICE[0]
    r.go(x, z)
    r.raw("frames 5")
    c.step(r, "mysi")
    sync(r)
    r.say("round the west stall to the tills, west to east, each walked up to from the south")
    r.go(-10.6, 3.6)
    for i, (x, _, _) in enumerate(STALLS):
        r.go(x + TILL_DX, 3.6)
        r.turn_to(0)
        r.walk(1.3)
        r.push(40)
        r.raw("axis Vertical 0", "frames 2", "click HUD/Controls/Open", "wait 2")
        if i == 0:
            # The close-up beside the first stall touches its shelves and may come nearer.
            r.raw("expect Cat/CloseUp kamera minDistance 1.8")
        r.raw("wait 3.3")
        c.step(r, "pokladnyCount")
        sync(r)
        r.go(x + TILL_DX, 3.6)
    r.raw("frames 2", "expect Cat/Kocka kockaskript konec true")
    return r


def main():
    play_sync.write_level(SCENE, scene(), write, route, START, "market.py")


if __name__ == "__main__":
    main()
