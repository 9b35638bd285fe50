#!/usr/bin/env python3
"""Sets every level's moves and trophies in levels/stage*.txt from the autoplayer's plays.

    tools/autoplay/rebalance.py build/autoplay levels/stage*.txt [--seeds 20] [--jobs 4]

The bot's play does not depend on the moves it has left, and one seed always gives the same
play, so one run with moves to spare tells for every move count which seeds win: a seed wins
with m moves when its generous play met the goals within m. Each level gets the move count
whose win rate is nearest its target (about 85 % at the start of a stage falling to 50 % at
its finale, 88 % on a breather, always within 35 % to 95 %), and trophies at the 20th, 50th
and 85th percentile of the winning scores. Check the result with `autoplay --all`.
"""
import argparse
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SPARE_MOVES = 80
LOW, HIGH = 0.35, 0.95


def target(gid, breather):
    if breather:
        return 0.88
    place = (gid - 1) % 15
    return 0.85 - 0.35 * place / 14


def percentile(values, fraction):
    values = sorted(values)
    if not values:
        return 0
    at = fraction * (len(values) - 1)
    return values[int(at + 0.5)]


def plays(autoplay, sources, gids, seeds):
    command = [autoplay, "--seeds", str(seeds), "--moves", str(SPARE_MOVES), "--plays"]
    for gid in gids:
        command += ["--level", str(gid)]
    out = subprocess.run(command + sources, check=True, capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"play (\d+) (\d+) (won|lost) (\d+) (\d+) (\d+)", line)
        if m:
            gid, _, outcome, used, _, score = m.groups()
            found.setdefault(int(gid), []).append((outcome == "won", int(used), int(score)))
    return found


def choose(gid, results, breather):
    want = target(gid, breather)
    n = len(results)
    best = None
    for moves in range(5, SPARE_MOVES + 1):
        wins = [s for won, used, s in results if won and used <= moves]
        rate = len(wins) / n
        miss = abs(rate - want) + (0 if LOW <= rate <= HIGH else 1)
        if best is None or miss < best[0] - 1e-9:
            best = (miss, moves, rate, wins)
    _, moves, rate, wins = best
    if not wins:
        return None
    stars = [max(100, (percentile(wins, f) + 50) // 100 * 100) for f in (0.2, 0.5, 0.85)]
    for i in (1, 2):
        stars[i] = max(stars[i], stars[i - 1] + 100)
    return moves, rate, stars


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("autoplay")
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()

    texts = {path: open(path).read() for path in args.sources}
    breathers = set()
    gids = []
    for text in texts.values():
        comment = ""
        for line in text.splitlines():
            if line.startswith("#"):
                comment += line
            m = re.match(r"level (\d+)", line)
            if m:
                gids.append(int(m.group(1)))
                if "breather" in comment.lower():
                    breathers.add(int(m.group(1)))
                comment = ""
            elif not line.startswith("#") and line.strip():
                comment = ""

    chunks = [gids[i::args.jobs] for i in range(args.jobs)]
    results = {}
    with ThreadPoolExecutor(args.jobs) as pool:
        for found in pool.map(lambda c: plays(args.autoplay, args.sources, c, args.seeds), chunks):
            results.update(found)

    for path, text in texts.items():
        out = []
        gid = None
        for line in text.splitlines(keepends=True):
            m = re.match(r"level (\d+)", line)
            if m:
                gid = int(m.group(1))
            chosen = choose(gid, results[gid], gid in breathers) if gid in results else None
            if chosen and re.match(r"moves \d+", line):
                moves, rate, stars = chosen
                line = f"moves {moves}\n"
                print(f"level {gid:3}: moves {moves:2} win {rate:4.0%} stars {stars}", file=sys.stderr)
            elif chosen and re.match(r"stars ", line):
                line = "stars {} {} {}\n".format(*chosen[2])
            elif gid in results and not chosen and re.match(r"moves \d+", line):
                print(f"level {gid:3}: never won with {SPARE_MOVES} moves, left as it was", file=sys.stderr)
            out.append(line)
        with open(path, "w") as f:
            f.write("".join(out))


if __name__ == "__main__":
    main()
