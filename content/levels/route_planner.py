"""Plans a replay that finishes a house level by playing the housecat binary as it goes.

Not part of the build. `finish_house(scene, replay_path)` loads the scene headless, reads the
dump (every object with its position, turn, scale and components), and then, one quest
object at a time, walks the cat there on a grid path around every collider at cat height,
does what the object needs (walk over a meal or a mouse, scratch a carpet or an armchair,
jump onto the table under a vase and push it off), and plays the whole replay so far again
to see where the cat really stands and what counted. An attempt that counts nothing is
dropped and the next way of doing it is tried. The replay it writes is plain text; the tests
play that, not this."""
import hashlib
import heapq
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "scenes"))
from route import Route  # noqa: E402

HOUSECAT = os.path.join(ROOT, "build", "debug", "app", "housecat")
CAT = "Cat/Kocka"
GRID = 0.1          # metres per planning square
CLEAR = 0.26        # the cat's distance from any collider while walking a path
CAT_BAND = (0.04, 0.42)   # heights at which a collider stops a walking cat


class Box:
    """A collider as a turned box on the floor plan: centre, half sizes, yaw, height range."""

    def __init__(self, name, cx, cz, hx, hz, yaw, y0, y1, path):
        self.name, self.cx, self.cz, self.hx, self.hz, self.yaw, self.y0, self.y1 = name, cx, cz, hx, hz, yaw, y0, y1
        self.path = path

    def local(self, x, z):
        r = math.radians(self.yaw)
        dx, dz = x - self.cx, z - self.cz
        return dx * math.cos(r) - dz * math.sin(r), dx * math.sin(r) + dz * math.cos(r)

    def world(self, lx, lz):
        r = math.radians(self.yaw)
        return self.cx + lx * math.cos(r) + lz * math.sin(r), self.cz - lx * math.sin(r) + lz * math.cos(r)

    def distance(self, x, z):
        lx, lz = self.local(x, z)
        ex, ez = max(abs(lx) - self.hx, 0), max(abs(lz) - self.hz, 0)
        return math.hypot(ex, ez)

    def contains(self, x, z, margin=0.0):
        lx, lz = self.local(x, z)
        return abs(lx) <= self.hx + margin and abs(lz) <= self.hz + margin


def rotate(yaw, x, z):
    r = math.radians(yaw)
    return x * math.cos(r) + z * math.sin(r), -x * math.sin(r) + z * math.cos(r)


def comp(o, type_name):
    for c in o["components"]:
        if c["type"] == type_name:
            return c
    return None


class World:
    """What a dump says: colliders at cat height, the quest objects, the cat and its counters."""

    def __init__(self, dump):
        self.dump = dump
        self.obstacles, self.tops, self.floors = [], [], []
        self.targets = []
        self.cat = None
        self.counters = {}
        for o in dump["objects"]:
            if not o["active"]:
                continue
            name, tag, path = o["name"], o["tag"], o["path"]
            if path == "Cat":
                self.cat = (o["position"][0], o["position"][1], o["position"][2], o["rotation"][1])
            if path == CAT:
                self.counters = comp(o, "kockaskript")["fields"]
            box = comp(o, "BoxCollider")
            if box and not path.startswith("Cat") and comp(o, "padani") is None:
                b = self.box_of(o, box)
                # A storey's floor is a flat box; the steps of a flight stand in the way of a cat
                # walking into their side (it climbs the ramp over them).
                flight = path.startswith("Stairs")
                if not box["fields"]["isTrigger"] and tag == "podlaha" and b.y1 - b.y0 < 0.5 and not flight:
                    self.floors.append(b)
                step = tag == "podlaha" and flight and "Ramp" not in path
                # A meal is a loose body the cat walks into, not something to walk round.
                if not box["fields"]["isTrigger"] and (tag != "podlaha" or step) and tag != "meal":
                    if not name.startswith("GIANT"):
                        self.obstacles.append(b)
                    if b.y1 - b.y0 > 0.2:
                        self.tops.append(b)
                if name.startswith("carpet") and box["fields"]["isTrigger"]:
                    self.targets.append(("carpet", path, b))
            if name.startswith("GIANT"):
                self.targets.append(("mouse", path, o["position"]))
            if tag == "meal":
                self.targets.append(("meal", path, o["position"]))
            if name.startswith(("arm", "couch", "chair")) and box and not box["fields"]["isTrigger"]:
                self.targets.append(("armchair", path, self.box_of(o, box)))
            d = comp(o, "Destructible")
            if d and d["fields"].get("Vaza") and not d["fields"].get("frac"):
                self.targets.append(("vase", path, o["position"]))

    def storeys(self):
        """Floor heights: the ground and every storey's floor above it."""
        out = [0.0]
        for f in self.floors:
            if f.y1 > 1.0 and all(abs(f.y1 - h) > 0.3 for h in out):
                out.append(round(f.y1, 2))
        return sorted(out)

    def storey_of(self, y):
        return max(h for h in self.storeys() if h <= y + 0.3)

    @staticmethod
    def box_of(o, box):
        f = box["fields"]
        s, p, yaw = o["scale"], o["position"], o["rotation"][1]
        cx, cz = rotate(yaw, f["center"][0] * s[0], f["center"][2] * s[2])
        cy = p[1] + f["center"][1] * s[1]
        hy = abs(f["size"][1] * s[1]) / 2
        return Box(o["name"], p[0] + cx, p[2] + cz, abs(f["size"][0] * s[0]) / 2, abs(f["size"][2] * s[2]) / 2,
                   yaw, cy - hy, cy + hy, o["path"])

    def support_of(self, x, y, z):
        """The piece of furniture a prop stands on: the highest top under it, below it."""
        best = None
        for b in self.tops:
            if b.contains(x, z) and y - 1.3 < b.y1 <= y + 0.05 and (best is None or b.y1 > best.y1):
                best = b
        return best


