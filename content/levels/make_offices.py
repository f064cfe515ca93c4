#!/usr/bin/env python3
"""Writes the two office levels and their replays: python3 content/levels/make_offices.py
[scene] [--scene-only]

Not part of the build. One layout table per office gives both the scene file
(content/scenes/<name>.json) and the replay that plays it to the end panel
(tests/levels/<name>_all_quests.txt), so moving a desk moves the cat's route with it.
Where a push or a jump leaves the cat elsewhere than planned, `at` carries on from where
the cat really stood (read from a run's dump)."""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


sys.path.insert(0, os.path.join(ROOT, "tests", "scenes"))
from route import Route  # noqa: E402  (the replay legs the dum1 replays use too)


def v(x, y, z):
    return [round(x, 3), round(y, 3), round(z, 3)]


def prop(mesh, name, x, z, y=0.0, yaw=0.0, **extra):
    o = {"expand": "prop", "mesh": mesh, "name": name, "position": v(x, y, z), "rotation": [0, yaw, 0]}
    o.update(extra)
    return o


def mirror_tree(o):
    """Flips an object entry east for west: x of every position, the turn of every rotation."""
    if "position" in o:
        o["position"][0] = -o["position"][0]
    if "rotation" in o:
        o["rotation"] = [o["rotation"][0], -o["rotation"][1], -o["rotation"][2]]
    for c in o.get("children", []):
        mirror_tree(c)


class MirroredRoute:
    """A Route whose plan coordinates are flipped east for west, like the office it walks."""

    def __init__(self, route, sx):
        self.r, self.sx = route, sx

    def go(self, x, z, stop_short=0.0):
        self.r.go(self.sx * x, z, stop_short)

    def face(self, x, z):
        self.r.face(self.sx * x, z)

    def turn_to(self, heading):
        self.r.turn_to(self.sx * heading)

    def __getattr__(self, name):
        return getattr(self.r, name)


