#!/usr/bin/env python3
"""Writes the outdoor level scenes and the slide clips: python3 content/levels/outdoor.py

Not part of the build: the scenes it writes (content/scenes/dum1MPZahrada.json,
content/scenes/ZabavniPark.json) and the clips (content/animations/slide_*.json) are plain data
and are what the game loads. The layouts below are also read by tests/scenes/make_outdoor_replays.py,
so moving a prop here and running both scripts keeps the replays walking to it.

Coordinates are metres: x to the right, z away from the cat's start, y up. Yaw is degrees about y,
0 facing +z."""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# ---------------------------------------------------------------- the slide ride
# A slide's start stands behind its ladder: the cat walks in facing along the slide, is lined up on
# the start, climbs, crosses the top and slides down the chute. The clip moves the cat (root motion
# in its own frame: z forward, y up). `height` scales the slide mesh; the ball waits in front of the
# start, against the kick board at the ladder's foot.
SLIDE_KINDS = {
    #  name in the slide table, colour, mesh scale, clip length (s, within the ride's duration)
    "yellow": ("Zluta_skluzavka", "#f6c33b", 1.0, 3.4),
    "orange": ("Oranzova_skluzavka", "#f08a3c", 1.0, 3.4),
    "blue": ("Modra_skluzavka", "#4b8de8", 0.85, 2.7),
    "green": ("Zelena_skluzavka", "#5cc46a", 0.7, 1.9),
}


def ladder_z(s):
    return -0.9 * s


def ball_z(s):
    return ladder_z(s) - 0.2  # against the kick board at the ladder's foot


def start_z(s):
    return ladder_z(s) - 0.7  # the cat's start: its nose a whisker short of the ball


def slide_clip(s, length):
    """Root motion of one ride on a slide of scale `s`, in `length` seconds: a nudge into the ball,
    the climb, across the top to the chute, down it and a short run-out."""
    top = 0.7 + 0.35 * s
    bottom = 0.7 + 2.22 * s
    path = [(0.0, 0.0, 0.0), (0.1, 0.08, 0.0), (0.47, 0.35, 1.7 * s), (0.59, top, 1.7 * s), (0.88, bottom, 0.05),
            (1.0, bottom + 0.6, 0.0)]
    keys = [[round(t * length, 4), [0, round(up, 4), round(fw, 4)]] for t, fw, up in path]
    return {"length": length, "loop": False, "curves": [], "rootMotion": keys}


# ---------------------------------------------------------------- scene pieces

