"""Where the cat really stands after a replay so far: plays it through the built housecat binary
and reads the cat's position from the dump. Results are kept (by replay and scene text) under
build/, so running a generator again only plays what changed. Not part of the build."""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HOUSECAT = os.path.join(ROOT, "build", "debug", "app", "housecat")


def play(scene, replay_text):
    """Plays `replay_text` in `scene` from a fresh single-player profile; returns the dump."""
    with tempfile.TemporaryDirectory() as tmp:
        replay, dump, profile = (os.path.join(tmp, n) for n in ("r.txt", "d.json", "p.db"))
        with open(replay, "w") as f:
            f.write(replay_text)
        subprocess.run([HOUSECAT, "profile", "--profile", profile, "set", "single", "int", "1"],
                       check=True, capture_output=True)
        run = subprocess.run([HOUSECAT, "--headless", "--scene", scene, "--profile", profile, "--seed", "7",
                              "--replay", replay, "--dump", dump], capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit("%s: the replay stopped (%d): %s" % (scene, run.returncode, run.stderr.strip()[-400:]))
        with open(dump) as f:
            return json.load(f)


def cat_position(dump):
    for o in dump["objects"]:
        if o["path"] == "Cat":
            return o["position"][0], o["position"][2]
    raise RuntimeError("no cat in the dump")


def sync(scene, r):
    """Carries route `r` on from where the cat really stands after playing it so far."""
    with open(os.path.join(ROOT, "content", "scenes", scene + ".json")) as f:
        key = hashlib.sha1((r.text() + f.read()).encode()).hexdigest()
    cache_file = os.path.join(ROOT, "build", "level_sync_%s.json" % scene.replace(" ", "_"))
    cache = {}
    if os.path.exists(cache_file):
        with open(cache_file) as f:
            cache = json.load(f)
    if key not in cache:
        cache[key] = list(cat_position(play(scene, r.text())))
        with open(cache_file, "w") as f:
            json.dump(cache, f)
    r.at(*cache[key])


def write_level(scene, scene_json, write, route, start, generator):
    """Writes the scene file, then (unless --scene-only) plays `route` from `start` and writes its
    replay for tests/levels, also when a stretch fails, to look at where the cat got stuck."""
    from route import Route
    write(f"content/scenes/{scene}.json", scene_json)
    if "--scene-only" in sys.argv:
        return
    r = Route(start[0], start[1], 0)
    try:
        route(r)
    finally:
        with open(os.path.join(ROOT, "tests", "levels", f"{scene}_all_quests.txt"), "w") as f:
            f.write(f"# Replay for tests/levels (housecat --headless --scene \"{scene}\" --replay FILE), written by\n"
                    f"# content/levels/{generator} from the same layout as the scene.\n")
            f.write(r.text())
