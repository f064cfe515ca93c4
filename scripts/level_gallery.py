#!/usr/bin/env python3
"""Takes one screenshot of every level of the build and writes the gallery, docs/levels.md.

    python3 scripts/level_gallery.py [--bin PATH] [SCENE ...]

The game takes the pictures itself: each level is started offscreen with a profile that has
`single` 1 (as the menu leaves it, so the quest board is up), the cat is put on the level's
camera spot below, and after two seconds, once the camera has settled behind it, the replay's
`screenshot` line writes docs/levels/<scene>.png. A level without a spot is shot from where
its cat starts. Named scenes are shot again; the others keep their pictures. The page always
lists every level of the build, in build order, so rerun this when levels are added.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHOTS = os.path.join(ROOT, "docs", "levels")

# Where the cat stands for the picture: x, z and the way it faces (degrees, 0 looks along +z),
# chosen so the camera behind it looks into the level's busiest room, not at a wall; and what
# the picture shows.
SPOTS = {
    "dum1": (4.25, 2.2, 10, "The first house: the cat on the living-room rug before the couch, "
             "the coffee table and the armchairs"),
    "dum1MPZahrada": (-3.0, -9.0, 20, "The garden: the slides, the trampolines and the pool"),
    "ZabavniPark": (0.0, -10.0, 0, "The amusement park: balloons on pegs, the fountain and the carousel"),
    "kancelare": (-2.2, 0.3, -35, "The offices: the hot desks with their monitors, the workers at the window"),
    "__dum1": (-1.6, -0.2, 20, "The tall town house, __dum1: the living room under the upper storey, its "
               "couch, armchairs and rug; the stairs climb from the hall"),
    "__dum2": (-1.6, 2.6, 250, "The villa, __dum2: the salon with its two couches, the rug and the "
               "television; above it the library, the bedroom and a roof terrace"),
    "__dum3": (-1.5, -1.6, 20, "The loft, __dum3: one open room of brick and slate, the couches and "
               "the dining table, the kitchen corner beyond, the sleeping gallery overhead"),
    "__dum4": (-2.5, -3.0, -30, "The farmhouse, __dum4: the barn with the farmer, the kennel, the old couch "
               "and the rag rug; the stairs climb along its wall to the hayloft"),
    "__dum5": (0.0, -2.7, 0, "The courtyard house, __dum5: from the den through the glass into the "
               "courtyard lawn, the kitchen counters beyond it, the galleries looking down from above"),
    "__dum6": (-2.4, -1.6, 25, "The manor, __dum6: the great hall, its stair turning on a landing, the "
               "hall table by the foot of the stairs; library, dining room, drawing room and kitchen round it, "
               "a portrait gallery and a ballroom above"),
    "__dum7": (-1.5, -1.5, 345, "The glass villa, __dum7: the double-height living room from its rug, the "
               "steps up to the raised reading and dining level, the kitchen islands and the fridge under the "
               "indoor balcony"),
    "Vanoce_level": (-1.5, -1.6, -22, "The Christmas house: the tree with its ring of baubles and the "
                     "presents under it"),
    "Kancelare Novy": (2.2, 0.3, 35, "The new offices: the same building flipped, in other colours and "
                       "with other staff"),
}


def find_cat(entry):
    """Where a scene file starts its cat, (x, z, yaw), or None when it has no cat: the level
    cat prefab, or the level skeleton block."""
    if isinstance(entry, dict):
        if entry.get("prefab") == "level_cat":
            p, r = entry.get("position", [0, 0, 0]), entry.get("rotation", [0, 0, 0])
            return (p[0], p[2], r[1])
        if entry.get("expand") == "level" and "cat" in entry:
            c = entry["cat"]
            return (c[0], c[-1], entry.get("yaw", 0))
        entry = list(entry.values())
    if isinstance(entry, list):
        for v in entry:
            found = find_cat(v)
            if found:
                return found
    return None


def levels():
    """(scene, where its cat starts) for every scene of the build that places the cat."""
    with open(os.path.join(ROOT, "content", "build.json")) as f:
        build = json.load(f)["scenes"]
    out = []
    for scene in build:
        path = os.path.join(ROOT, "content", "scenes", scene + ".json")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            cat = find_cat(json.load(f))
        if cat:
            out.append((scene, cat))
    return out


def file_of(scene):
    return scene.replace(" ", "_") + ".png"


def shoot(binary, scene, cat, profile):
    if scene in SPOTS:
        x, z, yaw, _ = SPOTS[scene]
    else:
        x, z, yaw = cat
    out = os.path.join(SHOTS, file_of(scene))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("frames 2\nplace /Cat %.3f 0.05 %.3f %.1f\nwait 2\nscreenshot %s\n" % (x, z, yaw, out))
        replay = f.name
    try:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        run = subprocess.run([binary, "--scene", scene, "--profile", profile, "--seed", "7", "--replay", replay],
                             env=env, capture_output=True, text=True, timeout=300)
    finally:
        os.unlink(replay)
    if run.returncode != 0 or not os.path.exists(out):
        sys.stderr.write("%s: no screenshot (exit %d)\n%s" % (scene, run.returncode, run.stderr))
        return False
    print("wrote", os.path.relpath(out, ROOT))
    return True


def write_page(found):
    lines = [
        "# The levels",
        "",
        "Every level of the build, in build order, each pictured by the game itself (a profile",
        "with `single` 1, so the quest board is up, and the English texts).",
        "`python3 scripts/level_gallery.py` takes the pictures again and rewrites this page;",
        "name scenes to take only theirs.",
        "",
    ]
    for scene, _ in found:
        caption = SPOTS[scene][3] if scene in SPOTS else "The level " + scene
        png = "levels/" + file_of(scene)
        lines += ["## %s" % scene, ""]
        if os.path.exists(os.path.join(ROOT, "docs", png)):
            lines += ["![%s](%s)" % (caption, png.replace(" ", "%20")), ""]
        else:
            lines += ["(no picture yet)", ""]
        lines += [caption + ".", ""]
    with open(os.path.join(ROOT, "docs", "levels.md"), "w") as f:
        f.write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    ap.add_argument("--bin", help="the housecat binary (default: the release build, else the debug one)")
    ap.add_argument("scenes", nargs="*")
    a = ap.parse_args()
    binary = a.bin
    if not binary:
        for preset in ("release", "debug"):
            binary = os.path.join(ROOT, "build", preset, "app", "housecat")
            if os.path.exists(binary):
                break
    found = levels()
    names = [s for s, _ in found]
    for s in a.scenes:
        if s not in names:
            sys.exit("%s is not a level of the build" % s)
    os.makedirs(SHOTS, exist_ok=True)
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        profile = os.path.join(tmp, "gallery.db")
        subprocess.run([binary, "profile", "--profile", profile, "set", "single", "int", "1"], check=True,
                       capture_output=True)
        # English quest texts and labels (the build's default language shows Chinese ones).
        subprocess.run([binary, "profile", "--profile", profile, "set", "language", "int", "10"], check=True,
                       capture_output=True)
        for scene, cat in found:
            if not a.scenes or scene in a.scenes:
                ok = shoot(binary, scene, cat, profile) and ok
    write_page(found)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