def obj(name, position=None, rotation=None, scale=None, components=None, children=None, tag=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def render(mesh, color=None, texture=None, shadows=True, transparent=False):
    m = {}
    if color:
        m["color"] = color
    if texture:
        m["mainTexture"] = texture
    if transparent:
        m["transparent"] = True
    r = {"type": "MeshRenderer", "mesh": mesh, "material": m}
    if not shadows:
        r["castShadows"] = False
    return r


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": list(size), "center": list(center)}
    if trigger:
        c["isTrigger"] = True
    return c


def solid(name, position, size, color, rotation=None, tag=None):
    """A coloured box with a collider of its size."""
    return obj(name, position, rotation, list(size), [render("box", color), box_collider((1, 1, 1))], tag=tag)


def deco(name, position, size, color, mesh="box", rotation=None, shadows=True):
    return obj(name, position, rotation, list(size), [render(mesh, color, shadows=shadows)])


def prop(mesh, name, position, yaw=0, collider="box", tag=None, extra=None, **kw):
    p = {"expand": "prop", "mesh": mesh, "name": name, "collider": collider, "position": list(position),
         "rotation": [0, yaw, 0]}
    if tag:
        p["tag"] = tag
    if extra:
        p["components"] = extra
    p.update(kw)
    return p


def lawn(name, x0, x1, z0, z1, holes=(), texture="grass", tile=2.0, color=None):
    """Grass tiles (drawn) over floor boxes (solid, tagged as floor) with rectangular holes."""
    tiles = []
    nx, nz = round((x1 - x0) / tile), round((z1 - z0) / tile)
    for i in range(nx):
        for j in range(nz):
            cx, cz = x0 + (i + 0.5) * tile, z0 + (j + 0.5) * tile
            if any(h[0] <= cx <= h[1] and h[2] <= cz <= h[3] for h in holes):
                continue
            tiles.append(obj(f"T{i}_{j}", [cx, -0.025, cz], scale=[tile, 1, tile],
                             components=[render("floor_tile", color=color, texture=texture)]))
    # Solid floor in strips around the holes.
    boxes = []
    xs = sorted({x0, x1, *[h[0] for h in holes], *[h[1] for h in holes]})
    zs = sorted({z0, z1, *[h[2] for h in holes], *[h[3] for h in holes]})
    k = 0
    for a, b in zip(xs, xs[1:]):
        for c, d in zip(zs, zs[1:]):
            mx, mz = (a + b) / 2, (c + d) / 2
            if any(h[0] <= mx <= h[1] and h[2] <= mz <= h[3] for h in holes):
                continue
            k += 1
            boxes.append(obj(f"Ground{k}", [mx, -0.5, mz], components=[box_collider((b - a, 1, d - c))],
                             tag="podlaha"))
    return obj(name, children=[obj("Tiles", children=tiles), *boxes])


def fence_ring(x0, x1, z0, z1, gap=None):
    """A picket fence around the area, and unseen walls high enough for a trampoline bounce."""
    parts = []
    k = 0
    for side, (ax, az, bx, bz, yaw) in enumerate([(x0, z0, x1, z0, 0), (x0, z1, x1, z1, 180),
                                                   (x0, z0, x0, z1, 90), (x1, z0, x1, z1, 270)]):
        n = round(max(abs(bx - ax), abs(bz - az)) / 2)
        for i in range(n):
            t = (i + 0.5) / n
            k += 1
            parts.append(prop("fence", f"Fence{k}", [ax + (bx - ax) * t, 0, az + (bz - az) * t], yaw,
                              collider="none"))
    h = 40
    walls = [
        obj("WallS", [(x0 + x1) / 2, h / 2, z0 - 0.1], components=[box_collider((x1 - x0 + 1, h, 0.2))]),
        obj("WallN", [(x0 + x1) / 2, h / 2, z1 + 0.1], components=[box_collider((x1 - x0 + 1, h, 0.2))]),
        obj("WallW", [x0 - 0.1, h / 2, (z0 + z1) / 2], components=[box_collider((0.2, h, z1 - z0 + 1))]),
        obj("WallE", [x1 + 0.1, h / 2, (z0 + z1) / 2], components=[box_collider((0.2, h, z1 - z0 + 1))]),
    ]
    return obj("Fence", children=parts + walls)


MEALS = ["cake", "donut", "cupcake", "plate_food", "fish", "sausage", "cheese", "chicken_leg", "milk_bowl"]


def meal(i, position):
    mesh = MEALS[i % len(MEALS)]
    return prop(mesh, f"meal_{mesh}_{i}", position, yaw=(i * 47) % 360, collider="none", tag="meal",
                extra=[box_collider((0.34, 0.3, 0.34), (0, 0.15, 0), trigger=True)])


def balloon(i, position, height=0.14):
    """A balloon tied low to a peg, so a cat walking by bumps its body."""
    return {"prefab": "balloon_party", "name": f"Balloon{i}", "position": list(position), "overrides": [
        {"path": "Skryt/Balonek", "components": {"MeshRenderer": {"mesh": f"balloon_{i % 4}"}}},
        {"path": "Skryt/Balonek", "position": [0, height, 0]},
        {"path": "Skryt/Provazek", "position": [0, height, 0], "scale": [1, 0.12, 1]},
    ]}


def ball(name, position, tag="Ball", spawner=True, kickable=True):
    comps = [{"type": "AudioSource", "clip": "squeaky_toy"}]
    if kickable:
        comps.append({"type": "Kickable"})
    if spawner:
        comps.append({"type": "Spawner", "startPosition": list(position), "underY": -2.5})
    return prop("ball", name, position, collider="none", tag=tag, extra=[
        {"type": "SphereCollider", "radius": 0.15, "center": [0, 0.15, 0]},
        {"type": "Rigidbody", "mass": 0.25, "drag": 0.6, "angularDrag": 0.8},
        *comps])


def slide(kind, name, position, yaw):
    """A slide of one colour: the mesh, its chute collider, the start behind the ladder, the
    ball waiting in front of the start and the counter at the top."""
    table_name, colour, s, _ = SLIDE_KINDS[kind]
    rad = math.radians(yaw)

    def world(lx, lz):
        return [position[0] + lx * math.cos(rad) + lz * math.sin(rad), position[2] - lx * math.sin(rad) + lz * math.cos(rad)]

    ang = math.degrees(math.atan2(1.5, 1.9))
    length = math.hypot(1.5, 1.9)
    children = [
        obj("Mesh", scale=[s, s, s], components=[render(f"slide_{kind}")]),
        obj("Chute", [0, 0.78 * s, 0.37 * s], [ang, 0, 0], components=[box_collider((0.56 * s, 0.06 * s, length * s))]),
        obj("KickBoard", [0, 0.09, ladder_z(s) + 0.03], scale=[0.5, 0.18, 0.06],
            components=[render("box", "#e84b4b"), box_collider((1, 1, 1))]),
        obj(table_name, [0, 0.3, start_z(s)], tag="Skluzavka",
            components=[box_collider((0.8, 0.6, 0.4), trigger=True)]),
        obj("BallCounter", [0, 1.95 * s, -0.6 * s], components=[box_collider((0.8, 0.7, 1.0), trigger=True),
                                                                 {"type": "micTrigger"}]),
    ]
    bx, bz = world(0, ball_z(s))
    return obj(name, list(position), [0, yaw, 0], children=children), ball(f"{name}Ball", [bx, 0.0, bz], kickable=False), \
        world(0, start_z(s))


def trampoline(i, position):
    """A trampoline sunk into the lawn: its bed is a step above the grass."""
    return obj(f"Trampoline{i}", list(position), children=[
        obj("Mesh", components=[render("trampoline_ground")]),
        obj("Arch27_066_21", [0, 0.5, 0], tag="Trampolina", components=[
            box_collider((1.4, 0.8, 1.4), trigger=True), {"type": "AudioSource", "clip": "squeaky_toy"}]),
    ])


def carousel(position, seats=4, period=16.0):
    """A low carousel turning slowly: each seat carries the cat and counts one ride."""
    kids = [obj("Base", components=[render("carousel_base")]),
            obj("Deck", [0, 0.04, 0], scale=[4.4, 0.04, 4.4], components=[{"type": "MeshCollider", "mesh": "cylinder"}])]
    spin = [obj("Roof", components=[render("carousel_roof")])]
    for k in range(seats):
        a = 360.0 * k / seats
        spin.append(obj(f"Seat{k}", rotation=[0, a, 0], children=[
            obj("Horse", [0, 0, 1.6], components=[render(f"carousel_horse_{k % 4}")]),
            # The cat sits at twice the seat's own offset (it takes the seat's local position in the
            # seat's frame): the volume is there too, so the rider stays inside it.
            obj("Ride", [0, 0.12, 0.8], tag="karusel",
                components=[box_collider((0.7, 0.8, 0.7), (0, 0.12, 0.8), trigger=True)]),
            obj("Count", [0, 0.3, 1.6], tag="Kolotoc", components=[box_collider((0.5, 0.5, 0.5), trigger=True)]),
        ]))
    spin.append(obj("kolotoc_karusol", [0, 0.3, 0], components=[box_collider((3.0, 0.6, 3.0), trigger=True)]))
    kids.append(obj("Spin", components=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "Animation", "clips": ["carousel_spin"], "defaultClip": "carousel_spin",
         "playAutomatically": True}], children=spin))
    return obj("Carousel", list(position), children=kids)


