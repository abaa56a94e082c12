#!/usr/bin/env python3
"""The pictures of the README, made by the game itself, so that they can be made again after a change.

Under a Xvfb of its own, each build makes a later start in a program folder of its own (the built
program and links to data/), plays an input script to a map with a unit selected, takes its frame
with the script's `shot` step and ends. The frames are written as PNG into docs/pictures/:

    python3 scripts/pictures.py [--build build] [--out docs/pictures]

Nothing but Python's standard library is needed beside the built game and Xvfb.
"""
import argparse
import importlib.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Xvfb and the program folders are the desktop benchmark's.
_spec = importlib.util.spec_from_file_location("desktop_benchmark", os.path.join(HERE, "desktop-benchmark.py"))
bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench)

LATER_START = '<Var name="WasStarted" value="1" />\n'

# Each build's way to its picture. The handhelds' screen is 240 x 320, the menu bar at its bottom;
# the desktop's 800 x 600 window holds the same interface, 240 pixels wide, in its middle.
PICTURES = {
    # The Game menu, Single map, Frontier, OK, Ok to the map's objective and to "Turn 1 - Blue", a tap
    # on a heavy tank beside the headquarters.
    "tvn-ppc": (LATER_START, "wait 300\ntap 20 310\nwait 200\ntap 33 127\nwait 300\ntap 48 149\ntap 66 272\n"
                "wait 800\nkey Return\nwait 300\nkey Return\nwait 500\ntap 90 186\nwait 400\n"),
    # By its keys: Game (1), Single map (2), the second map, Archipelago (Down, OK as 1), Ok twice, the
    # cursor one cell right and up, the action key on the rifle squad there.
    "tvn-wm5sp": (LATER_START, "wait 300\nkey 1\nkey 2\nwait 300\nkey Down\nwait 100\nkey 1\nwait 800\n"
                  "key 1\nwait 300\nkey 1\nwait 500\nkey Right\nkey Up\nkey Return\nwait 400\n"),
    # In an 800 x 600 window: Game, Single map, OK for Two Bridges, Space to both greetings, a click on
    # a light tank by the river.
    "tvn-pc": (LATER_START + '<Var name="Windowed" value="1" />\n<Var name="Resolution" value="0" />\n',
               "wait 500\ntap 299 588\nwait 300\ntap 313 406\nwait 400\ntap 328 328\ntap 347 413\nwait 800\n"
               "key Space\nwait 300\nkey Space\nwait 500\ntap 347 240\nwait 400\n"),
}


def read_ppm(path):
    """Width, height and RGB bytes of a binary PPM as the `shot` step writes it."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not a picture of the game's `shot` step")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def write_png(path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def picture(build, work, name, config, steps, env):
    folder = bench.game_folder(build, work, name, config)
    shot = os.path.join(folder, "shot.ppm")
    script = os.path.join(folder, "script.txt")
    with open(script, "w") as f:
        f.write(steps + f"shot {shot}\nclose\n")
    run = subprocess.run([os.path.join(folder, name)], env=dict(env, TVN_INPUT_SCRIPT=script), cwd=folder,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    if not os.path.exists(shot):
        sys.exit(f"{name} ended with {run.returncode} before its picture:\n{run.stderr.decode(errors='replace')}")
    return read_ppm(shot)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "pictures"))
    args = parser.parse_args()
    for name in PICTURES:
        if not os.access(os.path.join(args.build, "game", name), os.X_OK):
            sys.exit(f"{name} is not built (cmake --build {args.build})")
    os.makedirs(args.out, exist_ok=True)
    xvfb, display = bench.start_xvfb("1024x768x24")
    work = tempfile.mkdtemp(prefix="tvn-pictures-")
    try:
        env = dict(os.environ, DISPLAY=display, TVN_SCALE="1", SDL_AUDIODRIVER="dummy",
                   TVN_INSTANCE_SCOPE=f"pictures-{os.getpid()}")
        for variable in ("SDL_VIDEODRIVER", "TVN_BACKEND", "TVN_FIRST_FRAME_MARK", "TVN_FIRST_PICTURE"):
            env.pop(variable, None)
        for name, (config, steps) in PICTURES.items():
            width, height, rgb = picture(args.build, work, name, config, steps, env)
            target = os.path.join(args.out, f"{name}.png")
            write_png(target, width, height, rgb)
            print(f"{target}: {width} x {height}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
