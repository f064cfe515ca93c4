#!/usr/bin/env python3
"""Writes the replays that finish the houses: python3 content/levels/make_houses.py [scene...]

Not part of the build. Each house's route is a list of legs (turn, walk, push, jump, act);
after every push or jump `settle` plays the route so far through the built binary
(build/debug/app/housecat) to learn where the cat really stands, so the replay matches the
house it was made with. The replays land in tests/levels/<scene>_all_quests.txt."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "scenes"))
from route import Route, settle  # noqa: E402


def squares(scene, ch, block=0):
    """World (x, z) of the centres of the squares marked `ch` in the plan of the scene's
    house block number `block`, in reading order: route legs can aim at the furniture."""
    import json
    content = os.environ.get("HOUSECAT_CONTENT", os.path.join(ROOT, "content"))
    with open(os.path.join(content, "scenes", scene + ".json")) as f:
        houses = [o for o in json.load(f)["objects"] if o.get("expand") == "house"]
    h = houses[block]
    cell = h.get("cell", 0.5)
    rows = h["plan"]
    ox, oz = h.get("origin", (-0.5 * max(map(len, rows)) * cell, 0.5 * len(rows) * cell))
    return [(ox + (c + 0.5) * cell, oz - (r + 0.5) * cell)
            for r, row in enumerate(rows) for c, x in enumerate(row) if x == ch]


class House:
    """A route through one house with the running quest totals, checked as it goes."""

    def __init__(self, scene, x, z, yaw=0.0):
        self.scene, self.r, self.n = scene, Route(x, z, yaw), {}

    def count(self, field, by=1):
        self.n[field] = self.n.get(field, 0) + by
        self.r.raw("expect Cat/Kocka kockaskript %s %d" % (field, self.n[field]))

    def path(self, *points):
        for x, z in points:
            self.r.go(x, z)

    def carpet(self, x, z):
        self.r.say("scratch the carpet at %.2f, %.2f" % (x, z))
        self.r.go(x, z)
        self.r.scratch()
        self.count("koberce")

    def food(self, *points):
        for x, z in points:
            self.r.go(x, z)
            self.r.raw("frames 2")
            self.count("food")
        settle(self.r, self.scene)

    def mouse(self, x, z):
        self.r.say("catch the mouse at %.2f, %.2f" % (x, z))
        self.r.go(x, z)
        self.r.raw("frames 4")
        self.count("mysi")
        settle(self.r, self.scene)

    def armchair(self, x, z, heading, push=30):
        """Walk into a chair from (x, z) heading `heading`, then scratch it."""
        self.r.say("scratch the chair beyond %.2f, %.2f" % (x, z))
        self.r.go(x, z)
        self.r.turn_to(heading)
        self.r.push(push)
        self.r.stop()
        settle(self.r, self.scene)
        self.r.scratch()
        self.count("armchair")

    def vase(self, x, z, heading, run=20, hold=6, walk=110, vases=1):
        """From (x, z) run at a table or counter heading `heading`, jump on and push on over it:
        the vase on its far end goes over the edge."""
        self.r.say("the vase beyond %.2f, %.2f" % (x, z))
        self.r.go(x, z)
        self.r.turn_to(heading)
        self.r.push(run)
        self.r.jump(hold)
        self.r.push(walk)
        self.r.stop()
        self.r.raw("frames 30")
        settle(self.r, self.scene)
        self.count("vases", vases)

    def finish(self):
        self.r.raw("frames 60", "expect Cat/Kocka kockaskript konec true")

    def write(self, title):
        head = ("# %s: %s\n# Replay for tests/levels (housecat --headless --scene %s --replay FILE), written by\n"
                "# content/levels/make_houses.py; positions in comments are metres (x, z).\n") % (
                    self.scene, title, self.scene)
        out = os.path.join(ROOT, "tests", "levels", self.scene + "_all_quests.txt")
        with open(out, "w") as f:
            f.write(head + self.r.text())
        print("wrote", out)


def dum2():
    h = House("dum2", -2.25, -0.25)
    r = h.r
    h.carpet(-2.5, 0.75)
    h.armchair(-3.8, 1.75, 270)
    r.go(-3.5, 2.75)
    h.armchair(-1.8, 2.75, 0)
    r.go(-1.8, 1.4)
    h.vase(-0.75, 0.05, 180)
    r.go(-1.6, 0.4)
    r.go(-3.6, 0.4)
    h.vase(-4.75, 0.45, 180)
    r.go(-3.6, -0.5)
    h.carpet(-2.25, -1.75)
    h.armchair(-3.8, -2.25, 270)
    h.mouse(-1.25, -2.75)
    r.say("into the bedroom")
    r.go(-0.5, -2.25)
    r.go(1.0, -2.25)
    h.food((1.75, -2.25))
    h.carpet(1.75, -1.25)
    h.food((1.25, -0.6))
    h.vase(2.75, -0.45, 180)
    h.armchair(1.9, -2.6, 225)
    r.go(2.3, -1.0)
    h.mouse(5.25, -0.75)
    r.say("back through the living room into the kitchen")
    r.go(2.3, -1.0)
    r.go(1.0, -2.25)
    r.go(-0.6, -2.25)
    r.go(-1.6, -2.0)
    r.go(-1.6, 0.6)
    r.go(-0.6, 2.25)
    r.go(0.7, 2.25)
    r.go(0.7, 1.2)
    h.food((1.25, 0.75), (2.25, 0.75), (3.25, 0.75), (4.75, 1.25))
    h.mouse(5.25, 0.75)
    r.go(5.2, 3.0)
    h.food((4.25, 3.3))
    h.vase(4.25, 3.4, 180)
    r.go(3.5, 3.4)
    h.vase(2.7, 3.45, 180, hold=8)
    r.go(2.0, 3.4)
    h.vase(1.2, 3.45, 180, hold=8)
    h.finish()
    h.write("every house quest done, up to the end panel.")


def dum3():
    h = House("dum3", -3.75, 0.25, 90)
    r = h.r
    h.food((-1.75, 0.25))
    r.say("into the living room")
    r.go(-3.5, 0.25)
    r.go(-3.5, 1.4)
    h.carpet(-2.75, 2.25)
    h.armchair(-4.6, 2.25, 270)
    h.armchair(-3.5, 2.6, 0)
    r.go(-3.5, 2.7)
    r.go(-1.0, 3.3)
    h.mouse(0.25, 3.75)
    h.vase(-0.25, 3.5, 180)
    r.say("out round the television into the hall")
    r.go(-1.0, 2.0)
    r.go(-3.5, 1.6)
    r.go(-3.5, 0.25)
    h.food((1.75, -0.25))
    r.say("into the kitchen")
    r.go(3.5, 0.25)
    r.go(3.5, 1.4)
    h.food((2.25, 1.25), (1.25, 1.25))
    r.go(1.0, 1.4)
    r.go(1.0, 3.5)
    h.mouse(1.25, 3.75)
    h.vase(1.75, 3.5, 180, hold=8)
    r.go(2.5, 1.4)
    r.go(2.5, 3.4)
    h.food((3.75, 3.75))
    h.vase(3.25, 3.5, 180, hold=8)
    r.go(4.0, 1.3)
    h.food((5.25, 1.25))
    r.go(5.55, 3.0)
    h.food((4.75, 3.25))
    h.vase(4.75, 3.5, 180)
    r.say("out to the study")
    r.go(3.5, 1.3)
    r.go(3.5, 0.0)
    r.go(4.0, -0.25)
    r.go(4.0, -1.4)
    h.carpet(3.75, -2.25)
    h.armchair(3.95, -2.55, 225)
    h.vase(5.45, -3.7, 0, run=50)
    r.say("off the desk's far end, away from the mouse")
    r.walk(0.6)
    settle(r, h.scene)
    r.go(4.6, -1.5)
    h.mouse(4.25, -3.75)
    r.say("along the hall to the bedroom")
    r.go(4.6, -2.0)
    r.go(4.0, -0.6)
    r.go(4.0, -0.25)
    r.go(-4.0, -0.25)
    r.go(-4.0, -1.4)
    h.carpet(-3.25, -1.75)
    h.vase(-2.25, -3.2, 0, run=50)
    h.armchair(-3.75, -2.4, 180)
    h.finish()
    h.write("every house quest done, up to the end panel.")


def dum4():
    h = House("dum4", -2.75, 2.0)
    r = h.r
    h.carpet(-2.75, 1.25)
    h.food((-3.25, 2.25), (-3.25, 0.75), (-1.25, 0.75))
    h.armchair(-0.45, 1.45, 135)
    r.go(0.7, 1.5)
    r.go(0.7, 3.3)
    h.food((-0.25, 3.75))
    h.mouse(0.25, 4.25)
    h.vase(-1.75, 4.1, 180)
    r.go(-4.1, 2.0)
    r.go(-4.1, 4.1)
    h.vase(-4.75, 4.1, 180, hold=8)
    r.go(-5.5, 2.0)
    r.go(-5.5, 4.1)
    h.vase(-6.25, 4.1, 180, hold=8)
    r.say("a charged jump up the fridge's side onto its top, and the vase off its far edge")
    r.go(-5.4, 2.0)
    r.go(-4.1, 2.0)
    h.vase(-4.1, 4.15, 90, hold=35, walk=90)
    r.say("down off the fridge and into the pantry")
    r.walk(0.5)
    settle(r, h.scene)
    r.go(-2.6, 2.0)
    r.go(-4.35, 0.3)
    r.go(-4.35, -1.0)
    h.food((-3.25, -1.25))
    h.vase(-6.25, -3.2, 0, run=50, hold=8)
    h.food((-5.75, -3.75))
    h.mouse(-2.75, -4.25)
    r.say("back through the kitchen to the parlour")
    r.go(-4.35, -1.0)
    r.go(-4.35, 0.3)
    r.go(-2.0, 1.65)
    r.go(0.9, 1.65)
    r.go(2.0, 1.8)
    h.carpet(4.25, 2.25)
    h.armchair(3.4, 3.0, 0)
    h.armchair(5.5, 2.75, 90)
    h.food((6.25, 0.75))
    r.say("into the bedroom")
    r.go(4.0, 0.3)
    r.go(4.0, -0.9)
    r.go(2.6, -1.0)
    h.vase(2.6, -1.75, 90, run=30)
    r.go(2.5, -2.6)
    h.carpet(1.25, -1.75)
    h.armchair(-0.05, -3.05, 225)
    h.mouse(-1.25, -0.75)
    h.finish()
    h.write("every house quest done, up to the end panel.")


def dum5():
    h = House("dum5", -2.25, 0.5)
    r = h.r
    h.carpet(-2.75, 1.25)
    h.armchair(-4.1, 1.75, 270)
    h.armchair(-3.6, 2.6, 0)
    r.go(-3.6, 2.9)
    r.go(-1.5, 2.7)
    h.vase(-0.75, 1.1, 180)
    h.mouse(-0.25, -3.75)
    r.say("into the hall and the kitchen")
    r.go(-0.3, -1.75)
    r.go(1.0, -1.75)
    h.food((1.75, -0.75))
    r.go(3.0, -0.3)
    r.go(3.0, 1.0)
    h.food((4.25, 1.25))
    h.mouse(5.25, 0.75)
    h.food((1.75, 0.75), (0.75, 0.75))
    r.go(0.8, 1.2)
    h.food((0.8, 3.25))
    h.vase(1.75, 3.4, 180, hold=8)
    r.go(2.5, 1.3)
    r.go(2.5, 3.4)
    h.vase(3.25, 3.4, 180, hold=8)
    r.go(4.0, 1.3)
    r.go(4.0, 3.4)
    h.vase(4.75, 3.4, 180)
    r.say("up the stairs")
    r.go(4.0, 1.3)
    r.go(3.0, 1.0)
    r.go(3.0, -0.3)
    r.go(1.0, -2.0)
    r.go(0.9, -3.25)
    r.turn_to(90)
    r.walk(4.4)
    settle(r, h.scene)
    r.go(5.25, -2.0)
    h.food((4.25, -1.25))
    r.go(3.0, -0.3)
    r.go(3.0, 1.0)
    h.food((2.25, 2.75))
    r.say("the kids' room")
    r.go(3.0, 1.0)
    r.go(3.0, -0.3)
    r.go(1.0, -0.75)
    r.go(-0.75, -0.6)
    h.vase(-0.75, -0.4, 180, run=40)
    h.carpet(-2.75, -1.75)
    h.armchair(-4.05, -2.55, 225)
    h.mouse(-0.75, -3.75)
    r.say("the main bedroom")
    r.go(-3.0, -1.0)
    r.go(-3.0, -0.3)
    r.go(-3.0, 1.0)
    h.carpet(-2.25, 2.25)
    h.armchair(-1.4, 1.25, 90)
    r.go(-2.6, 2.4)
    h.vase(-2.6, 3.25, 90, run=30)
    h.finish()
    h.write("every house quest done over both storeys, up to the end panel.")


def dum6():
    h = House("dum6", 0.0, -0.75)
    r = h.r
    r.go(0.9, 0.4)
    r.go(0.9, 1.5)
    h.carpet(-0.25, 2.25)
    h.armchair(-0.6, 3.0, 0)
    h.armchair(1.2, 2.75, 90)
    h.food((1.25, 3.75))
    r.go(0.6, 2.6)
    h.food((-1.75, 1.25))
    r.say("the sleeping corner")
    r.go(-1.6, 2.5)
    r.go(-3.0, 2.5)
    h.carpet(-4.75, 1.75)
    h.mouse(-7.25, 0.75)
    r.go(-4.9, 2.6)
    h.vase(-4.9, 3.75, 90, run=30)
    r.say("across to the kitchen")
    r.go(-3.6, 2.5)
    r.go(-1.6, 2.5)
    r.go(1.5, 1.75)
    r.go(3.3, 1.75)
    h.food((3.75, 1.25), (6.25, 1.25))
    h.mouse(7.25, 0.75)
    r.go(3.1, 1.5)
    r.go(3.1, 4.1)
    h.vase(3.75, 4.1, 180, hold=8)
    r.go(4.6, 1.4)
    r.go(4.6, 4.1)
    h.vase(5.25, 4.1, 180, hold=8)
    r.go(5.9, 1.4)
    r.say("a charged jump onto the fridge")
    h.vase(5.9, 4.15, 90, hold=35, walk=90)
    r.turn_to(270)
    r.walk(0.8)
    r.raw("frames 20")
    settle(r, h.scene)
    r.go(4.2, 1.5)
    r.go(2.75, 1.75)
    r.go(1.5, 1.75)
    settle(r, h.scene)
    r.go(1.5, 0.0)
    h.vase(0.25, -0.9, 180, run=30)
    h.food((-1.75, -2.25))
    h.armchair(-0.9, -2.6, 180)
    r.say("the bathroom")
    r.go(-0.9, -1.0)
    r.go(3.0, -0.75)
    r.go(5.5, -0.75)
    r.go(5.5, -2.0)
    h.food((6.25, -3.25))
    r.say("the study")
    r.go(5.5, -2.0)
    r.go(5.5, -0.75)
    r.go(-2.5, -0.75)
    r.go(-2.5, -3.0)
    r.go(-4.2, -3.0)
    h.mouse(-3.75, -4.25)
    h.carpet(-5.25, -2.25)
    h.food((-4.75, -1.75))
    h.armchair(-6.55, -2.45, 315)
    r.go(-4.7, -3.0)
    h.vase(-4.7, -3.75, 270, run=40, hold=8)
    h.finish()
    h.write("every house quest done, up to the end panel.")


HOUSES = {"dum2": dum2, "dum3": dum3, "dum4": dum4, "dum5": dum5, "dum6": dum6}

if __name__ == "__main__":
    for name in sys.argv[1:] or HOUSES:
        HOUSES[name]()