def carousel_clip(period):
    keys = [[round(period * i / 36, 4), [0, round(10.0 * i, 3), 0]] for i in range(37)]
    return {"length": period, "loop": True, "curves": [{"path": "", "property": "rotation", "keys": keys}]}


def pool(name, x0, x1, z0, z1, depth=0.6):
    """A pool sunk into the lawn, with a ramp out at its west end and the water that counts balls."""
    w, d = x1 - x0, z1 - z0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    ramp_len = 1.6
    ang = math.degrees(math.atan2(depth, ramp_len))
    return obj(name, children=[
        solid("Bottom", [cx, -depth - 0.25, cz], (w, 0.5, d), "#5fb3d9"),
        solid("WallN", [cx, -depth / 2, z1 + 0.1], (w + 0.4, depth, 0.2), "#eef5f7"),
        solid("WallS", [cx, -depth / 2, z0 - 0.1], (w + 0.4, depth, 0.2), "#eef5f7"),
        solid("WallW", [x0 - 0.1, -depth / 2, cz], (0.2, depth, d), "#eef5f7"),
        solid("WallE", [x1 + 0.1, -depth / 2, cz], (0.2, depth, d), "#eef5f7"),
        solid("Ramp", [x0 + ramp_len / 2, -depth / 2, cz], (0.9, 0.05, math.hypot(ramp_len, depth)), "#dfeef2",
              rotation=[ang, 90, 0]),
        deco("CopingN", [cx, 0.01, z1 + 0.2], (w + 0.8, 0.02, 0.4), "#f3efe4", shadows=False),
        deco("CopingS", [cx, 0.01, z0 - 0.2], (w + 0.8, 0.02, 0.4), "#f3efe4", shadows=False),
        deco("CopingW", [x0 - 0.2, 0.01, cz], (0.4, 0.02, d), "#f3efe4", shadows=False),
        deco("CopingE", [x1 + 0.2, 0.01, cz], (0.4, 0.02, d), "#f3efe4", shadows=False),
        obj("Water", [cx, -0.14, cz], scale=[w, 0.02, d], components=[
            {"type": "MeshRenderer", "mesh": "box", "castShadows": False,
             "material": {"color": [0.35, 0.72, 0.91, 0.7], "transparent": True}}]),
        obj("voda", [cx, -depth / 2 - 0.05, cz], components=[box_collider((w - 0.1, depth - 0.1, d - 0.1), trigger=True),
                                                            {"type": "voda"}]),
    ])


def common(camera_at, fog, sky):
    return [
        obj("Main Camera", camera_at, tag="MainCamera", components=[
            {"type": "Camera", "fieldOfView": 62, "nearClip": 0.05, "farClip": 90, "backgroundColor": sky},
            {"type": "ThirdPersonCamera2", "distanceAway": 2.6, "distanceUp": 1.6, "smooth": 5}]),
        obj("Sun", [0, 10, 0], [50, -30, 0], components=[
            {"type": "Light", "color": "#fff4e0", "intensity": 1.1, "shadows": True, "shadowStrength": 0.7}]),
        obj("Look", components=[{"type": "RenderSettings", "fog": True, "fogColor": sky, "fogMode": 0,
                                 "fogStart": fog[0], "fogEnd": fog[1], "ambient": "#8f96a3"}]),
        obj("Music", tag="MusicPlayer", components=[
            {"type": "AudioSource", "volume": 0.55},
            {"type": "MusicPlayer", "klipy": ["music/menu", "music/house", "music/garden", "music/fairground",
                                             "music/market", "music/christmas"], "audio": {"ref": "Music"}}]),
        {"prefab": "level_hud"},
    ]


