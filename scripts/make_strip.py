#!/usr/bin/env python3
"""Makes the README's strip of a chase and a vase falling, from pictures the game takes itself.

    python3 scripts/make_strip.py [--bin PATH] [--out docs/strip-chase-vase.png]

The game is started offscreen on dum1 with a profile that has `single` 1 (as the menu leaves
it) and plays docs/strip-chase-vase.txt: the cat runs at the hall mouse, which scurries off,
then pushes a vase off the dining table while grandpa ducks. The replay's `screenshot` lines
write the frames; this script shrinks them by three and lays them out, one row per scene, in
one PNG. Only the standard library is used, so it runs wherever the game builds.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPLAY = os.path.join(ROOT, "docs", "strip-chase-vase.txt")
ROWS = [["chase1", "chase2", "chase3"], ["vase1", "vase2", "vase3"]]
SHRINK = 3
GAP = 6
BACKGROUND = (250, 244, 232)


def read_png(path):
    """Width, height and rows of RGB bytes of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("%s: not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit("%s: only 8-bit RGB or RGBA pictures without interlacing" % path)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        if kind == 1:
            for i in range(bpp, stride):
                cur[i] = (cur[i] + cur[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                cur[i] = (cur[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = cur[i - bpp] if i >= bpp else 0
                cur[i] = (cur[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = cur[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = cur
        rows.append(bytes(cur) if bpp == 3 else bytes(b for i, b in enumerate(cur) if i % 4 != 3))
    return width, height, rows


def shrink(width, height, rows, k):
    """Box-averages k x k blocks."""
    w, h = width // k, height // k
    out = []
    for y in range(h):
        sums = [0] * (w * 3)
        for row in rows[y * k:(y + 1) * k]:
            for x in range(w):
                base = x * k * 3
                for c in range(3):
                    sums[x * 3 + c] += sum(row[base + c:base + k * 3:3])
        out.append(bytes(s // (k * k) for s in sums))
    return w, h, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "app", "housecat"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "strip-chase-vase.png"))
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)
    if not os.path.exists(args.bin):
        sys.exit("no game binary at %s (build it, or name one with --bin)" % args.bin)
    with tempfile.TemporaryDirectory() as tmp:
        profile = os.path.join(tmp, "strip.db")
        subprocess.run([args.bin, "profile", "--profile", profile, "set", "single", "int", "1"],
                       check=True, capture_output=True)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        run = subprocess.run([args.bin, "--scene", "dum1", "--profile", profile, "--seed", "7", "--replay", REPLAY],
                             cwd=tmp, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("the strip's replay stopped (%d): %s" % (run.returncode, run.stderr.strip()[-600:]))
        frames = {}
        for row in ROWS:
            for name in row:
                shot = os.path.join(tmp, name + ".png")
                if not os.path.exists(shot):
                    sys.exit("the replay took no picture %s.png" % name)
                frames[name] = shrink(*read_png(shot), SHRINK)
    fw, fh, _ = frames[ROWS[0][0]]
    cols = max(len(r) for r in ROWS)
    width = cols * fw + (cols + 1) * GAP
    height = len(ROWS) * fh + (len(ROWS) + 1) * GAP
    blank = bytes(BACKGROUND) * width
    rows = [bytearray(blank) for _ in range(height)]
    for ry, row in enumerate(ROWS):
        for cx, name in enumerate(row):
            _, _, pic = frames[name]
            x0, y0 = GAP + cx * (fw + GAP), GAP + ry * (fh + GAP)
            for y, line in enumerate(pic):
                rows[y0 + y][x0 * 3:(x0 + fw) * 3] = line
    write_png(args.out, width, height, [bytes(r) for r in rows])
    print("wrote %s (%d x %d)" % (os.path.relpath(args.out, ROOT), width, height))


if __name__ == "__main__":
    main()
