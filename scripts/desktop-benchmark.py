#!/usr/bin/env python3
"""The desktop game as a player feels it, beside its floor, in the same run on the same machine.

Under Xvfb at 1024 x 768, the game (build/game/tvn-pc, in a program folder of its own, a later start
in an 800 x 600 window (the largest that fits with its frame), which an input script then takes to
the single map Two Bridges, its first turn begun) and the floor
(build/tests/benchmarks/desktop_floor: a bare SDL2 program that opens an OpenGL window, clears it
and draws one rectangle) are each started several times, alternately. For every run:

- exec to first frame: from just before the program is started to the moment its first frame is
  on the screen (both write that moment, in monotonic time, to the file TVN_FIRST_FRAME_MARK names);
- peak memory: the most resident memory it ever had (VmHWM), read before it is ended;
- still screen: after the program has been left alone for a while, its processor time and its
  threads' context switches (each a wake-up from sleep or a preemption) over a stretch of seconds;
  then SIGTERM, and the time from the signal to the program's end.

And on the same display, a frame of the game's renderer (build/tests/benchmarks/
desktop_frame_benchmark: 800 x 600, a clear and 950 quads, handed to OpenGL and swapped, with what the
stand-in does around the swap), its median time over repetitions of a second or so each, and the
requests a frame sends the display. Before the stand-in stopped asking the display the window's
size after every swap (it now looks at the events already received), a frame took 2.2 to 4.6 ms
and 4 requests, after it 2.4 to 4.2 ms and 3 (six runs of each in turns in the same minutes: the
time moves with the host's other work). At the still screen the game ended 151 to 263 ms after
SIGTERM before its waits watched for a termination, 22 to 31 ms after, as the floor.

Medians are printed with the goals: first frame at most 1.25 times the floor, peak memory at most
the floor plus 20 MB, at a still screen at most 1 % of a core and 2 wake-ups a second, and the end
after SIGTERM within a frame's time (1/60 s) of the floor's; the frame has no goal.

    python3 scripts/desktop-benchmark.py [--build build] [--runs 5] [--still 10]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS = os.sysconf("SC_CLK_TCK")


def start_xvfb(screen="800x600x24"):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def game_folder(build, work, name, config):
    """A program folder of its own for the build `name`: the program, links to the shipped data
    and the settings `config`; gives the folder."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    shutil.copy2(os.path.join(build, "game", name), folder)
    data = os.path.join(ROOT, "data")
    for entry in os.listdir(data):
        os.symlink(os.path.join(data, entry), os.path.join(folder, entry))
    with open(os.path.join(folder, "config.xml"), "w") as f:
        f.write(config)
    return folder


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=2.0, help="seconds left alone before the still screen")
    parser.add_argument("--still", type=float, default=10.0, help="seconds of still screen measured")
    return parser.parse_args()


def program_folder(build, work):
    # A later start, in a window of the display's one mode.
    folder = game_folder(build, work, "tvn-pc", '<Var name="WasStarted" value="1" />\n<Var name="Windowed" value="1" />\n'
                         '<Var name="Resolution" value="0" />\n')
    # The Game menu, Single map, OK for the first map, Ok to the map's objective and to the turn's
    # greeting: the interface is 240 pixels wide in the middle of the window, the menu bar at its
    # bottom.
    cx, cy, bottom = 400, 300, 600
    with open(os.path.join(work, "map.txt"), "w") as f:
        f.write(f"tap {cx - 101} {bottom - 12}\ntap {cx - 87} {bottom - 194}\ntap {cx - 53} {cy + 113}\n"
                "key Space\nkey Space\n")
    return os.path.join(folder, "tvn-pc")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of every thread


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def measure(exe, env, settle, still):
    mark = os.path.join(env["TVN_WORK"], "first-frame")
    if os.path.exists(mark):
        os.remove(mark)
    env = dict(env, TVN_FIRST_FRAME_MARK=mark)
    started = time.monotonic_ns()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(mark) or os.path.getsize(mark) == 0:
        if proc.poll() is not None:
            sys.exit(f"{exe} ended with {proc.returncode} before its first frame")
        time.sleep(0.0005)
    with open(mark) as f:
        first = (int(f.read()) - started) / 1e9
    time.sleep(settle)
    cpu0, sw0, t0 = cpu_ticks(proc.pid), switches(proc.pid), time.monotonic()
    time.sleep(still)
    cpu1, sw1, t1 = cpu_ticks(proc.pid), switches(proc.pid), time.monotonic()
    peak = peak_kb(proc.pid) / 1024.0
    asked = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    _, status = os.waitpid(proc.pid, 0)  # at once as it ends (Popen's wait with a timeout polls)
    ended = time.monotonic()
    proc.returncode = os.waitstatus_to_exitcode(status)
    return {"first": first, "peak": peak, "cpu": 100.0 * (cpu1 - cpu0) / TICKS / (t1 - t0),
            "wakeups": (sw1 - sw0) / (t1 - t0), "end": ended - asked}