def cat(position, yaw=0):
    return {"prefab": "level_cat", "position": list(position), "rotation": [0, yaw, 0], "overrides": [
        {"path": "Kocka", "components": {"kockaskript": {"parentObj": {"ref": "/Cat/Kocka"}}}}]}


def fall_out(spots):
    return [
        obj("FallOut", [0, -4, 0], components=[box_collider((160, 2, 160), trigger=True),
                                               {"type": "padani", "pozice": [{"ref": f"Spawns/Spawn{i + 1}"}
                                                                             for i in range(len(spots))]}]),
        obj("Spawns", children=[obj(f"Spawn{i + 1}", [s[0], 0.1, s[1]]) for i, s in enumerate(spots)]),
    ]


# ---------------------------------------------------------------- the garden

GARDEN = {
    "bounds": (-13.0, 13.0, -12.0, 12.0),
    "start": (0.0, -10.0),
    # 19 meals: two picnic blankets west of the start, in two rows
    "meals": [(-10.0 + i * 1.0, -7.6) for i in range(10)] + [(-10.0 + i * 1.0, -5.0) for i in range(9)],
    # 15 balloons: three rows of five along the east lawn
    "balloons": [(4.0 + i * 0.9, z) for z in (-7.5, -5.0, -2.5) for i in range(5)],
    "trampolines": [(-8.0, 2.0), (-6.0, 2.0), (-4.0, 2.0)],
    "carousel": (6.0, 6.5),
    "slides": [("yellow", (-10.0, 8.0), 0), ("orange", (-6.5, 8.0), 0), ("blue", (-1.5, 7.0), 60),
               ("green", (1.5, 1.0), 330)],
    "pool": (5.0, 10.0, -0.5, 2.5),
    # six balls on the pool's south rim, a nudge from rolling in
    "pool_balls": [(5.5 + i * 0.8, -0.64) for i in range(6)],
    # where the replay walks round things between the rides (before each slide, then the carousel)
    "slide_ways": [[], [(-8.25, 9.9), (-8.25, 5.6)], [(-4.5, 9.9)], [(3.5, 5.0)]],
    "carousel_ways": [(4.2, -3.2), (4.2, 3.4)],
    # Mischief beyond the board, off the replay's legs: the picnic things between the two
    # blankets, garden things south of the balloons' lawn and in the north-east corner, the
    # dog's toys by the kennel.
    "mischief": [("basket", -8.0, -6.3), ("thermos", -5.5, -6.3), ("beach_ball", -3.0, -6.3),
                 ("pot", 1.3, -4.0), ("pot", 1.3, -6.3), ("gnome", 10.0, 8.6), ("watering_can", 11.0, 7.2),
                 ("bucket", 9.6, 6.4), ("dog_ball", 9.0, -9.2), ("bone", 10.6, -8.4)],
}


