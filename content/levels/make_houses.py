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


HOUSES = {"dum2": dum2}

if __name__ == "__main__":
    for name in sys.argv[1:] or HOUSES:
        HOUSES[name]()
