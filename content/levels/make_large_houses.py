#!/usr/bin/env python3
"""Writes the replays that finish the third series of houses ("__dum1" ...):
python3 content/levels/make_large_houses.py [scene...]

Not part of the build. The legs and quest stops are those of make_houses.py; these houses add
stairs between their storeys. Each replay lands in tests/levels/<scene>_all_quests.txt."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_houses import House as SmallHouse, settle  # noqa: E402


class House(SmallHouse):
    """A house of this series: its replay names this script as the one that wrote it."""

    def write(self, title):
        super().write(title)
        out = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                           "tests", "levels", self.scene + "_all_quests.txt")
        with open(out) as f:
            text = f.read()
        with open(out, "w") as f:
            f.write(text.replace("content/levels/make_houses.py", "content/levels/make_large_houses.py", 1))


def climb(h, foot, heading, length):
    """From the foot of a flight (x, z), turn up it and walk `length` metres to the top."""
    r = h.r
    r.say("up the stairs from %.2f, %.2f" % foot)
    r.go(*foot)
    r.turn_to(heading)
    r.walk(length)
    r.stop()
    settle(r, h.scene)


def dum1():
    """The tall town house: living room, kitchen and hall below, bedroom and study above."""
    h = House("__dum1", 3.0, -0.6, 270)
    r = h.r
    h.carpet(3.0, -0.75)
    h.food((1.25, -0.25))
    r.go(4.75, -2.2)
    h.vase(4.75, -2.2, 0, run=40)
    r.say("into the kitchen")
    r.go(3.0, 0.0)
    r.go(3.0, 1.3)
    h.food((2.75, 1.25), (4.75, 1.25))
    r.go(4.75, 2.6)
    h.food((4.75, 3.25))
    h.mouse(5.25, 3.75)
    r.go(3.7, 3.45)
    h.vase(3.7, 3.45, 180, hold=8)
    r.go(2.75, 2.0)
    h.food((2.75, 3.75))
    r.go(1.7, 3.45)
    h.vase(1.7, 3.45, 180, hold=8)
    r.go(1.0, 1.3)
    h.food((1.25, 1.75))
    r.say("through to the living room")
    r.go(0.9, 2.5)
    h.armchair(0.4, 2.5, 270, push=100)
    r.go(-0.45, 3.5)
    h.armchair(-0.45, 3.5, 270, push=60)
    r.go(-0.45, 1.2)
    h.carpet(-2.5, 1.2)
    h.armchair(-3.6, 1.6, 290, push=60)
    r.go(-1.0, 1.0)
    h.mouse(-0.75, -2.75)
    r.go(-1.0, -3.3)
    r.go(-2.92, -3.3)
    h.vase(-2.92, -2.7, 0)
    r.go(-3.3, -0.8)
    r.go(-2.08, -0.8)
    h.vase(-2.08, -0.8, 180)
    r.say("back to the hall and up the stairs")
    r.go(-1.0, -0.75)
    r.go(1.0, -0.75)
    r.go(3.5, -2.05)
    r.go(5.1, -2.05)
    climb(h, (5.1, -3.25), 270, 4.6)
    r.say("upstairs: the bedroom")
    r.go(0.6, -0.5)
    r.go(-2.5, -0.5)
    r.go(-2.5, 1.5)
    h.carpet(-1.75, 2.25)
    h.armchair(-1.75, 2.25, 110, push=70)
    r.go(-2.6, 3.55)
    h.vase(-2.6, 3.55, 90)
    r.go(-2.0, 1.25)
    h.mouse(-4.75, 1.25)
    r.say("across the landing into the study")
    r.go(-2.5, 1.5)
    r.go(-2.5, -0.5)
    r.go(3.0, -0.5)
    r.go(3.0, 1.5)
    settle(r, h.scene)
    h.food((1.25, 1.75))
    h.finish()
    h.write("every house quest over two storeys, up to the end panel.")


def dum2():
    """The villa: salon, dining room, hall and kitchen below; landing, terrace, library and
    bedroom above."""
    h = House("__dum2", 1.0, -2.0, 0)
    r = h.r
    h.carpet(0.5, -0.75)
    h.food((0.25, 0.25))
    r.go(0.65, -2.3)
    h.vase(0.65, -2.3, 180)
    r.say("round the table, north of the stairs into the kitchen")
    r.go(1.4, -3.9)
    r.go(1.4, 0.1)
    r.go(4.4, 0.1)
    h.food((6.25, -0.25), (7.25, -1.25))
    r.go(5.7, -1.05)
    h.vase(5.7, -1.05, 180)
    h.food((6.75, -4.25))
    h.mouse(7.25, -4.75)
    h.food((4.75, -3.75), (4.25, -2.75))
    r.say("back past the stairs into the dining room")
    r.go(4.4, 0.0)
    r.go(1.0, 0.1)
    r.go(1.0, 1.3)
    r.go(1.58, 2.3)
    h.vase(1.58, 2.3, 0, vases=2)
    r.go(3.6, 4.3)
    r.go(3.6, 2.3)
    r.go(5.4, 2.3)
    h.vase(5.4, 2.3, 0)
    r.say("along the north wall to the salon")
    r.go(3.5, 4.4)
    r.go(-0.2, 3.25)
    r.go(-1.5, 3.25)
    r.go(-2.9, 4.25)
    h.armchair(-2.9, 4.25, 270, push=60)
    r.go(-3.2, 2.1)
    h.carpet(-4.0, 1.9)
    h.armchair(-4.0, 1.9, 90, push=110)
    r.go(-2.9, 0.75)
    h.armchair(-2.9, 0.75, 270, push=60)
    r.go(-2.0, -0.5)
    h.mouse(-1.75, -4.25)
    r.say("back to the hall and up the stairs")
    r.go(-1.5, -1.75)
    r.go(0.5, -1.75)
    r.go(1.4, -4.6)
    climb(h, (2.75, -4.6), 0, 4.6)
    r.say("upstairs: out onto the roof terrace")
    r.go(3.0, 0.1)
    r.go(4.5, 0.0)
    h.food((5.75, -0.75))
    h.mouse(6.75, -3.75)
    r.say("back across the landing to the library")
    r.go(4.5, 0.0)
    r.go(0.5, 0.0)
    r.go(0.5, -2.5)
    r.go(-0.9, -2.5)
    h.armchair(-0.9, -2.5, 270, push=80)
    r.go(-1.5, -3.7)
    h.carpet(-4.5, -4.25)
    settle(r, h.scene)
    r.say("into the bedroom")
    r.go(-4.5, -1.2)
    r.go(-4.5, 0.8)
    r.go(-3.45, 3.3)
    r.go(-3.45, 4.55)
    h.vase(-3.45, 4.55, 90)
    h.finish()
    h.write("every house quest over two storeys and the roof terrace, up to the end panel.")


def dum3():
    """The loft: one open room with a reading corner under the sleeping gallery, and the
    gallery up the stairs."""
    h = House("__dum3", -1.5, -1.6, 0)
    r = h.r
    r.say("the living corner")
    h.carpet(-2.0, -2.7)
    h.armchair(-1.6, -2.25, 90, push=60)
    h.armchair(-2.2, -2.7, 180, push=60)
    r.go(-1.45, -3.0)
    r.go(-1.45, -1.4)
    r.go(-1.0, -0.75)
    h.armchair(-1.0, -0.75, 270, push=60)
    r.say("the dining table")
    r.go(0.1, -1.0)
    r.go(0.58, -0.7)
    h.vase(0.58, -0.7, 0)
    r.go(1.42, 1.2)
    h.vase(1.42, 1.2, 180)
    r.go(2.4, -0.6)
    h.count("food")  # the sausage by the table, run over on the way
    r.say("the kitchen corner")
    h.food((3.75, -0.25), (3.25, 1.75), (5.75, 1.75), (5.25, 3.75))
    r.go(4.2, 3.95)
    h.vase(4.2, 3.95, 180)
    r.go(3.1, 1.9)
    h.food((2.75, 3.75))
    h.mouse(0.75, 4.25)
    r.go(1.7, 3.95)
    h.vase(1.7, 3.95, 180)
    r.say("the reading corner under the gallery")
    h.carpet(-1.6, 2.75)
    h.mouse(-2.84, 3.02)  # it fled the clatter in the kitchen into the reading corner
    r.go(-3.45, 3.0)
    r.go(-3.45, 4.05)
    h.vase(-3.45, 4.05, 90)
    r.go(-3.6, 2.25)
    h.armchair(-4.2, 2.25, 270, push=60)
    r.say("round the living corner to the foot of the stairs")
    r.go(-4.75, 0.5)
    r.go(-4.75, -3.1)
    climb(h, (-5.75, -3.1), 0, 4.3)
    r.say("the gallery")
    h.mouse(-4.25, 1.75)
    r.go(-1.5, 1.6)
    h.carpet(-0.75, 2.25)
    h.food((0.75, 3.75))
    r.go(2.05, 4.05)
    h.vase(2.05, 4.05, 90)
    h.finish()
    h.write("every house quest in the open room and up on the gallery, up to the end panel.")


HOUSES = {"__dum1": dum1, "__dum2": dum2, "__dum3": dum3}

if __name__ == "__main__":
    for name in sys.argv[1:] or HOUSES:
        HOUSES[name]()
