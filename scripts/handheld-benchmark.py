#!/usr/bin/env python3
"""The handheld builds as a player feels them, beside their floor, in the same run on the same machine.

Under Xvfb, tvn-wm5sp and tvn-ppc (each in a program folder of its own, a later start, the screen
shown at scale 1) and the floor (build/tests/benchmarks/handheld_floor: a bare SDL2 program that
shows one 240 x 320 picture through the window's software surface) are started several times,
taking turns, each run begun by another of them. Each run is measured as scripts/desktop-benchmark.py measures the desktop game:
exec to first frame, peak resident memory, and processor time and wake-ups at a still screen.

Medians are printed with the goals: first frame at most 1.25 times the floor, peak memory at most
20 MB, and at a still screen at most 1 % of a core and 2 wake-ups a second.

    python3 scripts/handheld-benchmark.py [--build build] [--runs 5] [--still 10]
"""
import importlib.util
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILDS = ("tvn-wm5sp", "tvn-ppc")

# The measurements themselves are the desktop benchmark's.
_spec = importlib.util.spec_from_file_location("desktop_benchmark", os.path.join(HERE, "desktop-benchmark.py"))
bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bench)


def program_folder(build, work, name):
    # A later start: the game screen, no first-start dialogs.
    return os.path.join(bench.game_folder(build, work, name, '<Var name="WasStarted" value="1" />\n'), name)


def main():
    args = bench.arguments()
    floor = os.path.join(args.build, "tests", "benchmarks", "handheld_floor")
    for exe in [floor] + [os.path.join(args.build, "game", b) for b in BUILDS]:
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is not built (cmake --build {args.build} --target tvn-wm5sp tvn-ppc handheld_floor)")

    xvfb, display = bench.start_xvfb()
    work = tempfile.mkdtemp(prefix="tvn-bench-")
    try:
        programs = {"floor": floor}
        programs.update({b: program_folder(args.build, work, b) for b in BUILDS})
        env = dict(os.environ, DISPLAY=display, TVN_WORK=work, TVN_SCALE="1",
                   TVN_INSTANCE_SCOPE=f"handheld-benchmark-{os.getpid()}")
        for name in ("SDL_VIDEODRIVER", "TVN_BACKEND", "TVN_DRIVE", "TVN_INPUT_SCRIPT"):
            env.pop(name, None)
        os.chdir(work)  # where the games' logs go
        results = {who: [] for who in programs}
        # The first start after another program ended is slower while the X server tidies up
        # after it: every run begins with another program.
        order = list(programs)
        for run in range(args.runs):
            for who in order[run % len(order):] + order[:run % len(order)]:
                results[who].append(bench.measure(programs[who], env, args.settle, args.still))
    finally:
        xvfb.terminate()
        xvfb.wait()
        os.chdir(ROOT)
        shutil.rmtree(work, ignore_errors=True)

    med = {who: {k: statistics.median(r[k] for r in runs) for k in runs[0]} for who, runs in results.items()}
    f = med["floor"]
    print(f"Xvfb, scale 1, {args.runs} runs each, medians; still screen over {args.still:.0f} s")
    print(f"{'':12}{'first frame':>22}{'peak memory':>14}{'still: processor':>18}{'wake-ups':>10}")
    print(f"{'floor':12}{f['first'] * 1000:>13.1f} ms{'':7}{f['peak']:>11.1f} MB{f['cpu']:>16.2f} %{f['wakeups']:>8.1f}/s")
    met = True
    for b in BUILDS:
        g = med[b]
        ratio = g["first"] / f["first"]
        ok = ratio <= 1.25 and g["peak"] <= 20 and g["cpu"] <= 1.0 and g["wakeups"] <= 2.0
        met = met and ok
        print(f"{b:12}{g['first'] * 1000:>8.1f} ms ({ratio:.2f} x){g['peak']:>11.1f} MB{g['cpu']:>16.2f} %"
              f"{g['wakeups']:>8.1f}/s   {'met' if ok else 'MISSED'}")
    print("goals: at most 1.25 x the floor, 20 MB, 1 % of a core, 2 wake-ups a second")
    for who, runs in results.items():
        firsts = sorted(r["first"] * 1000 for r in runs)
        print(f"{who}: first frames {' '.join(f'{t:.1f}' for t in firsts)} ms (fastest {firsts[0]:.1f})")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
