"""Replay legs for the housecat binary: turn on the spot, walk straight at a steady 0.72 m/s, act."""
import math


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
