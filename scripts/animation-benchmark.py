#!/usr/bin/env python3
"""What an animation costs the handheld builds: the processor time while the first tutorial plays.

Under Xvfb, tvn-wm5sp and tvn-ppc each make a first start in a program folder of their own, take
the tutorial (The basics) and are measured at two screens, each held for a while: the tutorial's
objective box standing on the black screen as the map loads, and the first hint on the map, which
animates. An animation holds the redraw of the main loop; its passes wait for the next frame's time
(the display's rate) or for input, so that what it costs is what its frames cost.

The goal: at most 5 % of a core at either screen (before, the loop drew as fast as the machine
could: a whole core).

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
ROOT = os.path.dirname(HERE)
BUILDS = ("tvn-wm5sp", "tvn-ppc")

# Xvfb, the program folders and the processor time are the desktop benchmark's.
_spec = importlib.util.spec_from_file_location("desktop_benchmark", os.path.join(HERE, "desktop-benchmark.py"))
bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench)

# On the 240 x 320 screen: the options' Close, Ok to the tutorial offer, The basics.
TO_OBJECTIVE = "wait 300\ntap 119 271\nwait 300\ntap 67 172\nwait 300\ntap 120 147\nwait 800\n"
# Ok to the objective, Ok to the greeting of the first turn: the first hint.
TO_HINT = TO_OBJECTIVE + "key Return\nwait 500\nkey Return\nwait 800\n"


def measure(build, work, name, steps, env, settle, still):
    """Processor time, in percent of a core, of a first start taken by `steps` to a screen."""
    run = tempfile.mkdtemp(dir=work)
    folder = bench.game_folder(build, run, name, "")  # no settings: a first start
    exe = os.path.join(folder, name)
    there = os.path.join(folder, "there.ppm")
    script = os.path.join(folder, "script.txt")
    with open(script, "w") as f:
        f.write(steps + f"shot {there}\nwait 600000\n")
    proc = subprocess.Popen([exe], env=dict(env, TVN_INPUT_SCRIPT=script), cwd=folder,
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
        proc.wait(timeout=30)
    return 100.0 * (cpu1 - cpu0) / bench.TICKS / (t1 - t0)


def main():
    args = bench.arguments()
    for b in BUILDS:
        exe = os.path.join(args.build, "game", b)
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is not built (cmake --build {args.build} --target {' '.join(BUILDS)})")
    xvfb, display = bench.start_xvfb()
    work = tempfile.mkdtemp(prefix="tvn-bench-")
    try:
        env = dict(os.environ, DISPLAY=display, TVN_SCALE="1", SDL_AUDIODRIVER="dummy",
                   TVN_INSTANCE_SCOPE=f"animation-benchmark-{os.getpid()}")
        for name in ("SDL_VIDEODRIVER", "TVN_BACKEND", "TVN_INPUT_SCRIPT", "TVN_FIRST_FRAME_MARK"):
            env.pop(name, None)
        screens = (("objective box", TO_OBJECTIVE), ("first hint", TO_HINT))
        results = {(b, s): [] for b in BUILDS for s, _ in screens}
        for _ in range(args.runs):
            for b in BUILDS:
                for s, steps in screens:
                    results[(b, s)].append(measure(args.build, work, b, steps, env, args.settle, args.still))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    print(f"Xvfb, scale 1, {args.runs} runs each, medians over {args.still:.0f} s at each screen of The basics")
    met = True
    for (b, s), runs in results.items():
        cpu = statistics.median(runs)
        ok = cpu <= 5.0
        met = met and ok
        print(f"{b:12}{s:16}{cpu:>8.2f} % of a core   {'met' if ok else 'MISSED'}")
    print("goal: at most 5 % of a core")
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