def mischief(i, kind, x, z):
    """A garden thing to knock over (tagged "ObjectZem", it pays once), or the dog's squeaky
    bone (it squeaks, and pays, whenever the cat steps on it). Body: collider size, mass, sound;
    then what it looks like as parts."""
    if kind == "bone":
        return prop("squeaky_bone", "Pisk2", [x, 0.01, z], (i * 67) % 360, collider="trigger",
                    extra=[{"type": "AudioSource", "clip": "squeaky_toy", "volume": 0.7}])
    kinds = {
        "basket": ((0.42, 0.26, 0.3), 1.2, "food_knock", [
            deco("Wicker", [0, 0.11, 0], (0.42, 0.22, 0.3), "#c9a06a"),
            deco("Lid", [0, 0.23, 0], (0.44, 0.03, 0.32), "#b08850"),
            deco("Handle", [0, 0.3, 0], (0.3, 0.1, 0.03), "#8a5a34"),
            deco("Cloth", [0.12, 0.2, -0.16], (0.14, 0.1, 0.02), "#e84b4b", shadows=False)]),
        "thermos": ((0.14, 0.34, 0.14), 0.9, "food_knock", [
            deco("Flask", [0, 0.15, 0], (0.13, 0.15, 0.13), "#4b8de8", mesh="cylinder"),
            deco("Cup", [0, 0.32, 0], (0.14, 0.02, 0.14), "#e8e4da", mesh="cylinder")]),
        "beach_ball": ((0.36, 0.36, 0.36), 0.4, "squeaky_toy", [
            deco("Ball", [0, 0.18, 0], (0.36, 0.36, 0.36), "#fffaf0", mesh="sphere"),
            deco("Red", [0, 0.18, 0], (0.365, 0.365, 0.2), "#e84b4b", mesh="sphere", shadows=False),
            deco("Blue", [0, 0.18, 0], (0.2, 0.365, 0.365), "#4b8de8", mesh="sphere", shadows=False)]),
        "pot": ((0.28, 0.46, 0.28), 1.6, "food_knock", [
            deco("Pot", [0, 0.11, 0], (0.28, 0.11, 0.28), "#c0643a", mesh="cylinder"),
            deco("Rim", [0, 0.22, 0], (0.31, 0.02, 0.31), "#a8542e", mesh="cylinder"),
            deco("Leaves", [0, 0.34, 0], (0.3, 0.22, 0.3), "#5aa33a", mesh="icosphere"),
            deco("Bloom", [0.06, 0.43, 0.04], (0.1, 0.1, 0.1), "#f6c33b", mesh="icosphere", shadows=False)]),
        "gnome": ((0.24, 0.5, 0.24), 1.4, "food_knock", [
            deco("Coat", [0, 0.12, 0], (0.22, 0.12, 0.22), "#4b8de8", mesh="cylinder"),
            deco("Beard", [0, 0.27, -0.05], (0.16, 0.14, 0.1), "#fffaf0", mesh="icosphere"),
            deco("Face", [0, 0.31, 0], (0.14, 0.12, 0.14), "#f2c9a0", mesh="icosphere"),
            deco("Hat", [0, 0.43, 0], (0.18, 0.16, 0.18), "#e84b4b", mesh="cone")]),
        "watering_can": ((0.4, 0.3, 0.2), 0.8, "food_knock", [
            deco("Can", [0, 0.12, 0], (0.22, 0.12, 0.22), "#5cc46a", mesh="cylinder"),
            deco("Spout", [0.17, 0.17, 0], (0.2, 0.03, 0.03), "#4aa35a", rotation=[0, 0, 35]),
            deco("Rose", [0.26, 0.24, 0], (0.05, 0.05, 0.05), "#4aa35a", mesh="icosphere"),
            deco("Handle", [0, 0.27, 0], (0.18, 0.03, 0.03), "#3f8f4e")]),
        "bucket": ((0.26, 0.26, 0.26), 0.9, "food_knock", [
            deco("Bucket", [0, 0.12, 0], (0.26, 0.12, 0.26), "#9aa3ad", mesh="cylinder"),
            deco("Soil", [0, 0.235, 0], (0.22, 0.01, 0.22), "#7a5236", mesh="cylinder", shadows=False),
            deco("Trowel", [0.04, 0.3, 0], (0.03, 0.16, 0.05), "#8a5a34", rotation=[0, 0, 15])]),
        "dog_ball": ((0.2, 0.2, 0.2), 0.4, "squeaky_toy", [
            deco("Ball", [0, 0.1, 0], (0.2, 0.2, 0.2), "#d8e84b", mesh="sphere"),
            deco("Seam", [0, 0.1, 0], (0.205, 0.03, 0.205), "#fffaf0", mesh="sphere", shadows=False)]),
    }
    size, mass, clip, parts = kinds[kind]
    return obj(f"Mischief{i + 1}", [x, 0.01, z], [0, (i * 67) % 360, 0], tag="ObjectZem", components=[
        box_collider(size, (0, size[1] / 2, 0)), {"type": "Rigidbody", "mass": mass, "angularDrag": 0.4},
        {"type": "AudioSource", "clip": clip, "volume": 0.6}], children=parts)


def mirrored(layout):
    """The garden's quest layout mirrored east to west (slides keep their headings)."""
    m = lambda p: (-p[0], p[1])  # noqa: E731
    out = dict(layout)
    for key in ("meals", "balloons", "trampolines", "pool_balls"):
        out[key] = [m(p) for p in layout[key]]
    out["carousel"] = m(layout["carousel"])
    out["slides"] = [(k, m(p), yaw) for k, p, yaw in layout["slides"]]
    px0, px1, pz0, pz1 = layout["pool"]
    out["pool"] = (-px1, -px0, pz0, pz1)
    return out


PARK = mirrored(GARDEN)
PARK["bounds"] = (-14.0, 14.0, -12.0, 12.0)
PARK["slide_ways"] = [[], [(8.25, 9.9), (8.25, 5.6)], [(4.5, 9.9), (0.0, 9.5)], []]
PARK["carousel_ways"] = [(-4.2, -3.2), (-4.2, 3.4)]
PARK["board"] = (0.0, -9.0)
PARK["board_off"] = (-4.6, -9.0)
PARK["candle"] = (-5.6, -10.0)
PARK["fire_pit"] = (-6.5, -10.0)


