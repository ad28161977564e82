#!/usr/bin/env python3
"""Runs the decode library's benchmarks against its peers and prints one table.

Each live identification runs in a fresh process, many times, interleaved
with the others and with the same programs doing nothing (the baseline of
their memory); the dump and feature rows run once each, timing inside.
bench/decode/run.sh builds the programs and calls this.
"""
import argparse
import datetime
import os
import platform
import statistics
import subprocess
import sys
from pathlib import Path


def quantiles(values):
    """Median, p10 and p90, interpolated as bench/stats.h does."""
    s = sorted(values)

    def q(p):
        pos = p * (len(s) - 1)
        below = int(pos)
        above = min(below + 1, len(s) - 1)
        return s[below] + (s[above] - s[below]) * (pos - below)

    return q(0.5), q(0.1), q(0.9)


def run_once(argv):
    """One fresh process: its printed "ns heap result peak_rss_kib"."""
    run = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"bench: {' '.join(argv)} failed ({run.returncode}): {run.stderr.strip()}")
    return tuple(int(v) for v in run.stdout.split())


# Program, mode, what the call does.
LIVE = [
    ("live_ours", "all", "ours", "cpuprobe_read_live(every processor) + the report's facts"),
    ("live_libcpuid", "one", "libcpuid one", "cpuid_get_raw_data + cpu_identify"),
    ("live_libcpuid", "all", "libcpuid all", "cpuid_get_all_raw_data + cpu_identify_all"),
    ("live_cpu_features", "one", "cpu_features", "GetX86Info + GetX86Microarchitecture"),
    ("live_cpuinfo", "one", "cpuinfo", "cpuinfo_initialize"),
]


QUERIES = {
    "ours by constant": "cpuprobe_machine_has(m, CPUPROBE_FEATURE_AVX2, &has)",
    "ours by name": 'cpuprobe_machine_has_named(m, "avx2", &has)',
    "cpu_features": "info.features.avx2",
    "cpuinfo": "cpuinfo_has_x86_avx2()",
    "libcpuid": "id.flags[CPU_FEATURE_AVX2]",
}


def live_rows(build, runs):
    samples = {(p, m): [] for p, m, _, _ in LIVE}
    baseline = {p: [] for p, _, _, _ in LIVE}
    for _ in range(runs):
        for program, mode, _, _ in LIVE:  # interleaved: a slow moment of the machine hits every library
            samples[(program, mode)].append(run_once([str(build / program), mode]))
            baseline[program].append(run_once([str(build / program), "nothing"]))
    rows = []
    for program, mode, name, what in LIVE:
        s = samples[(program, mode)]
        ns = quantiles([x[0] for x in s])
        base = statistics.median(x[3] for x in baseline[program])
        rss = (statistics.median(x[3] for x in s) - base, base)
        heap = statistics.median(x[1] for x in s)
        results = sorted({x[2] for x in s})
        rows.append((name, what, ns, rss, heap, results))
    return rows


def dump_times(argv):
    """Per dump: its median time in ns, or "failed" / "killed", by path."""
    out = subprocess.run(argv, stdout=subprocess.PIPE, text=True).stdout
    times = {}
    for line in out.splitlines():
        value, path = line.split("\t", 1)
        times[path] = float(value) if value[0].isdigit() else value
    return times


def dump_row(times, reference):
    """Median, p10, p90 over the dumps read; their sum; the median ratio to the
    reference over the dumps both read; and the dumps not read, by what happened."""
    read = {p: t for p, t in times.items() if isinstance(t, float)}
    both = [read[p] / reference[p] for p in read if isinstance(reference.get(p), float)]
    left_out = {p: t for p, t in times.items() if not isinstance(t, float)}
    spread = quantiles(list(read.values())) if read else None
    return spread, sum(read.values()), (statistics.median(both) if both else None), left_out


