"""Replay legs for the housecat binary: turn on the spot, walk straight at a steady 0.72 m/s, act."""
import math
import os


class Route:
    """Builds a replay: turn on the spot, walk straight at a steady 0.72 m/s, act."""
    STEP = 0.72 / 60      # metres per frame at Vertical 0.6 (speed 1.2 x 0.6; the run only builds up above 0.6)
    TURN = 180.0 / 60     # degrees per frame at Horizontal 1 (turnSpeed 180)
    def __init__(self, x, z, yaw=0.0):
        self.x, self.z, self.yaw = x, z, yaw
        self.lines = []
    def say(self, text):
        self.lines.append("# " + text)
    def turn_to(self, heading):
        d = (heading - self.yaw + 180) % 360 - 180
        if abs(d) < 1e-6: return
        frames = math.ceil(abs(d) / self.TURN - 1e-9)
        h = d / (self.TURN * frames)
        self.lines += [f"axis Horizontal {h:.6f}", f"frames {frames}", "axis Horizontal 0"]
        self.yaw = (self.yaw + d) % 360
    def walk(self, dist):
        frames = max(1, round(dist / self.STEP))
        self.lines += ["axis Vertical 0.6", f"frames {frames}", "axis Vertical 0"]
        r = math.radians(self.yaw)
        self.x += math.sin(r) * frames * self.STEP
        self.z += math.cos(r) * frames * self.STEP
    def go(self, x, z, stop_short=0.0):
        dx, dz = x - self.x, z - self.z
        dist = math.hypot(dx, dz)
        if dist < 1e-6: return
        self.turn_to(math.degrees(math.atan2(dx, dz)))
        self.walk(dist - stop_short)
    def face(self, x, z):
        self.turn_to(math.degrees(math.atan2(x - self.x, z - self.z)))
    def push(self, frames):
        """Keep walking for a while although something stops the cat (a table edge, a chair)."""
        self.lines += ["axis Vertical 0.6", f"frames {frames}"]
    def stop(self):
        self.lines += ["axis Vertical 0"]
    def scratch(self):
        self.lines += ["axis Vertical 0", "frames 2", "click HUD/Controls/Scratch", "wait 5.3"]
    def at(self, x, z):
        """The cat was stopped or moved by something: carry on from where it really is."""
        self.x, self.z = x, z
    def raw(self, *lines):
        self.lines += list(lines)
    def text(self):
        return "\n".join(self.lines) + "\n"
    def jump(self, hold_frames=1, walk_frames=0):
        """Press the HUD jump button, charge for `hold_frames`, release; keeps walking if asked."""
        b = "HUD/Controls/Jump/JumpButton"
        self.lines += [f"press {b}", f"frames {hold_frames}", f"release {b}"]


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def settle(r, scene, extra_keys=("content/levels/house_library.cpp", "content/levels/house_plan.cpp")):
    """Plays the route so far in `scene` through the built binary and carries on from where the
    cat really stands, facing the way it really faces. Results are kept under build/ (keyed by the replay, the scene file and
    the house generator), so a second run only plays what changed."""
    import hashlib, json, subprocess, tempfile
    # HOUSECAT_CONTENT plays against another content folder (a draft beside the real one).
    content = os.environ.get("HOUSECAT_CONTENT", os.path.join(ROOT, "content"))
    key_text = r.text()
    with open(os.path.join(content, "scenes", scene + ".json")) as f:
        key_text += f.read()
    for rel in tuple(extra_keys):
        with open(os.path.join(ROOT, rel)) as f:
            key_text += f.read()
    key = hashlib.sha1(key_text.encode()).hexdigest()
    cache_file = os.path.join(ROOT, "build", "route_cache_%s.json" % scene.replace(" ", "_"))
    cache = {}
    if os.path.exists(cache_file):
        with open(cache_file) as f:
            cache = json.load(f)
    if len(cache.get(key, ())) != 3:
        housecat = os.path.join(ROOT, "build", "debug", "app", "housecat")
        with tempfile.TemporaryDirectory() as tmp:
            replay, dump, profile = (os.path.join(tmp, n) for n in ("r.txt", "d.json", "p.db"))
            with open(replay, "w") as f:
                f.write(r.text())
            subprocess.run([housecat, "profile", "--profile", profile, "set", "single", "int", "1"],
                           check=True, capture_output=True)
            run = subprocess.run([housecat, "--headless", "--content", content, "--scene", scene, "--profile",
                                  profile, "--seed", "7", "--replay", replay, "--dump", dump],
                                 capture_output=True, text=True)
            if not os.path.exists(dump):
                raise RuntimeError("the run of %s left no dump:\n%s" % (scene, run.stderr[-2000:]))
            with open(dump) as f:
                d = json.load(f)
        cat = next(o for o in d["objects"] if o["path"] == "Cat")
        cache[key] = [cat["position"][0], cat["position"][2], cat["rotation"][1] % 360]
        with open(cache_file, "w") as f:
            json.dump(cache, f)
    r.at(*cache[key][:2])
    r.yaw = cache[key][2]
    return cache[key]