def garden():
    g = GARDEN
    x0, x1, z0, z1 = g["bounds"]
    px0, px1, pz0, pz1 = g["pool"]
    objects = common([0, 2, g["start"][1] - 3], (20, 60), "#a8d4f0")
    objects.append(cat([g["start"][0], 0.02, g["start"][1]]))
    objects.append(lawn("Lawn", x0, x1, z0, z1, holes=[(px0, px1, pz0, pz1)]))
    objects.append(obj("Beyond", [0, -0.3, 0], scale=[120, 0.2, 120], components=[render("box", "#86bb6f")]))
    objects.append(fence_ring(x0, x1, z0, z1))
    # paths of stepping stones and flower beds
    decor = []
    for i in range(9):
        decor.append(deco(f"Stone{i}", [0.0 + (i % 2) * 0.15, 0.01, -8.5 + i * 1.2], (0.6, 0.02, 0.45), "#d8d2c4",
                          mesh="cylinder", shadows=False))
    for k, (bx, bz, w, d, c) in enumerate([(-11.8, -2.0, 1.2, 8.0, "#e86a8a"), (11.8, -6.0, 1.2, 8.0, "#f6c33b"),
                                          (0.0, 11.6, 10.0, 0.8, "#9b6bd1")]):
        decor.append(deco(f"Bed{k}", [bx, 0.05, bz], (w, 0.1, d), "#7a5236", shadows=False))
        for j in range(int(max(w, d) / 0.5)):
            t = (j + 0.5) / int(max(w, d) / 0.5)
            fx = bx - w / 2 + w * t if w > d else bx
            fz = bz - d / 2 + d * t if d >= w else bz
            decor.append(deco(f"Flower{k}_{j}", [fx, 0.2, fz], (0.18, 0.18, 0.18), c if j % 3 else "#ffffff",
                              mesh="icosphere"))
    for k, (tx, tz, yaw) in enumerate([(-11.5, -10.5, 20), (11.0, 10.5, 200), (-11.5, 10.5, 95), (11.5, -10.8, 140)]):
        decor.append(prop("tree", f"Tree{k}", [tx, 0, tz], yaw))
    for k, (bx, bz) in enumerate([(-3.0, -11.3), (3.0, -11.3), (-12.3, 5.0), (12.3, 3.0), (-2.0, 11.0), (2.5, 11.0)]):
        decor.append(prop("bush", f"Bush{k}", [bx, 0, bz], k * 40))
    # garden furniture and the kennel
    decor.append(prop("kennel", "Kennel", [10.5, 0, -10.0], 315))
    decor.append(prop("garden_table", "Table", [-3.0, 0, -2.0], 0))
    decor.append(prop("garden_chair", "Chair1", [-3.9, 0, -2.0], 90))
    decor.append(prop("garden_chair", "Chair2", [-2.1, 0, -2.0], 270))
    decor.append(prop("parasol", "Parasol", [-3.0, 0, -2.0], 0, collider="none"))
    # picnic blankets under the meals
    decor.append(prop("carpet_rect", "Blanket1", [-5.5, 0, -7.6], 0, collider="none", texture="carpet_3",
                      scale=[2.7, 1, 0.75]))
    decor.append(prop("carpet_rect", "Blanket2", [-6.0, 0, -5.0], 0, collider="none", texture="carpet_1",
                      scale=[2.45, 1, 0.75]))
    objects.append(obj("Decor", children=decor))
    objects.append(obj("Food", children=[meal(i, [x, 0.02, z]) for i, (x, z) in enumerate(g["meals"])]))
    objects.append(obj("Balloons", children=[balloon(i, [x, 0, z]) for i, (x, z) in enumerate(g["balloons"])]))
    objects.append(obj("Trampolines", children=[trampoline(i, [x, 0, z]) for i, (x, z) in enumerate(g["trampolines"])]))
    objects.append(carousel([g["carousel"][0], 0, g["carousel"][1]]))
    slides, balls = [], []
    for k, (kind, (sx, sz), yaw) in enumerate(g["slides"]):
        s, b, _ = slide(kind, f"Slide{k}", [sx, 0, sz], yaw)
        slides.append(s)
        balls.append(b)
    objects.append(obj("Slides", children=slides))
    objects.append(pool("Pool", px0, px1, pz0, pz1))
    objects.append(obj("Balls", children=balls + [ball(f"PoolBall{i}", [x, 0.0, z])
                                                 for i, (x, z) in enumerate(g["pool_balls"])]))
    objects.append(obj("Mischief", children=[mischief(i, k, x, z) for i, (k, x, z) in enumerate(g["mischief"])]))
    objects += fall_out([g["start"], (0.0, 0.0), (-8.0, -2.0)])
    return {"objects": objects}


def fountain(name, x0, x1, z0, z1):
    """The park's fountain: the basin of a pool with a column in the middle and a spray over it."""
    f = pool(name, x0, x1, z0, z1, depth=0.5)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2 + 0.4
    f["children"] += [
        solid("Column", [cx, -0.1, cz], (0.35, 1.2, 0.35), "#eef5f7"),
        deco("Bowl", [cx, 0.55, cz], (1.3, 0.12, 1.3), "#eef5f7", mesh="cylinder"),
        obj("Spray", [cx, 0.7, cz], components=[{
            "type": "ParticleEmitter", "burst": 0, "rate": 90, "duration": -1, "direction": [0, 1, 0], "spread": 14,
            "speedMin": 3.2, "speedMax": 4.2, "lifeMin": 0.7, "lifeMax": 0.95, "sizeStart": 0.07, "sizeEnd": 0.03,
            "colorStart": [0.85, 0.95, 1.0, 0.9], "colorEnd": [0.45, 0.75, 1.0, 0.0], "gravity": 9.81, "drag": 0.2,
            "mesh": "icosphere", "playOnStart": True, "seed": 3}]),
    ]
    return f