def frame_cost(exe, env, runs):
    """The median time of a frame of desktop_frame_benchmark, in milliseconds, and the requests it
    sends the display."""
    out = subprocess.run([exe, f"--benchmark_repetitions={runs}", "--benchmark_format=json"],
                         env=dict(env, SDL_VIDEODRIVER="x11"), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         check=True).stdout
    done = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return (statistics.median(b["real_time"] for b in done) / 1000.0,  # microseconds
            statistics.median(b.get("requests", 0) for b in done))


def main():
    args = arguments()
    floor = os.path.join(args.build, "tests", "benchmarks", "desktop_floor")
    frame = os.path.join(args.build, "tests", "benchmarks", "desktop_frame_benchmark")
    for exe in (floor, frame, os.path.join(args.build, "game", "tvn-pc")):
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is not built (cmake --build {args.build} --target tvn-pc desktop_floor "
                     "desktop_frame_benchmark)")

    xvfb, display = start_xvfb("1024x768x24")
    work = tempfile.mkdtemp(prefix="tvn-bench-")
    try:
        game = program_folder(args.build, work)
        env = dict(os.environ, DISPLAY=display, TVN_WORK=work)
        for name in ("SDL_VIDEODRIVER", "TVN_BACKEND", "TVN_INPUT_SCRIPT", "TVN_FIRST_PICTURE"):
            env.pop(name, None)
        results = {"floor": [], "game": []}
        for _ in range(args.runs):
            results["floor"].append(measure(floor, env, args.settle, args.still))
            results["game"].append(measure(game, dict(env, TVN_INPUT_SCRIPT=os.path.join(work, "map.txt")),
                                           args.settle, args.still))
        frame_time, frame_requests = frame_cost(frame, env, args.runs)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    med = {who: {k: statistics.median(r[k] for r in runs) for k in runs[0]} for who, runs in results.items()}
    f, g = med["floor"], med["game"]
    rows = [
        ("exec to first frame", f"{f['first'] * 1000:.0f} ms", f"{g['first'] * 1000:.0f} ms",
         f"{g['first'] / f['first']:.2f} x the floor", "at most 1.25 x", g["first"] <= 1.25 * f["first"]),
        ("peak resident memory", f"{f['peak']:.1f} MB", f"{g['peak']:.1f} MB", f"floor + {g['peak'] - f['peak']:.1f} MB",
         "at most floor + 20 MB", g["peak"] <= f["peak"] + 20),
        ("still screen: processor", f"{f['cpu']:.2f} %", f"{g['cpu']:.2f} %", "", "at most 1 % of a core",
         g["cpu"] <= 1.0),
        ("still screen: wake-ups", f"{f['wakeups']:.1f}/s", f"{g['wakeups']:.1f}/s", "", "at most 2 a second",
         g["wakeups"] <= 2.0),
        ("still screen: SIGTERM to end", f"{f['end'] * 1000:.0f} ms", f"{g['end'] * 1000:.0f} ms",
         f"floor {(g['end'] - f['end']) * 1000:+.0f} ms", "at most floor + 17 ms", g["end"] <= f["end"] + 1 / 60),
        ("a frame, swap included", "", f"{frame_time:.2f} ms", f"{frame_requests:.0f} display requests",
         "no goal", True),
    ]
    print(f"Xvfb 1024 x 768, {args.runs} runs each, medians; still screen (the game: a single map in view) "
          f"over {args.still:.0f} s")
    print(f"{'':26}{'floor':>12}{'tvn-pc':>12}   {'':24}goal")
    for name, fv, gv, rel, goal, ok in rows:
        print(f"{name:26}{fv:>12}{gv:>12}   {rel:24}{goal} {'met' if ok else 'MISSED'}")
    for who, runs in results.items():
        print(f"{who}: first frames " + " ".join(f"{r['first'] * 1000:.0f}" for r in runs) + " ms, ends "
              + " ".join(f"{r['end'] * 1000:.0f}" for r in runs) + " ms")
    return 0 if all(row[-1] for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
