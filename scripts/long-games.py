#!/usr/bin/env python3
"""The computer player's long games: what the README says of its play, checked over many seeds
and rounds (CI plays a few seeds of 40 rounds; this plays as many as it is asked).

For every map of tests/ai/match-quality.txt, with build/tools/matchrun/matchrun:
- games of computers (its `computers` sides) of --rounds rounds, seeds 1 to --seeds: every side
  still in the game acts (but a side that stands firm), no unit sticks (`stuck:` lines), and every
  game is sound where it stops;
- games against passive sides (its `against-passive` sides), the same seeds: the computer wins
  within the map's rounds, or, where its winners are a team, that team holds every building its
  capturers can walk to, both at the map's rounds and after --rounds rounds.

Prints a line per map and kind of game with what failed, then the total; exit code 1 when
anything failed. At most --jobs matches run at once.

    python3 scripts/long-games.py [--build build] [--rounds 100] [--seeds 30] [--jobs 3] [MAP...]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_table():
    rows = []
    with open(os.path.join(ROOT, "tests", "ai", "match-quality.txt")) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            name, passive, rounds, winners, computers, firm = line
            rows.append({"map": name, "passive": passive, "rounds": int(rounds),
                         "team": int(winners[5:]) if winners.startswith("team:") else None,
                         "winners": [] if winners.startswith("team:") else winners.split(","),
                         "computers": computers, "firm": None if firm == "-" else firm})
    return rows


def play(matchrun, name, sides, rounds, seed):
    out = subprocess.run([matchrun, "--seed", str(seed), "--rounds", str(rounds), "--sides", sides, name],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"{name} seed {seed}: matchrun ended with {out.returncode}: {out.stderr.strip()}")
    return out.stdout


def lines(report, start):
    return [l[len(start):] for l in report.splitlines() if l.startswith(start)]


def computers_faults(row, report):
    """What a game of computers broke: stuck units, silent sides, unsoundness."""
    faults = [f"stuck: {s}" for s in lines(report, "stuck: ")]
    acting = " " + " ".join(lines(report, "acting:")) + " "
    for h in lines(report, "holds: P"):
        player = "P" + h.split(" ", 1)[0]
        if player != row["firm"] and f" {player} " not in acting:
            faults.append(f"{player} never acted")
    if lines(report, "sound: ") != ["yes"]:
        faults.append("unsound: " + " ".join(lines(report, "sound: ")))
    return faults


def passive_faults(row, report, rounds):
    """What a game against passive sides broke: no win in time, or buildings in reach not held."""
    end = lines(report, "end: ")[0]
    faults = []
    if lines(report, "sound: ") != ["yes"]:
        faults.append("unsound: " + " ".join(lines(report, "sound: ")))
    if row["winners"]:
        won = re.search(r"over in round (\d+), (\S+) won", end)
        if not won or won.group(2) not in row["winners"] or int(won.group(1)) > rounds + 1:
            faults.append(end)
        return faults
    held = lines(report, f"reach: team {row['team']} holds ")
    for h in held:
        got, of = re.match(r"(\d+) of the (\d+)", h).groups()
        if got != of:
            faults.append(f"after {rounds} rounds team {row['team']} holds {h}")
    if not held:
        faults.append("no reach line")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--seeds", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("maps", nargs="*")
    args = parser.parse_args()
    matchrun = os.path.join(args.build, "tools", "matchrun", "matchrun")
    rows = [r for r in read_table() if not args.maps or r["map"] in args.maps]
    seeds = range(1, args.seeds + 1)

    # Every match to play: (row, kind, rounds, seed).
    matches = []
    for row in rows:
        for seed in seeds:
            matches.append((row, "computers", args.rounds, seed))
            if row["winners"]:
                # One game to the round limit tells the round it was won in.
                matches.append((row, "passive", max(args.rounds, row["rounds"]), seed))
            else:
                matches.append((row, "passive", row["rounds"], seed))
                if args.rounds != row["rounds"]:
                    matches.append((row, "passive", args.rounds, seed))
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(play, matchrun, row["map"], row[kind], rounds, seed): (row["map"], kind, rounds, seed)
                   for row, kind, rounds, seed in matches}
        for f in concurrent.futures.as_completed(futures):
            results[futures[f]] = f.result()

    failed = 0
    for row in rows:
        stuck, games, other = 0, set(), []
        for seed in seeds:
            for fault in computers_faults(row, results[(row["map"], "computers", args.rounds, seed)]):
                if fault.startswith("stuck: "):
                    stuck += 1
                    games.add(seed)
                other.append(f"seed {seed}: {fault}")
        print(f"{row['map']}: games of computers ({row['computers']}, {args.rounds} rounds, {len(seeds)} seeds): "
              f"{stuck} stuck in {len(games)} games" + ("" if len(other) == stuck else ", and more"))
        for o in other:
            print("  " + o)
        failed += len(other)

        lost = []
        for (name, kind, rounds, seed), report in sorted(results.items(), key=lambda kv: (kv[0][2], kv[0][3])):
            if name != row["map"] or kind != "passive":
                continue
            for fault in passive_faults(row, report, row["rounds"] if row["winners"] else rounds):
                lost.append(f"seed {seed}: {fault}")
        goal = (f"won by {'/'.join(row['winners'])} within {row['rounds']} rounds" if row["winners"] else
                f"team {row['team']} holds what its capturers can walk to after {row['rounds']} and {args.rounds} rounds")
        print(f"{row['map']}: against passive sides ({row['passive']}): {goal}: "
              f"{len(lost)} games fall short")
        for l in lost:
            print("  " + l)
        failed += len(lost)
    print(f"{failed} faults in {len(results)} games")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