def flame(name, position, active=False):
    """A fire: a stream of embers rising and fading, red to yellow."""
    return obj(name, list(position), active=active, components=[{
        "type": "ParticleEmitter", "burst": 0, "rate": 45, "duration": -1, "direction": [0, 1, 0], "spread": 18,
        "radius": 0.08, "speedMin": 0.6, "speedMax": 1.2, "lifeMin": 0.45, "lifeMax": 0.8, "sizeStart": 0.09,
        "sizeEnd": 0.01, "colorStart": [1.0, 0.8, 0.25, 1.0], "colorEnd": [0.95, 0.25, 0.05, 0.0], "gravity": -1.5,
        "drag": 0.8, "mesh": "icosphere", "playOnStart": True, "seed": 11}])


def stall(name, position, yaw, awning):
    """A fairground stall: counter, posts and a striped awning."""
    kids = [solid("Counter", [0, 0.45, 0], (2.0, 0.9, 0.7), "#f7f1e3"),
            deco("Front", [0, 0.45, 0.36], (2.02, 0.5, 0.02), awning)]
    for x in (-0.95, 0.95):
        kids.append(deco(f"Post{x}", [x, 1.3, -0.3], (0.08, 2.6, 0.08), "#8a5a34"))
    for i in range(6):
        kids.append(deco(f"Stripe{i}", [-0.85 + i * 0.34, 2.5, 0.05], (0.34, 0.06, 1.3),
                         awning if i % 2 == 0 else "#ffffff", rotation=[-12, 0, 0]))
    return obj(name, list(position), [0, yaw, 0], children=kids)


