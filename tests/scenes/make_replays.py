#!/usr/bin/env python3
"""Writes the dum1 replays of this folder: python3 tests/scenes/make_replays.py

Not part of the build. The replays are plain text and are what the tests run; this only makes
them again when dum1's furniture moves. Each leg turns on the spot and walks straight for an
exact number of frames; where a table edge or a push stops the cat short, `at` carries on
from where the cat really stood (read from a run's dump)."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


from route import Route


def hall(r):
    r.say("hall: scratch the runner")
    r.go(3.9, -4.1)
    r.scratch()
    r.say("catch the mouse by the door")
    r.go(7.75, -5.6)
    r.say("jump onto the console table and push its vase off the far side")
    r.go(7.3, -1.95)
    r.turn_to(90)
    r.push(40)
    r.jump(6)
    r.push(90)
    r.stop()
    r.at(8.92, -1.95)  # on the table, at its far edge
def to_kitchen(r):
    r.say("down from the table and across the hall to the kitchen door")
    r.turn_to(270)
    r.walk(0.6)
    r.go(6.5, -3.2)
    r.go(0.0, -3.75)
    r.go(-1.75, -3.75)
def kitchen(r):
    r.say("kitchen: knock the food about")
    for x, z in [(-3.75, -4.25), (-4.25, -6.1), (-5.25, -4.75), (-6.75, -5.25)]:
        r.go(x, z)
    r.say("catch the kitchen mouse")
    r.go(-7.6, -3.75)
    r.say("more food")
    for x, z in [(-6.75, -2.25), (-5.25, -1.25), (-3.25, -1.25), (-3.25, -0.25)]:
        r.go(x, z)
def counter(r, z, pushes=60):
    r.go(-7.4, z)
    r.turn_to(270)
    r.push(40)
    r.jump(8)
    r.push(pushes)
    r.stop()
def kitchen_vases(r):
    r.say("jump onto the counters and push their vases behind them")
    counter(r, -0.65, 40)
    r.at(-8.44, -0.65)
    r.turn_to(90)
    r.walk(1.0)
    counter(r, -2.15, 40)
    r.at(-8.44, -2.15)
    r.turn_to(90)
    r.walk(1.0)
def to_living(r):
    r.say("back through the hall into the living room")
    r.go(-6.0, -3.6)
    r.go(-1.75, -3.75)
    r.go(1.5, -3.3)
    r.go(3.3, -2.0)
    r.go(3.3, 0.0)
def living_scratching(r):
    r.say("living room: scratch the carpet")
    r.go(4.25, 3.4)
    r.scratch()
    r.say("the armchair by the window")
    r.go(6.75, 4.25, stop_short=0.5)
    r.push(30)
    r.at(6.36, 3.79)
    r.scratch()
    r.say("the other armchair")
    r.go(4.5, 3.6)
    r.go(2.25, 4.25, stop_short=0.5)
    r.push(30)
    r.at(2.77, 3.99)
    r.scratch()
    r.say("the couch, from its end")
    r.go(3.2, 4.0)
    r.go(3.2, 5.75)
    r.turn_to(90)
    r.push(30)
    r.at(3.37, 5.75)
    r.scratch()
def dining(r):
    r.say("the dining table: jump on from the north and push both vases off")
    r.go(3.2, 3.0)
    r.go(0.85, 2.6)
    r.turn_to(180)
    r.push(100)
    r.jump(6)
    r.push(100)
    r.stop()
    r.at(0.84, 0.67)  # pushed the first vase over the south edge and followed it down
    r.say("back up from the south, along the table to the other vase")
    r.turn_to(0)
    r.push(10)
    r.jump(6)
    r.push(60)
    r.stop()
    r.at(0.84, 1.31)
    r.turn_to(270)
    r.push(90)
    r.stop()
def bedroom(r):
    r.say("to the bedroom door, round the visitor by the table")
    r.go(-1.2, 1.8)
    r.go(-1.2, 4.25)
    r.go(-2.6, 4.25)
    r.say("bedroom: scratch the round rug")
    r.go(-5.0, 3.9)
    r.scratch()
    r.say("and the reading chair")
    r.go(-3.25, 2.25, stop_short=0.5)
    r.push(30)
    r.at(-3.74, 2.6)
    r.scratch()
    r.say("catch the bedroom mouse")
    r.go(-8.1, 1.75)
    r.say("the desk: jump on from the front, push the last vase off its end")
    r.go(-5.85, 5.4)
    r.turn_to(0)
    r.push(60)
    r.jump(6)
    r.push(30)
    r.stop()
    r.at(-5.85, 6.2)
    r.push(25)
    r.stop()
    r.at(-5.85, 6.5)
    r.turn_to(90)
    r.push(80)
    r.stop()
    r.raw("wait 2")
head = """# {title}
# Replay for tests/scenes (housecat --headless --scene dum1 --replay FILE). The cat turns on the
# spot with the Horizontal axis (turnSpeed 180: 3 degrees a frame at 1) and walks with Vertical
# 0.6 (0.72 m/s; the run only builds up above 0.6), so every leg is an exact number of frames.
# Jumps and actions press the HUD's own buttons. Positions in comments are metres (x, z).
"""

# (a) the mouse by the hall door
r = Route(5.25, -4.25)
r.say("from the middle of the hall (5.25, -4.25) to the mouse by the door (7.75, -5.75)")
r.go(7.75, -5.75)
r.raw("frames 10", "expect Cat/Kocka kockaskript mysi 1")
open(os.path.join(HERE, "dum1_catch_mouse.txt"), "w").write(head.format(title="dum1: the cat walks to a mouse and catches it.") + r.text())

# (b) every quest
r = Route(5.25, -4.25)
hall(r)
r.raw("expect Cat/Kocka kockaskript koberce 1", "expect Cat/Kocka kockaskript mysi 1", "expect Cat/Kocka kockaskript vases 1")
to_kitchen(r); kitchen(r); kitchen_vases(r)
r.raw("expect Cat/Kocka kockaskript foodDone true", "expect Cat/Kocka kockaskript mysi 2", "expect Cat/Kocka kockaskript vases 3")
to_living(r); living_scratching(r)
r.raw("expect Cat/Kocka kockaskript koberce 2", "expect Cat/Kocka kockaskript armchair 3")
dining(r)
r.raw("expect Cat/Kocka kockaskript vases 5")
bedroom(r)
r.raw("expect Cat/Kocka kockaskript konec true")
open(os.path.join(HERE, "dum1_all_quests.txt"), "w").write(head.format(title="dum1: every house quest done by walking, jumping, scratching and breaking, up to the end panel.") + r.text())
