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
START_HALF_DEPTH = 0.2


# On a board the stick's forward speed is 2 instead of 1.2.
BOARD_STEP = Route.STEP * 2.0 / 1.2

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
    r.walk(1.2)  # well into the start: the ride takes over the moment the cat's nose is in
    r.stop()
    _, _, s, length = outdoor.SLIDE_KINDS[kind]
    duration = {"yellow": 4.0, "orange": 4.0, "blue": 3.0, "green": 2.0}[kind]
    r.raw(f"wait {duration + 0.3:.1f}")
    # Where the ride really leaves the cat, ahead of the start (read from a run's dump: the chute
    # and the run-out take a little off the clip's travel).
    end = RIDE_END[kind]
    r.at(sx + end * dx, sz + end * dz)


def sweep(r, points, margin):
    """Walk a straight row of points end to end, starting from the end nearer the cat."""
    ends = [min(points), max(points)]
    ends.sort(key=lambda p: math.hypot(p[0] - r.x, p[1] - r.z))
    (ax, az), (bx, bz) = ends
    ux, uz = bx - ax, bz - az
    n = math.hypot(ux, uz)
    ux, uz = ux / n, uz / n
    r.go(ax - ux * margin, az - uz * margin)
    r.go(bx + ux * margin, bz + uz * margin)


def board_and_candle(r, g):
    """The park's opening: ride the board from the entrance to the tickets, then light the fire pit."""
    r.say("onto the skateboard by the entrance; ride it west and hop off by the tickets")
    r.go(*g["board"])
    r.stop()
    r.raw("frames 2", "click HUD/Controls/SkateOn", "frames 2")
    r.STEP = BOARD_STEP
    r.go(*g["board_off"])
    r.stop()
    del r.STEP
    r.raw("frames 2", "click HUD/Controls/SkateOff", "frames 2")
    r.say("nudge the candle over the fire pit's stones")
    cx, cz = g["candle"]
    r.go(cx + 0.7, cz)
    r.turn_to(270)
    r.walk(0.7)
    r.stop()
    r.raw("wait 1.5")


def level(g):
    r = Route(*g["start"])
    if "board" in g:
        board_and_candle(r, g)
    r.say("the first row of meals")
    meals = g["meals"]
    sweep(r, meals[:10], 0.6)
    r.say("the second row")
    sweep(r, meals[10:], 0.6)
    r.say("across the three trampolines")
    sweep(r, g["trampolines"], 1.5)
    r.say("the four slides, each with the ball waiting at its foot")
    for (kind, position, yaw), ways in zip(g["slides"], g["slide_ways"]):
        for w in ways:
            r.go(*w)
        ride(r, kind, position, yaw)
    r.say("nudge the six balls off the rim into the water")
    balls = sorted(g["pool_balls"], key=lambda p: abs(p[0] - r.x))
    for bx, bz in balls:
        r.go(bx, bz - 1.36)
        r.turn_to(0)
        r.walk(1.0)
        r.stop()
        r.turn_to(180)
        r.walk(1.0)
    r.say("through the three rows of balloons")
    rows = sorted({z for _, z in g["balloons"]}, reverse=True)
    for z in rows:
        sweep(r, [p for p in g["balloons"] if p[1] == z], 0.9)
    r.say("to the carousel; its seats sweep by and carry the cat, a jump lets go")
    cx, cz = g["carousel"]
    for w in g["carousel_ways"]:
        r.go(*w)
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
# Replay for tests/scenes (housecat --headless --scene {scene} --replay FILE), written by
# make_outdoor_replays.py from the layout in content/levels/outdoor.py. The cat turns on the spot
# (3 degrees a frame) and walks at 0.72 m/s; rides and the carousel are waited out.
"""


def main():
    for scene, layout, out, what in [("dum1MPZahrada", outdoor.GARDEN, "garden_all_quests.txt", "garden"),
                                     ("ZabavniPark", outdoor.PARK, "park_all_quests.txt", "amusement park")]:
        title = f"{scene}: every {what} quest done by walking, sliding, bouncing and riding, up to the end panel."
        text = HEAD.format(title=title, scene=scene) + level(layout).text()
        open(os.path.join(HERE, out), "w").write(text)


if __name__ == "__main__":
    main()