class Grid:
    """Free squares of the floor for a cat that keeps `clear` from every obstacle."""

    def __init__(self, world, clear=CLEAR, ignore=(), storey=0.0):
        # A storey's own walls and furniture: what stands in the cat's way at its height. Above
        # the ground the cat also needs a floor under it (the stairwell has none).
        band = (storey + CAT_BAND[0], storey + CAT_BAND[1])
        obstacles = [b for b in world.obstacles if b.y1 > band[0] and b.y0 < band[1]]
        floors = [f for f in world.floors if abs(f.y1 - storey) < 0.15] if storey > 0.5 else None
        xs = [b.cx for b in obstacles]
        zs = [b.cz for b in obstacles]
        self.x0, self.z0 = min(xs) - 2, min(zs) - 2
        self.nx = int((max(xs) - self.x0 + 2) / GRID) + 1
        self.nz = int((max(zs) - self.z0 + 2) / GRID) + 1
        # `free` keeps the full clearance; `loose` only the cat's own radius, walked at a high
        # cost, so a cat pushed into a tight spot can still get out of it.
        self.free = [[True] * self.nz for _ in range(self.nx)]
        self.loose = [[True] * self.nz for _ in range(self.nx)]
        if floors is not None:
            for i in range(self.nx):
                for j in range(self.nz):
                    px, pz = self.point(i, j)
                    if not all(any(f.contains(px + dx, pz + dz) for f in floors)
                               for dx in (-0.12, 0.12) for dz in (-0.12, 0.12)):
                        self.free[i][j] = self.loose[i][j] = False
        for b in obstacles:
            if b.path in ignore:
                continue
            reach = max(b.hx, b.hz) * 1.5 + clear + GRID
            i0, i1 = self.index(b.cx - reach, b.cz - reach), self.index(b.cx + reach, b.cz + reach)
            for i in range(max(i0[0], 0), min(i1[0] + 1, self.nx)):
                for j in range(max(i0[1], 0), min(i1[1] + 1, self.nz)):
                    if self.loose[i][j]:
                        d = b.distance(*self.point(i, j))
                        if d < clear:
                            self.free[i][j] = False
                        if d < 0.19:
                            self.loose[i][j] = False

    def index(self, x, z):
        return int(round((x - self.x0) / GRID)), int(round((z - self.z0) / GRID))

    def point(self, i, j):
        return self.x0 + i * GRID, self.z0 + j * GRID

    def ok(self, i, j):
        return 0 <= i < self.nx and 0 <= j < self.nz and self.free[i][j]

    def passable(self, i, j):
        return 0 <= i < self.nx and 0 <= j < self.nz and self.loose[i][j]

    def free_at(self, x, z):
        return self.ok(*self.index(x, z))

    def nearest_free(self, x, z, limit=1.0):
        i, j = self.index(x, z)
        best = None
        r = int(limit / GRID)
        for di in range(-r, r + 1):
            for dj in range(-r, r + 1):
                if self.ok(i + di, j + dj):
                    d = math.hypot(di, dj)
                    if best is None or d < best[0]:
                        best = (d, i + di, j + dj)
        return None if best is None else self.point(best[1], best[2])

    def best_goal(self, dist, x, z, radius):
        """The reachable square nearest to (x, z) within `radius`, a short walk breaking ties."""
        i, j = self.index(x, z)
        r = int(radius / GRID)
        best = None
        for di in range(-r, r + 1):
            for dj in range(-r, r + 1):
                d = dist.get((i + di, j + dj))
                if d is None or not self.ok(i + di, j + dj):
                    continue
                score = math.hypot(di, dj) * 20 + d
                if best is None or score < best[0]:
                    best = (score, (i + di, j + dj))
        return None if best is None else best[1]

    def distances(self, x, z):
        """Walking distance from (x, z) to every reachable square (Dijkstra, 8 neighbours)."""
        s = self.index(x, z)
        if not self.passable(*s):
            start = self.nearest_free(x, z, 0.6)
            if start is None:
                return {}, None
            s = self.index(*start)
        dist = {s: 0.0}
        prev = {}
        heap = [(0.0, s)]
        while heap:
            d, (i, j) = heapq.heappop(heap)
            if d > dist[(i, j)]:
                continue
            for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
                n = (i + di, j + dj)
                if not self.passable(*n):
                    continue
                if di and dj and not (self.passable(i + di, j) and self.passable(i, j + dj)):
                    continue
                nd = d + math.hypot(di, dj) * (1 if self.ok(*n) else 6)
                if nd < dist.get(n, 1e18):
                    dist[n] = nd
                    prev[n] = (i, j)
                    heapq.heappush(heap, (nd, n))
        return dist, prev

    def line_free(self, a, b):
        """Free all along, or at least passable where the line is still in a tight spot at `a`."""
        n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) / (GRID / 2)))
        tight = True
        for k in range(n + 1):
            i, j = self.index(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n)
            if self.ok(i, j):
                tight = False
            elif not (tight and self.passable(i, j)):
                return False
        return True

    def path(self, prev, start, goal):
        """The squares from start to goal, pulled straight wherever the line stays free."""
        cells = [goal]
        while cells[-1] in prev:
            cells.append(prev[cells[-1]])
        pts = [start] + [self.point(*c) for c in reversed(cells)]
        out = [pts[0]]
        k = 0
        while k < len(pts) - 1:
            m = len(pts) - 1
            while m > k + 1 and not self.line_free(pts[k], pts[m]):
                m -= 1
            out.append(pts[m])
            k = m
        return out[1:]