class Office:
    """Builds one office: the shell, the furniture, the devices, people and spiders."""

    def __init__(self, name, width, depth, walls_colour, floor_texture):
        self.name = name
        self.w, self.d = width, depth  # metres; x from -w/2, z from -d/2
        self.objects = []
        self.spiders = 0
        self.bars = []
        self.walls_colour = walls_colour
        self.floor_texture = floor_texture
        self.mirror = False  # the whole layout flipped east for west
        self.inner = []  # (x0, z0, x1, z1) wall segments, axis aligned
        self.doors = []  # (x0, z0, x1, z1) openings in those walls

    # ---- shell ----
    def plan(self):
        cell = 0.5
        cols, rows = int(self.w / cell), int(self.d / cell)
        grid = [["." for _ in range(cols)] for _ in range(rows)]
        for r in range(rows):
            for c in range(cols):
                if r in (0, rows - 1) or c in (0, cols - 1):
                    grid[r][c] = "#"

        def cell_of(x, z):
            return int((x + self.w / 2) / cell), int((self.d / 2 - z) / cell)

        for (x0, z0, x1, z1) in self.inner:
            c0, r0 = cell_of(x0, z0)
            c1, r1 = cell_of(x1, z1)
            for r in range(min(r0, r1), max(r0, r1) + 1):
                for c in range(min(c0, c1), max(c0, c1) + 1):
                    grid[min(r, rows - 1)][min(c, cols - 1)] = "#"
        for (x0, z0, x1, z1) in self.doors:
            c0, r0 = cell_of(x0, z0)
            c1, r1 = cell_of(x1, z1)
            for r in range(min(r0, r1), max(r0, r1) + 1):
                for c in range(min(c0, c1), max(c0, c1) + 1):
                    grid[r][c] = "+"
        # Windows along the outer north and west walls.
        for c in range(2, cols - 2):
            if c % 6 in (2, 3, 4) and grid[0][c] == "#":
                grid[0][c] = "="
        for r in range(2, rows - 2):
            if r % 6 in (2, 3, 4) and grid[r][0] == "#":
                grid[r][0] = "="
        rows_text = ["".join(row) for row in grid]
        return [row[::-1] for row in rows_text] if self.mirror else rows_text

    def shell(self):
        return {
            "expand": "house",
            "name": "Offices",
            "cell": 0.5,
            "origin": [-self.w / 2, self.d / 2],
            "height": 1.4,
            "doorHeight": 1.4,
            "sill": 0.45,
            "windowTop": 1.15,
            "guard": 3.4,
            "floors": {".": {"name": "OfficeFloor", "material": {"mainTexture": self.floor_texture, "color": "#c9ccd3"}, "tile": 1.0}},
            "walls": {"material": {"color": self.walls_colour},
                      "windowMaterial": {"color": [0.72, 0.87, 0.97, 0.35], "transparent": True}},
            "plan": self.plan(),
            "legend": {},
        }

    def add(self, o):
        if self.mirror:
            mirror_tree(o)
        self.objects.append(o)
        return o

    # ---- furniture and devices ----
    def push_desk(self, name, x, z, monitors):
        """A desk whose monitors the cat pushes off: 'back' ones near the far (+z) edge,
        'front' ones near the near edge; each at its x offset."""
        self.add(prop("office_desk", name, x, z))
        self.add(prop("office_keyboard", name + "Keys", x + 0.05, z - 0.25, 0.74, collider="none"))
        for (dx, side) in monitors:
            mz = z + 0.2 if side == "back" else z - 0.2
            yaw = 0 if side == "front" else 180
            self.add(prop("office_monitor", "mesh_office_monitor", x + dx, mz, 0.745, yaw, mass=1.5,
                          components=[{"type": "AudioSource", "clip": "glass_break", "spatial": True},
                                      {"type": "Spadnutinazem"}]))

    def worker(self, name, look, x, z, yaw, voice):
        """A seated worker at a desk against a wall, typing; turns round when the cat comes."""
        r = math.radians(yaw)
        fx, fz = math.sin(r), math.cos(r)
        self.add(prop("office_desk", name + "Desk", x + fx * 0.75, z + fz * 0.75, yaw=yaw))
        self.add(prop("office_monitor", name + "Screen", x + fx * 0.95, z + fz * 0.95, 0.745, yaw + 180,
                      collider="none"))
        self.add(prop("office_chair", "seat_" + name, x, z, yaw=yaw + 180))
        self.add({"expand": "person", "look": look, "clip": "Work_computer", "name": name,
                  "position": v(x, 0.02, z), "rotation": [0, yaw, 0], "scale": 0.85,
                  "modelComponents": [{"type": "AudioSource", "clip": voice, "spatial": True}]})
        self.add({"name": name + "Notice", "position": v(x, 0.5, z),
                  "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 1.3},
                                 {"type": "ChangeAnimation", "Animace": {"ref": name + "/model"},
                                  "klip": ["people_oh", "people_laugh"]}]})

    def walker(self, name, look, route, voice):
        """A person walking a patrol route, stopping now and then to look round; tagged "male"."""
        pts = {"name": name + "Route", "children": [{"name": "p%d" % i, "position": v(x, 0, z)}
                                                   for i, (x, z) in enumerate(route)]}
        self.add(pts)
        x, z = route[0]
        self.add({"expand": "person", "look": look, "name": name, "tag": "male", "position": v(x, 0.02, z),
                  "scale": 0.85,
                  "components": [
                      {"type": "AudioSource", "clip": voice, "spatial": True},
                      {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                      {"type": "CapsuleCollider", "isTrigger": True, "radius": 0.25, "height": 1.7,
                       "center": [0, 0.85, 0]},
                      {"type": "NavAgent", "speed": 0.9, "stoppingDistance": 0.25},
                      {"type": "NpcStateMachine", "initialState": "Walk", "watchRadius": 3,
                       "watchPart": "model/hips/torso/head",
                       "states": [
                           {"name": "Walk", "kind": "patrol", "clip": "Walk", "speed": 0.9, "duration": 9,
                            "next": "Idle"},
                           {"name": "Idle", "clip": "Lookaround", "duration": 3.5, "next": "Walk"},
                           {"name": "Cheer", "clip": "Cheer", "duration": 2.4, "next": "Walk"},
                           {"name": "Duck", "clip": "Duck", "duration": 2.4, "next": "Walk"}]},
                      {"type": "SetPatrolPoints", "patrolPoints": {"ref": name + "Route"}}],
                  "children": [{"name": "Notice", "components": [
                      {"type": "SphereCollider", "isTrigger": True, "center": [0, 0.6, 0], "radius": 1.2},
                      {"type": "SwichStateAi", "fsm": {"ref": name}}]}]})

    def boss(self, name, look, x, z, yaw, door):
        """The boss stands at an anchor; spotting the cat, follows it, and is reined back."""
        self.add({"name": name + "Spot", "position": v(x, 0.02, z), "rotation": [0, yaw, 0], "children": [
            {"expand": "person", "look": look, "name": name, "scale": 0.9,
             "components": [
                 {"type": "AudioSource", "clip": "people_oh", "spatial": True},
                 {"type": "NavAgent", "speed": 1.0, "stoppingDistance": 0.6},
                 {"type": "NpcStateMachine", "watchRadius": 4, "watchPart": "model/hips/torso/head",
                  "states": [
                      {"name": "Idle", "clip": "Idle1", "sense": 2.2, "onSense": "Seek"},
                      {"name": "Seek", "kind": "seek", "clip": "Walk", "speed": 1.0, "duration": 6, "next": "Idle"},
                      {"name": "Cheer", "clip": "Cheer", "duration": 2.4, "next": "Idle"},
                      {"name": "Duck", "clip": "Duck", "duration": 2.4, "next": "Idle"}]},
                 {"type": "CurrentPosition"}]}]})
        dx, dz = door
        self.add({"name": name + "DoorCheck", "position": v(dx, 0.5, dz),
                  "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1, 1.2]},
                                 {"type": "CurrentPTrigger", "Currpos": {"ref": name + "Spot/" + name}}]})

    def cooler(self, x, z, yaw):
        self.add({"prefab": "office_cooler", "position": v(x, 0, z), "rotation": [0, yaw, 0]})

    def printer(self, x, z, yaw):
        self.add({"prefab": "office_printer", "position": v(x, 0, z), "rotation": [0, yaw, 0]})

    def armchair(self, x, z, yaw):
        self.add(prop("office_chair", "arm_chair_office", x, z, yaw=yaw))

    def paper_ball(self, x, z):
        """A crumpled sheet on the floor: the cat bats it away and scores for the mess."""
        self.balls = getattr(self, "balls", 0) + 1
        self.add({"name": "PaperBall%d" % self.balls, "tag": "ObjectZem", "position": v(x, 0.07, z),
                  "scale": [0.14, 0.14, 0.14], "components": [
                      {"type": "MeshRenderer", "mesh": "icosphere", "material": {"color": "#f4f1e8"}},
                      {"type": "BoxCollider", "size": [0.9, 0.9, 0.9]}, {"type": "Rigidbody", "mass": 0.05},
                      {"type": "Kickable", "speed": 1.4}]})

    def clutter(self, kind, x, z, yaw=0.0):
        """A loose thing on the floor (tagged "ObjectZem"): a bump sends it off and pays once.
        Each kind is its body (collider size, mass, sound) and what it looks like as parts."""
        self.clutters = getattr(self, "clutters", 0) + 1
        name = "Knock%s%d" % (kind.capitalize(), self.clutters)
        sound = {"type": "AudioSource", "clip": "food_knock", "volume": 0.6, "spatial": True}
        if kind in ("bin", "box", "bottle"):
            mesh = {"bin": "trash_can", "box": "cardboard_box", "bottle": "water_bottle"}[kind]
            mass = {"bin": 1.5, "box": 1.2, "bottle": 2.0}[kind]
            return self.add(prop(mesh, name, x, z, 0.01, yaw, tag="ObjectZem", mass=mass, components=[sound]))

        def part(n, at, size, colour, mesh="box"):
            return {"name": n, "position": v(*at), "scale": list(size),
                    "components": [{"type": "MeshRenderer", "mesh": mesh, "material": {"color": colour}}]}

        if kind == "reams":  # a stack of paper reams in their wrappers
            size, mass = (0.3, 0.24, 0.22), 1.4
            parts = [part("Ream%d" % k, (0, 0.04 + 0.08 * k, 0), (0.3, 0.075, 0.21), "#f4f1e8") for k in range(3)]
            parts += [part("Band%d" % k, (0, 0.04 + 0.08 * k, 0), (0.31, 0.03, 0.215), c)
                      for k, c in enumerate(["#4b8de8", "#e84b4b", "#4b8de8"])]
        elif kind == "binders":  # ring binders stacked on their sides
            size, mass = (0.32, 0.2, 0.28), 1.0
            parts = [part("Binder%d" % k, (0.01 * k, 0.03 + 0.065 * k, 0), (0.32, 0.06, 0.27), c)
                     for k, c in enumerate(["#3a6fc4", "#d8542c", "#4f9f4a"])]
            parts += [part("Label%d" % k, (0.162, 0.03 + 0.065 * k, 0), (0.005, 0.03, 0.12), "#fffaf0")
                      for k in range(3)]
        else:  # "toner": a carton of printer toner
            size, mass = (0.4, 0.2, 0.2), 1.2
            parts = [part("Carton", (0, 0.1, 0), (0.4, 0.2, 0.2), "#2f3440"),
                     part("Stripe", (0, 0.1, -0.101), (0.3, 0.05, 0.005), "#f6c33b"),
                     part("Logo", (-0.12, 0.16, -0.101), (0.06, 0.04, 0.005), "#fffaf0")]
        return self.add({"name": name, "tag": "ObjectZem", "position": v(x, 0.01, z), "rotation": [0, yaw, 0],
                         "components": [{"type": "BoxCollider", "size": list(size), "center": [0, size[1] / 2, 0]},
                                        {"type": "Rigidbody", "mass": mass, "angularDrag": 0.4}, sound],
                         "children": parts})

    def warehouse_fire(self, name, x, z, flames):
        fires = []
        for i, (fx, fz) in enumerate(flames):
            n = "%sFire%d" % (name, i + 1)
            fires.append({"ref": n})
            self.add({"name": n, "active": False, "position": v(fx, 0, fz), "components": [
                {"type": "MeshRenderer", "mesh": "fire_flame", "material": {"color": [1, 1, 1, 0.9], "unlit": True}},
                {"type": "AudioSource", "clip": "fire_crackle", "loop": True, "playOnAwake": True, "spatial": True},
                {"type": "ParticleEmitter", "rate": 30, "burst": 8, "direction": [0, 1, 0], "spread": 25,
                 "radius": 0.15, "speedMin": 0.6, "speedMax": 1.3, "lifeMin": 0.4, "lifeMax": 0.8,
                 "sizeStart": 0.12, "sizeEnd": 0.0, "colorStart": [1.0, 0.75, 0.2, 1.0],
                 "colorEnd": [0.9, 0.2, 0.05, 0.0], "gravity": -1.5, "mesh": "sphere", "playOnStart": True}]})
        self.add({"name": name, "position": v(x, 0.5, z), "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1.0, 1.2]},
            {"type": "horeni2", "ohne": fires}]})

    def spider(self, cx, cz, r=0.42, speed=0.9):
        """A spider crawling a small loop round (cx, cz) while the cat is near, with its bar."""
        self.spiders += 1
        k = self.spiders
        path = "SpiderPath%d" % k
        # The loop starts on the far side (+z), so a cat waiting at the near side (-z) is
        # reached after half a lap.
        pts = [(cx, cz + r), (cx + r, cz), (cx, cz - r), (cx - r, cz)]
        self.add({"name": path, "components": [{"type": "SplinePath", "closed": True}],
                  "children": [{"name": "p%d" % i, "position": v(x, 0.0, z)} for i, (x, z) in enumerate(pts)]})
        body = "Spider%d" % k
        bar = "SpiderBar%d" % k
        self.add({"name": body, "children": [
            {"expand": "spider", "name": "araneae_tenebrae", "position": v(cx, 0, cz + r), "components": [
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.09, 0], "size": [0.34, 0.18, 0.34]},
                {"type": "AudioSource", "clip": "spider_squish", "spatial": True},
                {"type": "SplineFollower", "path": {"ref": path}, "speed": speed},
                {"type": "PavoukLife", "trigger": {"ref": body + "Near"}, "slider": {"ref": bar + "/Panel/Life"}}]}]})
        self.add({"name": body + "Near", "position": v(cx, 0.5, cz), "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [2 * r + 1.4, 1.0, 2 * r + 1.4]},
            {"type": "animationON_Off", "anim": {"ref": body + "/araneae_tenebrae"},
             "Spline": {"ref": body + "/araneae_tenebrae"}, "HealthBar": {"ref": bar}}]})
        self.bars.append(bar)
        self.objects.append({"name": bar, "active": False, "components": [
            {"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 4}],
            "children": [{"name": "Panel", "position": [0, -16, 0], "components": [
                {"type": "RectTransform", "anchor": [0.5, 1], "pivot": [0.5, 1], "size": [380, 56]},
                {"type": "Image", "color": [0.12, 0.1, 0.16, 0.7]}], "children": [
                {"name": "Icon", "position": [-160, 0, 0], "components": [
                    {"type": "RectTransform", "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [40, 40]},
                    {"type": "Image", "color": [0.2, 0.8, 0.3, 1]}]},
                {"name": "Name", "position": [28, 12, 0], "components": [
                    {"type": "RectTransform", "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [300, 24]},
                    {"type": "Label", "text": "SPIDER", "fontSize": 18, "bold": True}]},
                {"name": "Life", "position": [28, -10, 0], "components": [
                    {"type": "RectTransform", "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [300, 16]},
                    {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100, "interactable": False,
                     "fill": [0.95, 0.95, 0.95, 1]},
                    {"type": "CanvasSliderColors", "sprite": {"ref": bar + "/Panel/Icon"}}]}]}]})
        return (cx, cz - r)  # where the cat waits

    def decor(self, o):
        return self.add(o)

    def scene(self, cat_at, fog):
        x, z, yaw = cat_at
        head = [
            {"name": "Main Camera", "tag": "MainCamera", "position": v(x, 1.8, z - 2),
             "components": [{"type": "Camera", "fieldOfView": 62, "nearClip": 0.05, "farClip": 80,
                             "backgroundColor": fog},
                            {"type": "ThirdPersonCamera2", "distanceAway": 2.1, "distanceUp": 1.2, "smooth": 5,
                             "lookHeight": 0.3}]},
            {"name": "Sun", "position": [0, 10, 0], "rotation": [58, 30, 0],
             "components": [{"type": "Light", "color": "#fff6e8", "intensity": 1.0, "shadows": True,
                             "shadowStrength": 0.7}]},
            {"name": "Look", "components": [
                {"type": "RenderSettings", "fog": True, "fogColor": fog, "fogMode": 0, "fogStart": 14,
                 "fogEnd": 42, "ambient": "#8e94a0"},
                {"type": "Fog", "fogColor": fog}]},
            {"name": "Music", "tag": "MusicPlayer", "components": [
                {"type": "AudioSource", "volume": 0.55},
                {"type": "MusicPlayer", "klipy": ["music/menu", "music/house", "music/garden", "music/fairground",
                                                  "music/market", "music/christmas"], "audio": {"ref": "Music"}}]},
            {"name": "People", "components": [{"type": "CachePlayerTagsOnAwake"}, {"type": "screenshots"}]},
            {"prefab": "level_hud"},
            {"prefab": "level_cat", "position": v(x, 0.02, z), "rotation": [0, yaw, 0]},
            self.shell(),
        ]
        tail = menu_shade() + [
            {"name": "FallOut", "position": [0, -4, 0], "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [120, 2, 120]},
                {"type": "padani", "pozice": [{"ref": "Spawns/Spawn1"}]}]},
            {"name": "Spawns", "children": [{"name": "Spawn1", "position": v(x, 0.1, z)}]},
        ]
        return {"objects": head + self.objects + tail}


# ---------------------------------------------------------------------------------------------
# The replay side: each quest stop as a route step.

HOUSECAT = os.path.join(ROOT, "build", "debug", "app", "housecat")
SCENE = None




def sync(r):
    """Plays the route so far and carries on from where the cat really stands. Results are
    kept (by replay and scene text) under build/, so a second run only plays what changed."""
    import hashlib
    import subprocess
    import tempfile
    with open(os.path.join(ROOT, "content", "scenes", SCENE + ".json")) as f:
        key = hashlib.sha1((r.text() + f.read()).encode()).hexdigest()
    cache = {}
    SYNC_CACHE = os.path.join(ROOT, "build", "office_sync_%s.json" % SCENE.replace(" ", "_"))
    if os.path.exists(SYNC_CACHE):
        with open(SYNC_CACHE) as f:
            cache = json.load(f)
    if key in cache:
        r.at(*cache[key])
        return
    with tempfile.TemporaryDirectory() as tmp:
        replay, dump, profile = (os.path.join(tmp, n) for n in ("r.txt", "d.json", "p.db"))
        with open(replay, "w") as f:
            f.write(r.text())
        subprocess.run([HOUSECAT, "profile", "--profile", profile, "set", "single", "int", "1"],
                       check=True, capture_output=True)
        subprocess.run([HOUSECAT, "--headless", "--scene", SCENE, "--profile", profile, "--seed", "7",
                        "--replay", replay, "--dump", dump], capture_output=True)
        with open(dump) as f:
            d = json.load(f)
    for o in d["objects"]:
        if o["path"] == "Cat":
            cache[key] = [o["position"][0], o["position"][2]]
            with open(SYNC_CACHE, "w") as f:
                json.dump(cache, f)
            r.at(*cache[key])
            return


def scratch_or_open(r, button):
    r.raw("axis Vertical 0", "frames 2", "click HUD/Controls/" + button, "wait 5.3")


class Count:
    """Running totals of the quests, so the replay checks each stop as it goes."""

    def __init__(self):
        self.n = {}

    def step(self, r, field, by=1):
        self.n[field] = self.n.get(field, 0) + by
        r.raw("expect Cat/Kocka kockaskript %s %d" % (field, self.n[field]))


COUNT = Count()


def monitor_run(r, desks):
    """Pushes both monitors of every desk: up the left lane (pushing the back one off the far
    edge), down the right lane (pushing the front one off the near edge)."""
    for (x, z) in desks:
        r.say("desk at %.2f, %.2f: the back monitor off the far edge" % (x, z))
        r.go(x - 0.35, z - 0.9)
        r.turn_to(0)
        r.push(20)
        r.jump(6)
        r.push(110)
        r.stop()
        sync(r)
        r.say("and the front one off the near edge")
        r.go(x + 0.35, z + 0.95)
        r.turn_to(180)
        r.push(20)
        r.jump(6)
        r.push(110)
        r.stop()
        sync(r)
        COUNT.step(r, "monitor", 2)


def kick_paper(r, x, z):
    """Bats a paper ball on the corridor floor north, against the wall."""
    r.say("bat the paper ball at %.2f, %.2f against the wall" % (x, z))
    r.go(x, z - 0.6)
    r.face(x, z + 1)
    r.push(40)
    r.stop()
    sync(r)


def wait_for_spider(r, spot, seconds=17):
    x, z = spot
    r.say("wait for the spider at %.2f, %.2f" % (x, z))
    r.go(x, z - 0.05)
    r.face(x, z + 1)
    r.raw("wait %d" % seconds)
    COUNT.step(r, "pavouci")
    sync(r)


def office_level(name, mirror, walls, floor, fog, looks):
    o = Office(name, 18, 14, walls, floor)
    o.mirror = mirror
    sx = -1 if mirror else 1
    # Open office west (x < 2), break room north-east, copy corridor east, warehouse south.
    o.inner = [(2, 7, 2, -1.5), (2, 1.5, 9, 1.5), (-9, -1.5, 9, -1.5)]
    o.doors = [(2, 4.0, 2, 4.9), (2, 0.0, 2, 0.9), (5.5, 1.5, 6.4, 1.5), (-3.5, -1.5, -2.6, -1.5),
               (5.0, -1.5, 5.9, -1.5)]
    desks = [(-6.6, 2.2), (-4.7, 2.2), (-2.8, 2.2), (-0.9, 2.2), (-6.6, 4.6)]
    for i, (x, z) in enumerate(desks):
        o.push_desk("HotDesk%d" % (i + 1), x, z, [(-0.35, "back"), (0.35, "front")])
    o.worker("M_anna", looks[0], -3.6, 6.0, 180, "people_laugh")
    o.worker("M_petr", looks[1], -1.4, 6.0, 180, "people_oh")
    o.worker("M_olga", looks[2], 0.8, 6.0, 180, "people_laugh")
    o.walker("M_pavel", looks[3], [(-7.6, -0.6), (-4.0, -0.6), (0.8, -0.6), (-4.0, -0.9)], "people_cheer")
    o.boss("M_boss", looks[4], 7.6, 3.2, 270, (6.0, 1.5))
    for i, x in enumerate([3.0, 3.9, 4.8, 5.7, 6.6]):
        o.cooler(x, 6.2, 180)
    for x in [3.2, 4.6, 7.8]:
        o.printer(x, -0.68, 0)
    for (x, z, yaw) in [(7.6, 5.2, 225), (7.8, 4.2, 270), (3.4, 2.4, 45), (4.4, 2.2, 0)]:
        o.armchair(x, z, yaw)
    # Warehouse: racks along the south wall, two fires to light.
    for i, x in enumerate([-7.5, -5.0, -1.0, 1.5, 5.0, 7.5]):
        o.add(prop("storage_rack", "Rack%d" % (i + 1), x, -6.15))
    o.warehouse_fire("WarehouseWest", -6.2, -4.6, [(-7.5, -5.7), (-5.0, -5.7), (-6.2, -5.2)])
    o.warehouse_fire("WarehouseEast", 6.2, -4.6, [(5.0, -5.7), (7.5, -5.7), (6.2, -5.2)])
    # Paper balls on the corridor floor, along its north wall.
    paper = [(2.5, 0.95), (3.6, 0.95), (4.9, 0.95), (8.4, 0.95)]
    for (x, z) in paper:
        o.paper_ball(x, z)
    # Clutter a cat can send flying, where the replay's route does not pass: stock along the
    # warehouse's north wall and in front of its racks, a bin in the open office's far corner.
    for (kind, x, z, yaw) in [("bin", -8.3, -2.2, 0), ("box", -6.8, -2.2, 20), ("reams", -5.2, -2.2, -10),
                              ("binders", -0.8, -2.3, 15), ("bottle", 1.0, -2.3, 0), ("toner", 2.6, -2.1, 5),
                              ("box", 7.8, -2.3, -15), ("reams", 8.3, -3.4, 30), ("bottle", -8.5, -3.3, 0),
                              ("toner", -3.2, -5.4, -8), ("box", 0.0, -5.35, 40), ("binders", 0.2, -3.0, -25),
                              ("bin", -8.2, 5.5, 0)]:
        o.clutter(kind, x, z, yaw)
    spots = [o.spider(-7.4, 0.4), o.spider(-1.6, 0.3), o.spider(3.6, 4.3), o.spider(7.2, 0.3),
             o.spider(-4.5, -3.2), o.spider(0.5, -4.0), o.spider(3.5, -3.8), o.spider(-7.6, -3.6)]
    decorate(o)

    def route():
        COUNT.n = {}
        real = Route(sx * -6.95, 1.0, 0)
        r = MirroredRoute(real, sx)
        r.say("%s: every office quest by walking, jumping, scratching and opening, up to the end panel." % name)
        monitor_run(r, desks[:4])
        r.say("round the last desk to the one by the window")
        r.go(0.25, 1.25)
        r.go(0.25, 3.7)
        r.go(-5.0, 3.7)
        monitor_run(r, desks[4:])
        r.go(-7.6, 3.65)
        r.go(-7.6, 1.2)
        wait_for_spider(r, spots[0])
        wait_for_spider(r, spots[1])
        r.say("through the door into the corridor, then the printers")
        r.go(1.2, 0.45)
        r.go(2.8, 0.45)
        kick_paper(r, *paper[0])
        kick_paper(r, *paper[1])
        for x, ball in zip([3.2, 4.6, 7.8], [None, paper[2], paper[3]]):
            r.go(x, 0.05)
            r.face(x, -1.0)
            r.push(15)
            scratch_or_open(r, "Scratch")
            COUNT.step(r, "kopirka")
            sync(r)
            if ball:
                kick_paper(r, *ball)
        wait_for_spider(r, spots[3])
        r.say("up into the break room")
        r.go(5.95, 0.6)
        r.go(5.95, 2.3)
        for (x, z) in [(4.4, 2.2), (3.4, 2.4)]:
            r.go(x, z + 0.6)
            r.face(x, z)
            r.push(20)
            scratch_or_open(r, "Scratch")
            COUNT.step(r, "armchair")
            sync(r)
        wait_for_spider(r, spots[2])
        for x in [3.0, 3.9, 4.8, 5.7, 6.6]:
            r.go(x, 5.45)
            r.face(x, 6.55)
            r.push(60)
            scratch_or_open(r, "Open")
            COUNT.step(r, "Cooler")
            sync(r)
        for (x, z) in [(7.6, 5.2), (7.8, 4.2)]:
            r.go(x - 0.7, z - 0.1)
            r.face(x, z)
            r.push(20)
            scratch_or_open(r, "Scratch")
            COUNT.step(r, "armchair")
            sync(r)
        r.say("back down the corridor and into the warehouse")
        r.go(5.95, 2.3)
        r.go(5.95, 0.6)
        r.go(5.45, 0.0)
        r.go(5.45, -2.4)
        wait_for_spider(r, spots[6])
        r.go(6.2, -4.6)
        r.raw("wait 1")
        COUNT.step(r, "sklad")
        sync(r)
        wait_for_spider(r, spots[5])
        r.go(-3.05, -3.0)
        wait_for_spider(r, spots[4])
        r.go(-6.2, -4.6)
        r.raw("wait 1")
        COUNT.step(r, "sklad")
        sync(r)
        wait_for_spider(r, spots[7])
        r.raw("wait 2", "expect Cat/Kocka kockaskript konec true")
        return real

    return o, (sx * -6.95, 1.0, 0), fog, route


def decorate(o):
    """Plants, boards, a fan, a globe, pictures and the warehouse clutter: the presentation
    helpers at work where the player meets them."""
    # Static decor merged into a few meshes (its colliders stay where they are).
    decor = [prop("plant", "Plant%d" % i, x, z) for i, (x, z) in
             enumerate([(-8.3, 6.3), (1.6, 6.3), (8.3, 6.3), (8.3, 1.85), (-8.3, -0.8)])]
    decor += [prop("whiteboard", "Whiteboard", 1.2, 4.2, yaw=270),
              prop("filing_cabinet", "Cabinet1", -8.2, 3.2, yaw=90),
              prop("filing_cabinet", "Cabinet2", -8.2, 2.5, yaw=90)]
    o.add({"name": "Decor", "components": [{"type": "StaticBatching"}], "children": decor})
    # Pictures hung a little crooked straighten themselves when the level starts.
    for i, (x, z, yaw) in enumerate([(-8.47, 4.6, 90), (-5.0, 6.47, 180), (8.47, 5.0, 270)]):
        o.add({"name": "Picture%d" % (i + 1), "position": v(x, 1.1, z), "rotation": [0, yaw, 9 - 6 * i],
               "components": [{"type": "MeshRenderer", "mesh": "wall_picture"}, {"type": "rotace_z"}]})
    # The boss's desk: a globe that turns slowly and a fan whose blades spin.
    o.add(prop("office_desk", "BossDesk", 8.2, 3.2, yaw=270))
    o.add({"name": "GlobeStand", "position": v(8.2, 0.74, 3.6), "components": [
        {"type": "MeshRenderer", "mesh": "globe_stand"}], "children": [
        {"name": "Globe", "position": [0, 0.21, 0], "rotation": [0, 0, 23],
         "components": [{"type": "MeshRenderer", "mesh": "globe"}, {"type": "SimpleTurn"}]}]})
    o.add({"name": "DeskFan", "position": v(8.2, 0.74, 2.8), "rotation": [0, 270, 0], "components": [
        {"type": "MeshRenderer", "mesh": "desk_fan"}], "children": [
        {"name": "Blades", "position": [0, 0.26, 0.05],
         "components": [{"type": "MeshRenderer", "mesh": "fan_blades"},
                        {"type": "RotateObject", "axisSpeed": [0, 0, 540]}]}]})
    # The notice board by the coolers turns to whoever looks at it; a mug sign floats over them.
    o.add({"name": "NoticeBoard", "position": v(7.9, 0, 5.9), "components": [
        {"type": "MeshRenderer", "mesh": "poster_board"}, {"type": "BillboardLaub"}]})
    o.add({"name": "CoffeeSign", "position": v(4.8, 1.75, 6.2), "scale": 2.5, "components": [
        {"type": "MeshRenderer", "mesh": "office_mug", "castShadows": False},
        {"type": "SimpleFaceCamera", "fixedRotation": [0, 180, 0]}]})
    # A party balloon someone let go of drifts up out of the break room.
    o.add({"name": "LostBalloon", "position": v(6.8, 1.2, 4.6), "components": [
        {"type": "MeshRenderer", "mesh": "balloon_2"}, {"type": "movement"}]})
    # The warehouse: loose boxes wake only while the cat is inside, and the clutter on the
    # racks is drawn only then.
    clutter = []
    for i, x in enumerate([-7.5, -5.0, -1.0, 1.5, 5.0, 7.5]):
        clutter.append({"name": "Clutter%d" % (i + 1), "position": v(x + 0.45, 1.55, -6.15),
                        "components": [{"type": "MeshRenderer", "mesh": "cardboard_box"}]})
    o.add({"name": "WarehouseClutter", "children": clutter})
    loose = []
    for i, (x, z) in enumerate([(-2.6, -5.7), (-2.1, -5.75), (-2.35, -5.7), (2.7, -5.7), (3.2, -5.72)]):
        loose.append({"expand": "prop", "mesh": "cardboard_box", "name": "LooseBox%d" % (i + 1),
                      "position": v(x, 0.01 + (0.35 if i == 2 else 0), z),
                      "components": [{"type": "Rigidbody", "mass": 0.6, "isKinematic": True}]})
    o.add({"name": "Warehouse", "position": v(0, 0.8, -4.3), "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [17.5, 1.6, 5.2]},
        {"type": "Optimal"},
        {"type": "HideShowRender", "RendererOBject": {"ref": "WarehouseClutter"}}], "children": loose})
    # Flames flicker as they burn.
    for obj in o.objects:
        if obj.get("name", "").startswith("Warehouse") and "Fire" in obj.get("name", ""):
            obj["components"].append({"type": "randomRotate", "x": 0, "y": 3, "z": 0})


def menu_shade():
    """A dim veil behind the pause and end panels, shown exactly while one is open."""
    return [{"name": "MenuShade", "components": [{"type": "Canvas", "sortOrder": 9}], "children": [
        {"name": "Veil", "active": False, "components": [
            {"type": "RectTransform", "stretch": True, "size": [0, 0]},
            {"type": "Image", "color": [0.05, 0.05, 0.1, 0.45], "rounded": False}]}]},
        {"name": "MenuShadeSwitch", "components": [
            {"type": "background", "backgroundImage": {"ref": "MenuShade/Veil"},
             "UI": [{"ref": "HUD/PausePanel"}, {"ref": "HUD/EndPanel"}, {"ref": "HUD/LoadingBar"},
                    {"ref": "HUD/Banner"}]}]}]


def write(office, cat_at, fog, make_route, scene_file, replay_file):
    global SCENE
    SCENE = office.name
    scene = office.scene(cat_at, fog)
    with open(os.path.join(ROOT, "content", "scenes", scene_file), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    if "--scene-only" in sys.argv:
        return
    route = make_route()
    with open(os.path.join(ROOT, "tests", "levels", replay_file), "w") as f:
        f.write("# Replay for tests/levels (housecat --headless --scene \"%s\" --replay FILE), written by\n"
                "# content/levels/make_offices.py from the same layout as the scene.\n" % office.name)
        f.write(route.text())


if __name__ == "__main__":
    which = [a for a in sys.argv[1:] if not a.startswith("--")] or ["kancelare", "Kancelare Novy"]
    if "kancelare" in which:
        o, cat_at, fog, r = office_level("kancelare", False, "#e7e2d6", "floor_tiles", "#dfe6ec", [3, 4, 7, 5, 5])
        write(o, cat_at, fog, r, "kancelare.json", "kancelare_all_quests.txt")
    if "Kancelare Novy" in which:
        o, cat_at, fog, r = office_level("Kancelare Novy", True, "#f4f1ea", "floor_wood", "#e6e0d6", [6, 1, 0, 2, 4])
        write(o, cat_at, fog, r, "Kancelare Novy.json", "kancelare_novy_all_quests.txt")
