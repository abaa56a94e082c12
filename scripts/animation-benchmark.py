#!/usr/bin/env python3
"""What animations and still screens cost each build: the processor time through the first tutorial
and while the computer's moves are shown.

Under Xvfb at 1024 x 768, tvn-wm5sp, tvn-ppc and tvn-pc (an 800 x 600 window) each make a later start
in a program folder of their own and are taken by an input script to a screen, which is then held
for a while:

- objective box: the first tutorial (Help, Tutorials, The basics), its objective box standing on
  the black screen as the map loads;
- first hint: the tutorial's first hint on the map;
- between hints: the tutorial's map once the first chain of hints has been read, nothing moving;
- computer turn: the single map Frontier, the human's first turn ended: the first computer side's
  moves, which the human sees, shown at "Fast". The script marks the moment it ends the turn (a
  build that spins through the turn takes no step of its script before the turn's end), and the
  measure begins three seconds later.

A frame is drawn only when what it shows changes or an animation moves, and every pause and step
of a shown computer turn waits for the next frame's time (the display's rate): a still screen costs
what a still screen costs, whatever is alive behind it, and a computer turn what its frames cost.

The goals: at most 1 % of a core at the tutorial's screens on every build, and at most 10 % for a
shown computer turn on the handhelds; on the desktop a shown computer turn costs what Mesa's
software OpenGL takes for its frames (no goal). Before, the hints held a frame on every pass for
the whole tutorial (the desktop 12 to 91 % of a core) and a shown computer turn spun on the clock
(80 to 88 % on the handhelds).

    python3 scripts/animation-benchmark.py [--build build] [--runs 5] [--settle 2] [--still 10]
"""
import importlib.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILDS = ("tvn-wm5sp", "tvn-ppc", "tvn-pc")

# Xvfb, the program folders and the processor time are the desktop benchmark's.
_spec = importlib.util.spec_from_file_location("desktop_benchmark", os.path.join(HERE, "desktop-benchmark.py"))
bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench)

# A later start; the desktop's in an 800 x 600 window, which shows the 240 x 320 interface in its
# middle, with the menu bar and its submenus at the window's bottom. The handhelds' screen is the
# interface.
LATER = '<Var name="WasStarted" value="1" />\n'
WINDOW = '<Var name="Windowed" value="1" />\n<Var name="Resolution" value="0" />\n'


def steps(build, lines):
    """The script's lines, with taps at interface points ("menu": of the menu bar and its submenus)
    and Ok as the build's action key."""
    out = []
    for line in lines:
        if line.startswith(("tap ", "menu ")):
            kind, x, y = line.split()
            x, y = int(x), int(y)
            if build == "tvn-pc":
                x, y = x + 280, y + (280 if kind == "menu" else 140)
            line = f"tap {x} {y}"
        elif line == "ok":
            line = "key Space" if build == "tvn-pc" else "key Return"
        out.append(line)
    return "\n".join(out) + "\n"


# Help, Tutorials, The basics.
TO_OBJECTIVE = ["wait 300", "menu 93 308", "wait 300", "menu 110 227", "wait 300", "tap 120 147", "wait 800"]
# Ok to the objective, Ok to the greeting of the first turn: the first hint.
TO_HINT = TO_OBJECTIVE + ["ok", "wait 500", "ok", "wait 800"]
# Its chain of three read, tap by tap: the map with no hint over it.
BETWEEN_HINTS = TO_HINT + ["tap 120 160", "wait 300", "tap 120 160", "wait 300", "tap 120 160", "wait 800"]
# The Game menu, Single map, Frontier (the last of the list), OK, Ok to its objective and to the
# greeting; End turn, the mark, and its Ok; Ok to the first computer side's objective, where the
# build still shows one (else the key waits for the human's next turn).
COMPUTER_TURN = ["wait 300", "menu 19 308", "wait 200", "menu 33 126", "wait 300"] + ["key Down"] * 5 + [
    "wait 200", "tap 67 273", "wait 800", "ok", "wait 500", "ok", "wait 500", "menu 137 308", "wait 500", "mark",
    "ok", "wait 1500", "ok"]

# Each screen: its steps, and the seconds from the mark (or the last step) to the measure's start.
SCREENS = (("objective box", TO_OBJECTIVE, 0), ("first hint", TO_HINT, 0), ("between hints", BETWEEN_HINTS, 0),
           ("computer turn", COMPUTER_TURN, 3))


def goal(build, screen):
    if screen != "computer turn":
        return 1.0
    return None if build == "tvn-pc" else 10.0


def measure(build_dir, work, name, script, env, settle, still):
    """Processor time, in percent of a core, of a start taken by `script` to a screen: from `settle`
    seconds after its mark (a picture taken), or its end, for `still` seconds."""
    run = tempfile.mkdtemp(dir=work)
    folder = bench.game_folder(build_dir, run, name, LATER + (WINDOW if name == "tvn-pc" else ""))
    exe = os.path.join(folder, name)
    there = os.path.join(folder, "there.ppm")
    path = os.path.join(folder, "script.txt")
    if "mark\n" not in script:
        script += "mark\n"
    with open(path, "w") as f:
        f.write(script.replace("mark\n", f"shot {there}\n") + "wait 600000\n")
    proc = subprocess.Popen([exe], env=dict(env, TVN_INPUT_SCRIPT=path), cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not os.path.exists(there):
            if proc.poll() is not None:
                sys.exit(f"{name} ended with {proc.returncode} before it reached the screen")
            time.sleep(0.01)
        time.sleep(settle)
        cpu0, t0 = bench.cpu_ticks(proc.pid), time.monotonic()
        time.sleep(still)
        cpu1, t1 = bench.cpu_ticks(proc.pid), time.monotonic()
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=60)
    return 100.0 * (cpu1 - cpu0) / bench.TICKS / (t1 - t0)


def main():
    args = bench.arguments()
    for b in BUILDS:
        exe = os.path.join(args.build, "game", b)
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is not built (cmake --build {args.build} --target {' '.join(BUILDS)})")
    # Room for the desktop's window with its frame.
    xvfb, display = bench.start_xvfb("1024x768x24")
    work = tempfile.mkdtemp(prefix="tvn-bench-")
    try:
        env = dict(os.environ, DISPLAY=display, TVN_SCALE="1", SDL_AUDIODRIVER="dummy",
                   TVN_INSTANCE_SCOPE=f"animation-benchmark-{os.getpid()}")
        for name in ("SDL_VIDEODRIVER", "TVN_BACKEND", "TVN_INPUT_SCRIPT", "TVN_FIRST_FRAME_MARK", "TVN_CLOCK_START"):
            env.pop(name, None)
        results = {(b, s): [] for b in BUILDS for s, _, _ in SCREENS}
        for _ in range(args.runs):
            for b in BUILDS:
                for s, lines, later in SCREENS:
                    results[(b, s)].append(
                        measure(args.build, work, b, steps(b, lines), env, args.settle + later, args.still))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    print(f"Xvfb, scale 1, {args.runs} runs each, medians over {args.still:.0f} s at each screen")
    met = True
    for (b, s), runs in results.items():
        cpu = statistics.median(runs)
        most = goal(b, s)
        ok = most is None or cpu <= most
        met = met and ok
        verdict = "(no goal)" if most is None else f"at most {most:g} %: {'met' if ok else 'MISSED'}"
        print(f"{b:12}{s:16}{cpu:>8.2f} % of a core   {verdict}")
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
