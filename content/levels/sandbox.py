#!/usr/bin/env python3
"""Writes the two free-play yards: python3 content/levels/sandbox.py

Not part of the build. The free-play page of the menu opens them: no quest board, no clock and no
end panel, only things to bounce on, slide down, chase and knock over until the player pauses and
goes back to the menu.

- content/scenes/场景_沙盒_后院.json, the back yard: a lawn behind the house with two trampolines,
  a slide, a paddling pool, balls to chase, balloons on pegs, a kennel and a picnic.
- content/scenes/场景_沙盒.json, the front yard: the house front with its porch, doormat and
  armchair to scratch, a garden path to the gate, a slide, a trampoline, a birthday row of
  balloons along the fence and toys on the lawn.

Coordinates are metres: x to the right, z away from the cat's start, y up."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from outdoor import (obj, render, box_collider, solid, deco, prop, lawn, fence_ring, common, cat,  # noqa: E402
                     fall_out, write, trampoline, slide, ball, balloon, meal, pool)

BACKYARD = "场景_沙盒_后院"
FRONTYARD = "场景_沙盒"


def free_play_common(camera_at, fog, sky):
    """The level pieces without the quest board: the HUD keeps its pause button (back to the
    menu), score, joystick and action buttons."""
    objects = common(camera_at, fog, sky)
    for o in objects:
        if o.get("prefab") == "level_hud":
            o["overrides"] = [{"path": "Board", "active": False}]
    return objects


def flower_bed(name, x, z, w, d, colour):
    kids = [deco("Soil", [0, 0.05, 0], (w, 0.1, d), "#7a5236", shadows=False)]
    n = int(max(w, d) / 0.45)
    for j in range(n):
        t = (j + 0.5) / n
        fx = -w / 2 + w * t if w > d else 0
        fz = -d / 2 + d * t if d >= w else 0
        kids.append(deco(f"Flower{j}", [fx, 0.2, fz], (0.18, 0.18, 0.18), colour if j % 3 else "#ffffff",
                         mesh="icosphere"))
    return obj(name, [x, 0, z], children=kids)


def backyard():
    x0, x1, z0, z1 = -8.0, 8.0, -8.0, 8.0
    start = (0.0, -6.0)
    objects = free_play_common([0, 2, start[1] - 3], (18, 50), "#a8d4f0")
    objects.append(cat([start[0], 0.02, start[1]]))
    objects.append(lawn("Lawn", x0, x1, z0, z1, holes=[(3.0, 6.0, -1.0, 1.5)]))
    objects.append(obj("Beyond", [0, -0.3, 0], scale=[120, 0.2, 120], components=[render("box", "#86bb6f")]))
    objects.append(fence_ring(x0, x1, z0, z1))
    # The back of the house closes the yard to the south, behind the cat's start.
    objects.append(obj("House", children=[
        solid("Wall", [0, 1.6, z0 - 0.6], (16.4, 3.2, 0.3), "#f1dcc0"),
        deco("Roof", [0, 3.35, z0 - 0.9], (17.0, 0.3, 1.2), "#b5523b"),
        deco("BackDoor", [0, 1.05, z0 - 0.44], (0.95, 2.1, 0.04), "#7a5236"),
        deco("WindowL", [-4, 1.7, z0 - 0.44], (1.3, 1.0, 0.04), "#a8d4f0"),
        deco("WindowR", [4, 1.7, z0 - 0.44], (1.3, 1.0, 0.04), "#a8d4f0"),
    ]))
    decor = [
        prop("tree", "Tree0", [-6.8, 0, 6.6], 20),
        prop("tree", "Tree1", [6.6, 0, 6.8], 200),
        prop("bush", "Bush0", [-7.2, 0, -2.0], 0),
        prop("bush", "Bush1", [7.2, 0, -4.0], 80),
        prop("bush", "Bush2", [0.0, 0, 7.3], 140),
        prop("kennel", "Kennel", [6.4, 0, -6.4], 315),
        prop("garden_table", "Table", [-4.5, 0, -4.5], 0),
        prop("garden_chair", "Chair1", [-5.4, 0, -4.5], 90),
        prop("garden_chair", "Chair2", [-3.6, 0, -4.5], 270),
        prop("parasol", "Parasol", [-4.5, 0, -4.5], 0, collider="none"),
        prop("carpet_rect", "Blanket", [-4.0, 0, 1.5], 0, collider="none", texture="carpet_3", scale=[1.6, 1, 0.8]),
        flower_bed("BedW", -7.4, 2.5, 0.9, 4.0, "#e86a8a"),
        flower_bed("BedN", -3.0, 7.4, 4.0, 0.9, "#9b6bd1"),
        flower_bed("BedE", 7.4, 2.0, 0.9, 3.0, "#f6c33b"),
    ]
    for i in range(6):
        decor.append(deco(f"Stone{i}", [0.0 + (i % 2) * 0.15, 0.01, -5.0 + i * 1.1], (0.6, 0.02, 0.45), "#d8d2c4",
                          mesh="cylinder", shadows=False))
    objects.append(obj("Decor", children=decor))
    objects.append(obj("Picnic", children=[meal(i, [-4.6 + i * 0.6, 0.02, 1.5]) for i in range(3)]))
    objects.append(obj("Trampolines", children=[trampoline(0, [-2.5, 0, 4.5]), trampoline(1, [-0.5, 0, 4.5])]))
    s, slide_ball, _ = slide("yellow", "Slide0", [4.5, 0, 5.0], 270)
    objects.append(obj("Slides", children=[s]))
    objects.append(pool("PaddlingPool", 3.0, 6.0, -1.0, 1.5, depth=0.45))
    balls = [slide_ball] + [ball(f"Ball{i}", [x, 0.0, z]) for i, (x, z) in
                            enumerate([(1.5, -3.0), (-1.5, -1.5), (2.6, -1.6), (3.2, 2.0)])]
    objects.append(obj("Balls", children=balls))
    objects.append(obj("Balloons", children=[balloon(i, [x, 0, z]) for i, (x, z) in
                                             enumerate([(5.0, -4.0), (5.7, -3.4), (6.4, -4.0)])]))
    objects += fall_out([start, (0.0, 0.0), (-3.0, -2.0)])
    return {"objects": objects}


def frontyard():
    x0, x1, z0, z1 = -8.0, 8.0, -7.0, 7.0
    start = (0.0, -5.0)
    objects = free_play_common([0, 2, start[1] - 3], (18, 50), "#bfe0f5")
    objects.append(cat([start[0], 0.02, start[1]]))
    objects.append(lawn("Lawn", x0, x1, z0, z1))
    objects.append(obj("Beyond", [0, -0.3, 0], scale=[120, 0.2, 120], components=[render("box", "#86bb6f")]))
    objects.append(fence_ring(x0, x1, z0, z1))
    # The house front to the north: walls, windows, the door under a porch roof, and the porch
    # itself, a step up, with the doormat and an armchair to scratch.
    house = [
        solid("Front", [0, 1.7, z1 - 0.4], (16.4, 3.4, 0.3), "#e9d3b4"),
        deco("Roof", [0, 3.55, z1 - 0.7], (17.0, 0.35, 1.3), "#6f5a8f"),
        deco("Door", [0, 1.05, z1 - 0.56], (1.0, 2.1, 0.04), "#b5523b"),
        deco("Knob", [0.35, 1.0, z1 - 0.6], (0.07, 0.07, 0.07), "#f6c33b", mesh="icosphere"),
        solid("Porch", [0, 0.1, z1 - 1.45], (4.6, 0.2, 1.8), "#c9b79a", tag="podlaha"),
        deco("PorchRoof", [0, 2.5, z1 - 1.5], (4.8, 0.12, 2.0), "#6f5a8f"),
        deco("PostL", [-2.2, 1.25, z1 - 2.3], (0.1, 2.5, 0.1), "#fffaf0"),
        deco("PostR", [2.2, 1.25, z1 - 2.3], (0.1, 2.5, 0.1), "#fffaf0"),
        prop("carpet_rect", "carpet_doormat", [0, 0.2, z1 - 1.2], 0, collider="none", texture="carpet_1",
             scale=[0.55, 1, 0.45]),
        prop("armchair_1", "armchair_porch", [-1.5, 0.2, z1 - 1.3], 160),
    ]
    for k, wx in enumerate([-5.5, -3.2, 3.2, 5.5]):
        house.append(deco(f"Window{k}", [wx, 1.8, z1 - 0.56], (1.2, 1.1, 0.04), "#a8d4f0"))
        house.append(deco(f"Box{k}", [wx, 1.18, z1 - 0.65], (1.3, 0.16, 0.22), "#7a5236"))
        for f in range(4):
            house.append(deco(f"Bloom{k}_{f}", [wx - 0.45 + f * 0.3, 1.32, z1 - 0.65], (0.16, 0.16, 0.16),
                              ["#e86a8a", "#ffffff", "#f6c33b"][(k + f) % 3], mesh="icosphere"))
    objects.append(obj("House", children=house))
    decor = [
        prop("tree", "Tree0", [-6.8, 0, -5.8], 30),
        prop("tree", "Tree1", [6.8, 0, 1.0], 210),
        prop("bush", "Bush0", [-3.2, 0, 5.2], 0),
        prop("bush", "Bush1", [3.2, 0, 5.2], 90),
        prop("bush", "Bush2", [7.2, 0, -5.6], 200),
        flower_bed("BedW", -5.0, 5.3, 3.0, 0.8, "#e86a8a"),
        flower_bed("BedE", 5.0, 5.3, 3.0, 0.8, "#f6c33b"),
        obj("Mailbox", [1.3, 0, -6.4], children=[
            deco("Post", [0, 0.5, 0], (0.08, 1.0, 0.08), "#7a5236"),
            solid("Box", [0, 1.05, 0], (0.3, 0.25, 0.45), "#4b8de8"),
            deco("Flag", [0.17, 1.15, 0.1], (0.02, 0.18, 0.06), "#e84b4b")]),
    ]
    for i in range(9):
        decor.append(deco(f"Path{i}", [0.0, 0.01, -6.3 + i * 1.2], (1.1, 0.02, 0.9), "#d8c9ad", shadows=False))
    objects.append(obj("Decor", children=decor))
    objects.append(obj("Trampolines", children=[trampoline(0, [4.5, 0, -2.5])]))
    s, slide_ball, _ = slide("orange", "Slide0", [-4.5, 0, 0.0], 0)
    objects.append(obj("Slides", children=[s]))
    toys = [slide_ball] + [ball(f"Ball{i}", [x, 0.0, z]) for i, (x, z) in
                           enumerate([(1.8, -2.0), (-1.6, -3.2), (2.6, 1.5)])]
    toys.append(prop("squeaky_duck", "Pisk1", [-2.2, 0, -1.0], 40, collider="box", mass=0.2))
    toys.append(prop("yarn_ball", "Yarn", [2.0, 0, 3.0], 0, collider="box", mass=0.2, tag="ObjectZem"))
    objects.append(obj("Toys", children=toys))
    # A birthday row of balloons along the east fence.
    objects.append(obj("Balloons", children=[balloon(i, [7.2, 0, -4.0 + i * 0.9]) for i in range(6)]))
    objects += fall_out([start, (0.0, 0.0), (3.0, -3.0)])
    return {"objects": objects}


def main():
    write(f"content/scenes/{BACKYARD}.json", backyard())
    write(f"content/scenes/{FRONTYARD}.json", frontyard())


if __name__ == "__main__":
    main()
