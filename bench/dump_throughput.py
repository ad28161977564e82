#!/usr/bin/env python3
"""Dumps decoded per second by cpureport --input --json, native and under
Wine, over every dump in a folder; and what 1000 small files cost against
one (each run a new process, as a user runs it). Prints one table.

Usage: dump_throughput.py --folder DIR [--glob '*.txt'] [--native PATH] [--wine PATH.exe --prefix DIR]
(bench/dump_throughput.sh builds both programs and passes them.)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SMALL = ROOT / "tests/decode/dumps/amd_athlon64_x2.txt"  # our own: one processor, 15 lines
MANY = 1000
RUNS = 5  # of each timed command; the median is reported
COMMAND_LINE = 30000  # characters a run's arguments may take: Windows allows 32767


class Program:
    def __init__(self, name, command, env=None):
        self.name, self.command, self.env = name, command, env

    def seconds(self, args, cwd=None):
        # Output to a file, as a user keeps it: under Wine every write to
        # /dev/null (a character device to it) costs tens of milliseconds.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            started = time.perf_counter()
            done = subprocess.run([*self.command, *args], stdout=out, stderr=err, cwd=cwd, env=self.env,
                                  stdin=subprocess.DEVNULL)
            elapsed = time.perf_counter() - started
            if done.returncode not in (0, 3):
                err.seek(0)
                sys.exit(f"dump_throughput: {self.name} failed ({done.returncode}): {err.read().decode()[-500:]}")
        return elapsed


def batches(paths):
    batch, size = [], 0
    for p in paths:
        if batch and size + len(p) + 1 > COMMAND_LINE:
            yield batch
            batch, size = [], 0
        batch.append(p)
        size += len(p) + 1
    if batch:
        yield batch


def folder_rate(program, folder, names):
    """Files per second over the whole folder, in as few runs as the command line allows."""
    times = []
    for _ in range(RUNS):
        times.append(sum(program.seconds(["--json", "--input", "--", *batch], cwd=folder) for batch in batches(names)))
    return len(names) / statistics.median(times), len(list(batches(names)))


def many_against_one(program, small_dir):
    one = statistics.median(program.seconds(["--json", "--input", "d0000.txt"], cwd=small_dir) for _ in range(RUNS))
    names = [f"d{i:04}.txt" for i in range(MANY)]
    many = statistics.median(program.seconds(["--json", "--input", *names], cwd=small_dir) for _ in range(RUNS))
    return one, many


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folder", type=Path, required=True)
    parser.add_argument("--glob", default="*.txt")
    parser.add_argument("--native", type=Path)
    parser.add_argument("--wine", type=Path, help="cpureport.exe")
    parser.add_argument("--prefix", type=Path, help="the Wine prefix")
    args = parser.parse_args()

    programs = []
    if args.native:
        programs.append(Program("native", [str(args.native.resolve())]))
    if args.wine:
        wine = next(p for p in ("/usr/lib/wine/wine64", shutil.which("wine64") or "") if p and os.access(p, os.X_OK))
        env = dict(os.environ, WINEPREFIX=str(args.prefix.resolve()), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        programs.append(Program("Wine", [wine, str(args.wine.resolve())], env))
    folder = args.folder.resolve()
    names = sorted(str(p.relative_to(folder)) for p in folder.rglob(args.glob) if p.is_file())
    if not names or not programs:
        sys.exit("dump_throughput: nothing to measure (no dumps, or no program)")
    size = sum((folder / n).stat().st_size for n in names)

    with tempfile.TemporaryDirectory(prefix="cpureport-small-") as small:
        for i in range(MANY):
            shutil.copy(SMALL, Path(small) / f"d{i:04}.txt")
        print(f"{len(names)} dumps, {size / 1e6:.1f} MB, in {folder}; {MANY} copies of {SMALL.name} "
              f"({SMALL.stat().st_size} bytes); median of {RUNS} runs")
        print(f"{'':8} {'dumps/s':>9} {'MB/s':>7} {'runs':>5} {'1 file':>9} {f'{MANY} files':>11} {'ratio':>7}  target < 10x")
        for program in programs:
            rate, runs = folder_rate(program, folder, names)
            one, many = many_against_one(program, small)
            ratio = many / one
            print(f"{program.name:8} {rate:9.0f} {rate * size / len(names) / 1e6:7.1f} {runs:5} {one * 1e3:7.1f} ms "
                  f"{many * 1e3:8.1f} ms {ratio:6.2f}x  {'met' if ratio < 10 else 'missed'}")


if __name__ == "__main__":
    main()