def feature_rows(build, batches, queries):
    out = subprocess.run([str(build / "features"), str(batches), str(queries)], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    rows = []
    for line in out.splitlines():
        name, median, p10, p90, answer = line.split("\t")
        rows.append((name, (float(median), float(p10), float(p90)), int(answer)))
    return rows


def dump_list(path, files):
    path.write_text("".join(f"{f}\n" for f in files))
    return str(path)


def time_text(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.2f} ns"


def machine_text():
    model = "unknown"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    load = os.getloadavg()
    return (f"{model}, {os.cpu_count()} logical processors, Linux {platform.release()}, "
            f"load average {load[0]:.1f} at the start")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, type=Path, help="the bench/decode build folder")
    parser.add_argument("--corpus", required=True, type=Path, help="tests/decode/corpus")
    parser.add_argument("--instlat", type=Path, help="InstLatx64 dumps (*CPUID*.txt), an extra row")
    parser.add_argument("--quick", action="store_true", help="one iteration of everything: checks every row runs")
    args = parser.parse_args()
    runs, corpus_repeats, instlat_repeats, batches, queries = (
        (1, 1, 1, 1, 1000) if args.quick else (51, 11, 3, 101, 200000))

    # libcpuid's dumps: each has the peer's reading beside it (NAME.expected.json).
    corpus = sorted(p for p in args.corpus.rglob("*.txt") if p.with_suffix(".expected.json").exists())
    corpus_list = dump_list(args.build / "corpus.list", corpus)
    faults = []  # what makes a row wrong, not slow: the run fails on any
    print(f"# cpuprobe_decode against its peers, {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC")
    print(f"# {machine_text()}")
    print()
    print("| Row | Library: calls | median | p10..p90 | vs ours | peak RSS beyond doing nothing | heap peak | answer |")
    print("|---|---|---|---|---|---|---|---|")
    live = live_rows(args.build, runs)
    ours = live[0][2][0]
    for name, what, ns, rss, heap, results in live:
        print(f"| 1. live identification | **{name}**: {what} | {time_text(ns[0])} | "
              f"{time_text(ns[1])}..{time_text(ns[2])} | {ns[0] / ours:.2f}x | {rss[0]:+.0f} KiB (of {rss[1]:.0f}) | "
              f"{heap / 1024:.1f} KiB | {'/'.join(map(str, results))} |")

    dumps_ours = str(args.build / "dumps_ours")
    dumps_libcpuid = str(args.build / "dumps_libcpuid")
    dumps = [
        ("ours, by path", "cpuprobe_read_dump_path + the facts of every machine",
         [dumps_ours, "path", corpus_list, str(corpus_repeats)]),
        ("ours, text in memory", "cpuprobe_read_dump + the facts of every machine",
         [dumps_ours, "memory", corpus_list, str(corpus_repeats)]),
        ("libcpuid one", "cpuid_deserialize_raw_data + cpu_identify",
         [dumps_libcpuid, "one", corpus_list, str(corpus_repeats)]),
        ("libcpuid all", "cpuid_deserialize_all_raw_data + cpu_identify_all",
         [dumps_libcpuid, "all", corpus_list, str(corpus_repeats)]),
    ]
    if args.instlat:
        instlat = sorted(args.instlat.rglob("*CPUID*.txt"))
        dumps.append(("ours, text in memory, InstLatx64", "cpuprobe_read_dump + the facts of every machine",
                      [dumps_ours, "memory", dump_list(args.build / "instlat.list", instlat),
                       str(instlat_repeats)]))
    reference = None
    notes = []
    for name, what, argv in dumps:
        times = dump_times(argv)
        listed = len(Path(argv[2]).read_text().splitlines())
        if len(times) != listed:
            faults.append(f"{name}: {len(times)} of {listed} dumps answered: the program stopped")
        if name.startswith("ours") and any(not isinstance(t, float) for t in times.values()):
            faults.append(f"{name}: a dump was not read")
        reference = reference or times  # ours by path: the same work as libcpuid's, file reading included
        ns, total, ratio, left_out = dump_row(times, reference)
        notes += [f"{name}: {path}: {how}" for path, how in left_out.items()]
        read = len(times) - len(left_out)
        killed = sum(1 for how in left_out.values() if how == "killed")
        killed_text = f", {killed} killed the process" if killed else ""
        ratio_text = f"{ratio:.2f}x" if ratio is not None else "-"
        median, spread = (time_text(ns[0]), f"{time_text(ns[1])}..{time_text(ns[2])}") if ns else ("-", "-")
        print(f"| 2. per dump | **{name}**: {what} | {median} | {spread} | {ratio_text} | | | {read}/{len(times)} read{killed_text}, {time_text(total)} in all |")

    features = feature_rows(args.build, batches, queries)
    if len({answer for _, _, answer in features}) != 1:
        faults.append("the libraries disagree on AVX2: " + ", ".join(f"{n} {a}" for n, _, a in features))
    ours = features[0][1][0]
    for name, ns, answer in features:
        print(f"| 3. per feature query | **{name}**: {QUERIES[name]} | {ns[0]:.2f} ns | {ns[1]:.2f}..{ns[2]:.2f} ns | "
              f"{ns[0] / ours:.2f}x | | | {answer} |")
    if notes:
        print()
        print("Dumps left out of a row:")
        for note in notes:
            print(f"- {note}")
    for fault in faults:
        print(f"bench: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