def run(scene, text, extra=()):
    """Plays `text` in `scene` headless (seed 7, single player) and returns the dump."""
    with tempfile.TemporaryDirectory() as tmp:
        replay, dump, profile = (os.path.join(tmp, n) for n in ("r.txt", "d.json", "p.db"))
        with open(replay, "w") as f:
            f.write(text)
        # As the level runs of tests/levels start: single player, English.
        for key, value in (("single", "1"), ("language", "10")):
            subprocess.run([HOUSECAT, "profile", "--profile", profile, "set", key, "int", value],
                           check=True, capture_output=True)
        p = subprocess.run([HOUSECAT, "--headless", "--scene", scene, "--profile", profile, "--seed", "7",
                            "--replay", replay, "--dump", dump, *extra], capture_output=True, text=True)
        if not os.path.exists(dump):
            raise RuntimeError("%s: no dump\n%s" % (scene, p.stderr[-2000:]))
        with open(dump) as f:
            return json.load(f)


class Planner:
    QUESTS = {"carpet": "koberce", "mouse": "mysi", "meal": "food", "armchair": "armchair", "vase": "vases"}
    DONE = {"carpet": "koberceDone", "mouse": "mysiDone", "meal": "foodDone", "armchair": "armChairDone",
            "vase": "vaseDone"}

    def __init__(self, scene, log=print):
        self.scene, self.log = scene, log
        self.cache_file = os.path.join(ROOT, "build", "house_route_%s.json" % scene)
        self.cache = {}
        if os.path.exists(self.cache_file):
            with open(self.cache_file) as f:
                self.cache = json.load(f)
        with open(os.path.join(ROOT, "content", "scenes", scene + ".json")) as f:
            self.scene_key = hashlib.sha1(f.read().encode()).hexdigest()
        self.runs = 0
        self.storey = 0.0

    def play(self, r):
        """The world after the replay so far, kept by replay and scene text."""
        text = r.text() + "frames 1\n"
        key = hashlib.sha1((self.scene_key + text).encode()).hexdigest()
        if key not in self.cache:
            self.runs += 1
            w = World(run(self.scene, text))
            self.cache[key] = {"cat": w.cat, "counters": {k: w.counters[k] for k in
                                                         list(self.QUESTS.values()) + list(self.DONE.values())
                                                         + ["konec"]},
                               "gone": []}
            self.cache[key]["targets"] = [(k, p) for k, p, _ in w.targets]
            self.worlds[key] = w
            with open(self.cache_file, "w") as f:
                json.dump(self.cache, f)
        return key

    # ---- the moves ----
    def walk_to(self, r, grid, x, z, radius=0.8):
        dist, prev = grid.distances(r.x, r.z)
        goal = grid.best_goal(dist, x, z, radius)
        if goal is None:
            return False
        for (px, pz) in grid.path(prev, (r.x, r.z), goal):
            r.go(px, pz)
        return True

    def attempts(self, world, kind, path, where):
        """Ways of doing one quest object, each a function that extends a route."""
        grid = self.grid
        if kind in ("meal", "mouse"):
            x, z = where[0], where[2]

            def walk_over(r):
                if not self.walk_to(r, grid, x, z):
                    return False
                if math.hypot(r.x - x, r.z - z) > 0.05:
                    r.go(x, z)
                return True
            return [walk_over]
        if kind == "carpet":
            b = where
            spots = [(b.cx, b.cz)] + [b.world(sx * b.hx * 0.5, sz * b.hz * 0.5) for sx in (-1, 1) for sz in (-1, 1)]
            out = []
            for (x, z) in spots:
                def scratch_here(r, x=x, z=z):
                    if not grid.free_at(x, z) or not self.walk_to(r, grid, x, z):
                        return False
                    r.scratch()
                    return True
                out.append(scratch_here)
            return out
        if kind == "armchair":
            b = where
            out = []
            # Up to the middle of a side, or along it towards either end when that is tight.
            spots = []
            for (lx, lz) in [(0, 1), (0, -1), (1, 0), (-1, 0)]:
                for along in (0.0, 0.5, -0.5, 0.8, -0.8):
                    ax = lx * (b.hx + CLEAR + 0.04) + (0 if lx else along * b.hx)
                    az = lz * (b.hz + CLEAR + 0.04) + (0 if lz else along * b.hz)
                    ex, ez = b.world(ax, az)
                    fx, fz = b.world(0 if lx else ax, 0 if lz else az)
                    if grid.free_at(ex, ez):
                        spots.append((ex, ez, fx, fz))
            for (ex, ez, fx, fz) in spots[:6]:
                def scratch_chair(r, ex=ex, ez=ez, fx=fx, fz=fz):
                    if not self.walk_to(r, grid, ex, ez, 0.15):
                        return False
                    r.face(fx, fz)
                    r.push(25)
                    r.scratch()
                    return True
                out.append(scratch_chair)
            return out
        if kind == "vase":
            x, y, z = where
            s = world.support_of(x, y, z)
            if s is None:
                return []
            out = []
            lx, lz = s.local(x, z)
            # Push along the short way off first: the vase has least to travel.
            dirs = sorted([(1, 0), (-1, 0), (0, 1), (0, -1)],
                          key=lambda d: (s.hx - lx * d[0]) if d[0] else (s.hz - lz * d[1]))
            top = s.y1 - self.storey
            charge = 6 if top < 0.8 else 8 if top < 0.95 else 10
            wide = Grid(world, 0.06, storey=self.storey)

            def over_edge(dx, dz, past):
                half = s.hx if dx else s.hz
                return s.world(dx * (half + past) if dx else lx, dz * (half + past) if dz else lz)

            def climb(r, cx, cz, fx, fz, extra):
                if not self.walk_to(r, grid, cx, cz):
                    return False
                r.turn_to(math.degrees(math.atan2(fx - cx, fz - cz)))
                r.push(20)
                r.jump(charge)
                return True

            for (dx, dz) in dirs:
                fx, fz = over_edge(dx, dz, 0.25)
                if not wide.free_at(fx, fz):
                    continue
                for back in (0.32, 0.5):
                    def push_off(r, dx=dx, dz=dz, back=back, fx=fx, fz=fz):
                        sx, sz = over_edge(-dx, -dz, back)
                        if not grid.free_at(sx, sz) or not climb(r, sx, sz, fx, fz, 0):
                            return False
                        half = s.hx if dx else s.hz
                        # over the whole top and off its far edge, behind the vase
                        r.push(int((back + 2 * half + 0.35) / Route.STEP) + 10)
                        r.stop()
                        r.raw("frames 30")
                        return True
                    out.append(push_off)
            # Or climb on from a side and walk round behind the vase on the table top.
            for (dx, dz) in dirs:
                fx, fz = over_edge(dx, dz, 0.25)
                if not wide.free_at(fx, fz):
                    continue
                bx, bz = s.world(lx - dx * 0.3, lz - dz * 0.3)
                if not s.contains(bx, bz, -0.12):
                    continue
                for (cx, cz) in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
                    if (cx, cz) in ((dx, dz), (-dx, -dz)):
                        continue
                    def side_push(r, dx=dx, dz=dz, cx=cx, cz=cz, fx=fx, fz=fz, bx=bx, bz=bz):
                        half = s.hx if cx else s.hz
                        ax, az = s.world(cx * (half + 0.32) if cx else lx - dx * 0.3,
                                         cz * (half + 0.32) if cz else lz - dz * 0.3)
                        tx, tz = s.world(cx * (half - 0.25) if cx else lx - dx * 0.3,
                                         cz * (half - 0.25) if cz else lz - dz * 0.3)
                        if not grid.free_at(ax, az) or not climb(r, ax, az, tx, tz, 0):
                            return False
                        r.push(int(0.45 / Route.STEP))
                        r.stop()
                        r.raw("frames 20")
                        key = self.play(r)
                        cat = self.cache[key]["cat"]
                        if cat[1] < s.y1 - 0.1:
                            return False
                        r.at(cat[0], cat[2])
                        r.go(bx, bz)
                        r.turn_to(math.degrees(math.atan2(fx - r.x, fz - r.z)))
                        r.push(int((math.hypot(fx - r.x, fz - r.z) + 0.4) / Route.STEP))
                        r.stop()
                        r.raw("frames 30")
                        return True
                    out.append(side_push)
            return out
        return []

    def cost_of(self, t, dist):
        k, p, wh = t
        px, pz = (wh.cx, wh.cz) if isinstance(wh, Box) else (wh[0], wh[2])
        g = self.grid.best_goal(dist, px, pz, 1.5)
        return 1e9 if g is None else dist[g] * GRID

    def storey_of_target(self, world, wh):
        return world.storey_of(wh.y0 if isinstance(wh, Box) else wh[1])

    def reachable(self, world, x, z, storey):
        grid = Grid(world, storey=storey)
        dist, _ = grid.distances(x, z)
        out = set()
        for k, p, wh in world.targets:
            if self.storey_of_target(world, wh) != storey:
                continue
            px, pz = (wh.cx, wh.cz) if isinstance(wh, Box) else (wh[0], wh[2])
            if grid.best_goal(dist, px, pz, 1.5) is not None:
                out.add(p)
        return out

    def flights(self):
        """The scene's stairs: (foot x, z, top x, z, heading) of each flight."""
        with open(os.path.join(ROOT, "content", "scenes", self.scene + ".json")) as f:
            scene = json.load(f)
        out = []
        for o in scene["objects"]:
            if o.get("expand") == "stairs":
                h = o.get("heading", 0)
                dx, dz = math.sin(math.radians(h)), math.cos(math.radians(h))
                fx, fz = o["from"]
                run_ = o["run"]
                out.append((fx - dx * 0.8, fz - dz * 0.8, fx + dx * (run_ + 0.7), fz + dz * (run_ + 0.7), h, run_))
        return out

    def take_stairs(self, r, world, up):
        """Walks to a flight's foot (or top) and along it to the other storey; plays it."""
        for (bx, bz, tx, tz, heading, run_) in self.flights():
            trial = Route(r.x, r.z, r.yaw)
            trial.lines = list(r.lines)
            trial.say("the stairs %s" % ("up" if up else "down"))
            start, end = ((bx, bz), (tx, tz)) if up else ((tx, tz), (bx, bz))
            if not self.walk_to(trial, self.grid, *start, 0.3):
                continue
            trial.go(*end)
            trial.raw("frames 20")
            key = self.play(trial)
            cat = self.cache[key]["cat"]
            w2 = self.worlds.get(key) or World(run(self.scene, trial.text() + "frames 1\n"))
            if (w2.storey_of(cat[1]) > self.storey) == up and w2.storey_of(cat[1]) != self.storey:
                trial.at(cat[0], cat[2])
                trial.yaw = cat[3] % 360
                self.log("  stairs   %-28s -> storey at %.2f  (cat at %.2f, %.2f)" % (
                    "up" if up else "down", w2.storey_of(cat[1]), cat[0], cat[2]))
                return trial, w2
        return None, None

    def finish(self):
        self.worlds = {}
        w0 = World(run(self.scene, "frames 1\n"))
        x, _, z, yaw = w0.cat
        r = Route(x, z, yaw % 360)
        r.say("%s: every house quest, walked, jumped, scratched and pushed, up to the end panel." % self.scene)
        world = w0
        failed = set()
        trips = 0  # stair trips since the last quest object done
        while True:
            self.storey = world.storey_of(world.cat[1])
            self.grid = Grid(world, storey=self.storey)
            c = world.counters
            if c.get("konec"):
                break
            open_kinds = {k for k, done in self.DONE.items() if not c[done]}
            todo = [(k, p, wh) for (k, p, wh) in world.targets if k in open_kinds and p not in failed]
            if not todo:
                raise RuntimeError("%s: quests left %s but nothing more to do (failed: %s)" %
                                   (self.scene, sorted(open_kinds), sorted(failed)))
            dist, _ = self.grid.distances(r.x, r.z)
            here = [t for t in todo if self.storey_of_target(world, t[2]) == self.storey]
            if not here or min(self.cost_of(t, dist) for t in here) >= 1e9:
                others = [t for t in todo if self.storey_of_target(world, t[2]) != self.storey]
                if others and trips < 2:
                    trips += 1
                    up = max(self.storey_of_target(world, t[2]) for t in others) > self.storey
                    moved, w2 = self.take_stairs(r, world, up)
                    if moved:
                        r, world = moved, w2
                        continue
            todo = here or todo

            def cost(t):
                return self.cost_of(t, dist)
            todo.sort(key=cost)
            kind, path, where = todo[0]
            if cost(todo[0]) >= 1e9:
                with open(os.path.join(ROOT, "build", "house_route_%s_partial.txt" % self.scene), "w") as f:
                    f.write(r.text())
                raise RuntimeError("%s: %s %s cannot be reached" % (self.scene, kind, path))
            field = self.QUESTS[kind]
            before = c[field]
            done = False
            for attempt in self.attempts(world, kind, path, where):
                trial = Route(r.x, r.z, r.yaw)
                trial.lines = list(r.lines)
                trial.say("%s %s" % (kind, path.split("/")[-1]))
                if not attempt(trial):
                    continue
                key = self.play(trial)
                after = self.cache[key]["counters"]
                cat = self.cache[key]["cat"]
                if after[field] > before and abs(cat[1] - self.storey) < 0.12:
                    w2 = self.worlds.get(key) or World(run(self.scene, trial.text() + "frames 1\n"))
                    lost = (self.reachable(world, r.x, r.z, self.storey) - self.reachable(w2, cat[0], cat[2], self.storey)
                            - {path})
                    lost &= {p for _, p, _ in w2.targets}
                    if lost:
                        self.log("  %-8s %-28s leaves the cat cut off from %s" % (kind, path, sorted(lost)[:3]))
                        continue
                    trial.at(cat[0], cat[2])
                    trial.yaw = cat[3] % 360
                    trial.raw("expect %s kockaskript %s %d" % (CAT, field, after[field]))
                    r = trial
                    world = w2
                    self.log("  %-8s %-28s -> %s %d  (cat at %.2f, %.2f)" % (kind, path, field, after[field],
                                                                             cat[0], cat[2]))
                    done = True
                    trips = 0
                    break
            if not done:
                self.log("  %-8s %-28s could not be done" % (kind, path))
                with open(os.path.join(ROOT, "build", "house_route_%s_stuck.txt" % self.scene), "w") as f:
                    f.write(r.text())
                failed.add(path)
        r.raw("frames 5", "expect %s kockaskript konec true" % CAT)
        return r


def finish_house(scene, replay_path, log=print):
    p = Planner(scene, log)
    r = p.finish()
    with open(replay_path, "w") as f:
        f.write("# %s: every house quest played to the end panel (housecat --headless --scene %s --replay FILE).\n"
                "# Written by content/levels/route_planner.py, which walked it through the binary.\n"
                % (scene, scene))
        f.write(r.text())
    log("%s: %d runs, replay %s" % (scene, p.runs, replay_path))


if __name__ == "__main__":
    # python3 content/levels/route_planner.py SCENE... writes tests/levels/SCENE_all_quests.txt
    for name in sys.argv[1:]:
        finish_house(name, os.path.join(ROOT, "tests", "levels", name + "_all_quests.txt"))