def park():
    g = PARK
    x0, x1, z0, z1 = g["bounds"]
    px0, px1, pz0, pz1 = g["pool"]
    objects = common([0, 2, g["start"][1] - 3], (22, 65), "#bfe0f5")
    objects.append(cat([g["start"][0], 0.02, g["start"][1]]))
    objects.append(lawn("Paving", x0, x1, z0, z1, holes=[(px0, px1, pz0, pz1)], texture=None,
                        color="#dcc59a"))
    objects.append(obj("Beyond", [0, -0.3, 0], scale=[120, 0.2, 120], components=[render("box", "#86bb6f")]))
    objects.append(fence_ring(x0, x1, z0, z1))
    decor = []
    # stalls along the south fence behind the food, and a ticket booth by the entrance
    for k, (sx, colour) in enumerate([(2.5, "#e84b4b"), (5.5, "#4b8de8"), (8.5, "#5cc46a"), (11.5, "#f6c33b")]):
        decor.append(stall(f"Stall{k}", [sx, 0, -10.6], 0, colour))
    decor.append(stall("Tickets", [-3.5, 0, -10.6], 0, "#9b6bd1"))
    # bunting over the plaza
    for row, z in enumerate((-3.8, 4.6)):
        for i in range(40):
            decor.append(deco(f"Flag{row}_{i}", [-12.0 + i * 0.62, 3.0 + 0.25 * math.cos(i * 0.5), z],
                              (0.22, 0.28, 0.02), ["#e84b4b", "#f6c33b", "#4b8de8", "#5cc46a"][i % 4],
                              shadows=False))
    for k, (lx, lz) in enumerate([(-12.5, -3.8), (12.5, -3.8), (-12.5, 4.6), (12.5, 4.6), (1.8, -11.4)]):
        decor.append(prop("lamp", f"Lamp{k}", [lx, 0, lz], 0, collider="none"))
    for k, (tx, tz, yaw) in enumerate([(-13.0, -10.5, 20), (13.0, 10.5, 200), (-13.0, 10.5, 95), (13.0, 1.0, 140)]):
        decor.append(prop("tree", f"Tree{k}", [tx, 0, tz], yaw))
    for k, (bx, bz) in enumerate([(-13.2, 5.0), (13.2, -3.0), (-3.0, 11.2), (3.0, 11.2)]):
        decor.append(prop("bush", f"Bush{k}", [bx, 0, bz], k * 40))
    # a fire pit by the tickets: nudge the candle over the stones and the logs catch
    px, pz = PARK["fire_pit"]
    stones = [deco(f"Stone{i}", [0.42 * math.cos(i * math.pi / 4), 0.05, 0.42 * math.sin(i * math.pi / 4)],
                   (0.16, 0.1, 0.16), "#8d8a86", mesh="icosphere") for i in range(8)]
    decor.append(obj("Brazier", [px, 0, pz], children=stones + [
        obj("Basket", [0, 0.08, 0], scale=[0.36, 0.16, 0.36], components=[
            render("cylinder", "#6b4426"), box_collider((3.3, 3.75, 3.3), (0, 1.3, 0), trigger=True),
            {"type": "horeni", "ohen": {"ref": "Decor/Brazier/Fire"}},
            {"type": "BurnEffect", "burnMat": {"color": "#2e2a28"}}]),
        flame("Fire", [0, 0.2, 0])]))
    cx, cz = PARK["candle"]
    decor.append(obj("Candle", [cx, 0.08, cz], tag="svicka", components=[
        render("cylinder", "#fff6d8"), {"type": "CapsuleCollider", "radius": 0.5, "height": 2.0},
        {"type": "Rigidbody", "mass": 0.1}, {"type": "Kickable", "speed": 1.2}], scale=[0.08, 0.08, 0.08],
        children=[flame("Wick", [0, 1.4, 0], active=True) | {"scale": [12.5, 12.5, 12.5]}]))
    # a skateboard by the entrance, to ride round the plaza on
    bx, bz = PARK["board"]
    decor.append(obj("Skateboard", [bx, 0, bz], tag="skate1", children=[
        deco("Deck", [0, 0.08, 0], (0.24, 0.03, 0.7), "#4b8de8"),
        deco("Stripe", [0, 0.097, 0], (0.06, 0.004, 0.56), "#f6c33b"),
        deco("WheelF", [0, 0.035, 0.24], (0.22, 0.07, 0.07), "#2e2d33"),
        deco("WheelB", [0, 0.035, -0.24], (0.22, 0.07, 0.07), "#2e2d33")],
        components=[box_collider((0.6, 0.4, 0.9), (0, 0.2, 0), trigger=True)]))
    # the secret skateboard, moving between four hiding places
    hide = [(-12.0, -1.0), (12.0, 6.0), (-2.0, 10.8), (11.0, -8.0)]
    decor.append(obj("SecretSkate", components=[{"type": "Spawn_tajnySkate", "skate": {"ref": "Decor/SecretSkate/Board"},
                                                 "body": [{"ref": f"Decor/SecretSkate/Hide{i}"} for i in range(4)]}],
                     children=[obj("Board", [hide[0][0], 0, hide[0][1]], tag="skate3", children=[
                         deco("Deck", [0, 0.08, 0], (0.22, 0.03, 0.7), "#e84b4b"),
                         deco("WheelF", [0, 0.035, 0.24], (0.2, 0.07, 0.07), "#2e2d33"),
                         deco("WheelB", [0, 0.035, -0.24], (0.2, 0.07, 0.07), "#2e2d33")],
                         components=[box_collider((0.6, 0.4, 0.9), (0, 0.2, 0), trigger=True)])] +
                     [obj(f"Hide{i}", [h[0], 0, h[1]]) for i, h in enumerate(hide)]))
    # the ball drop: a big ball falls from the sky onto its pad, again and again
    decor.append(obj("DropPad", [12.0, 0.15, -1.0], scale=[2.0, 0.3, 2.0], components=[
        render("box", "#f6c33b"), box_collider((1, 1, 1)),
        ], children=[obj("Catch", [0, 1.5, 0], components=[box_collider((1, 2.0, 1), trigger=True)])]))
    decor.append(prop("ball", "DropBall", [12.0, 20, -1.0], collider="none", scale=[2.0, 2.0, 2.0], extra=[
        {"type": "SphereCollider", "radius": 0.15, "center": [0, 0.15, 0]}, {"type": "Rigidbody", "mass": 1.0},
        {"type": "RespawnController", "StartingMinHeight": 6, "StartingMaxHeight": 9,
         "StartingRange": [11.6, -1.4, 0.8, 0.8], "RespawnCollider": {"ref": "Decor/DropPad/Catch"}}]))
    # things of the online mode stay hidden in ordinary play, and the reverse
    decor.append(obj("RoomSpawnMarker", [0, 0, 0], components=[{"type": "NotRat"}]))
    decor.append(obj("WelcomeSign", [-1.2, 0, -11.2], components=[{"type": "PokudMp"}], children=[
        deco("Pole", [0, 0.6, 0], (0.06, 1.2, 0.06), "#8a5a34"),
        deco("Board", [0, 1.3, 0], (1.2, 0.5, 0.05), "#f6c33b")]))
    objects.append(obj("Decor", children=decor))
    objects.append(obj("Food", children=[meal(i, [x, 0.02, z]) for i, (x, z) in enumerate(g["meals"])]))
    objects.append(obj("Balloons", children=[balloon(i, [x, 0, z]) for i, (x, z) in enumerate(g["balloons"])]))
    objects.append(obj("Trampolines", children=[trampoline(i, [x, 0, z]) for i, (x, z) in enumerate(g["trampolines"])]))
    objects.append(carousel([g["carousel"][0], 0, g["carousel"][1]]))
    slides, balls = [], []
    for k, (kind, (sx, sz), yaw) in enumerate(g["slides"]):
        sl, b, _ = slide(kind, f"Slide{k}", [sx, 0, sz], yaw)
        slides.append(sl)
        balls.append(b)
    objects.append(obj("Slides", children=slides))
    objects.append(fountain("Fountain", px0, px1, pz0, pz1))
    objects.append(obj("Balls", children=balls + [ball(f"PoolBall{i}", [x, 0.0, z])
                                                 for i, (x, z) in enumerate(g["pool_balls"])]))
    objects += fall_out([g["start"], (0.0, 0.0), (8.0, -2.0)])
    return {"objects": objects}


def slide_start(kind, position, yaw):
    """World (x, z) of a slide's start (the replays walk there)."""
    return slide(kind, "x", [position[0], 0, position[1]], yaw)[2]


def write(path, data):
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    for kind, (_, _, s, length) in SLIDE_KINDS.items():
        write(f"content/animations/slide_{kind}.json", slide_clip(s, length))
    write("content/animations/carousel_spin.json", carousel_clip(16.0))
    write("content/scenes/dum1MPZahrada.json", garden())
    write("content/scenes/ZabavniPark.json", park())


if __name__ == "__main__":
    main()
