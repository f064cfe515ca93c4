#!/usr/bin/env python3
"""Writes the garden replay of this folder: python3 tests/scenes/make_outdoor_replays.py

Not part of the build. It reads the layout from content/levels/outdoor.py (run that first when the
garden changes), so the legs walk to where the props really are."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "content", "levels"))

import outdoor  # noqa: E402
from route import Route  # noqa: E402

# The cat's trigger volume reaches this far ahead of its origin: a slide starts when it touches
# the start volume (0.3 m deep) this much before the cat's origin gets there.
NOSE = 0.32
START_HALF_DEPTH = 0.15


RIDE_END = {"yellow": 3.23, "orange": 3.31, "blue": 2.74, "green": 2.15}


def heading(yaw):
    r = math.radians(yaw)
    return math.sin(r), math.cos(r)


def ride(r, kind, position, yaw):
    """Walk up behind a slide facing along it, step into its start and ride it down."""
    sx, sz = outdoor.slide_start(kind, position, yaw)
    dx, dz = heading(yaw)
    r.go(sx - 1.0 * dx, sz - 1.0 * dz)
    r.turn_to(yaw)
    r.walk(1.0 - START_HALF_DEPTH - NOSE + 0.08)
    r.stop()
    _, _, s, length = outdoor.SLIDE_KINDS[kind]
    duration = {"yellow": 4.0, "orange": 4.0, "blue": 3.0, "green": 2.0}[kind]
    r.raw(f"wait {duration + 0.3:.1f}")
    # Where the ride really leaves the cat, ahead of the start (read from a run's dump: the chute
    # and the run-out take a little off the clip's travel).
    end = RIDE_END[kind]
    r.at(sx + end * dx, sz + end * dz)


def garden():
    g = outdoor.GARDEN
    r = Route(*g["start"])
    r.say("the first picnic blanket, west along its row of meals")
    meals = g["meals"]
    r.go(meals[9][0] + 0.6, meals[0][1])
    r.go(meals[0][0] - 0.6, meals[0][1])
    r.say("the second blanket, back east")
    r.go(meals[10][0] - 0.6, meals[10][1])
    r.go(meals[18][0] + 0.6, meals[10][1])
    r.say("across the three trampolines")
    t = g["trampolines"]
    r.go(t[0][0] - 1.5, t[0][1])
    r.go(t[-1][0] + 1.5, t[-1][1])
    r.say("the four slides, each with the ball waiting at its foot")
    slides = g["slides"]
    ride(r, *slides[0])
    r.go(-8.25, 9.9)
    r.go(-8.25, 5.6)
    ride(r, *slides[1])
    r.go(-4.5, 9.9)
    ride(r, *slides[2])
    r.go(3.5, 5.0)  # round the green slide to its ladder
    ride(r, *slides[3])
    r.say("push the six balls into the pool")
    for bx, bz in g["pool_balls"]:
        r.go(bx, bz - 1.36)
        r.turn_to(0)
        r.walk(0.9)
        r.stop()
        r.turn_to(180)
        r.walk(0.9)
    r.say("through the three rows of balloons")
    rows = sorted({z for _, z in g["balloons"]}, reverse=True)
    xs = [x for x, _ in g["balloons"]]
    west, east = min(xs) - 0.8, max(xs) + 1.0
    for i, z in enumerate(rows):
        a, b = (east, west) if i % 2 == 0 else (west, east)
        r.go(a, z)
        r.go(b, z)
    r.say("round the pool to the carousel; its seats sweep by and carry the cat, a jump lets go")
    cx, cz = g["carousel"]
    r.go(4.2, -3.2)
    r.go(4.2, cz - 3.1)
    r.go(cx, cz - 3.1)
    r.turn_to(0)
    r.walk(1.5)
    r.stop()
    for _ in range(3):
        r.raw("wait 4.5")
        r.jump(1)
        r.raw("wait 1.0")
    r.raw("wait 3")
    return r


HEAD = """# {title}
# Replay for tests/scenes (housecat --headless --scene dum1MPZahrada --replay FILE), written by
# make_outdoor_replays.py from the layout in content/levels/outdoor.py. The cat turns on the spot
# (3 degrees a frame) and walks at 0.72 m/s; rides and the carousel are waited out.
"""


def main():
    r = garden()
    text = HEAD.format(title="dum1MPZahrada: every garden quest done by walking, sliding, bouncing and riding, "
                             "up to the end panel.") + r.text()
    open(os.path.join(HERE, "garden_all_quests.txt"), "w").write(text)


if __name__ == "__main__":
    main()
