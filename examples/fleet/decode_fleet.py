#!/usr/bin/python3
"""Decodes a fleet's CPUID dumps in parallel on a Dask cluster, through the
cpuprobe Python package, into JSON Lines (one record per machine, as
`cpureport --json --input` writes it, and an error record for each dump that
cannot be read, so that no file is lost) and a summary of the machines per
vendor, microarchitecture and x86-64 feature level.

    decode_fleet.py --workers 4 --output fleet.jsonl dumps/ more/dump.txt
    decode_fleet.py --scheduler tcp://scheduler:8786 --output fleet.jsonl /shared/dumps

Folders stand for the dumps under them, as for cpureport --input: hidden
names are left out, and a folder of hwloc-gather-cpuid's files is one
machine's dump. With --scheduler the workers are an existing cluster's, and
each needs the cpuprobe package and the paths as the client sees them."""

import argparse
import contextlib
import dataclasses
import json
import os
import re
import sys

import cpuprobe
import pandas
from dask.distributed import Client, LocalCluster

# The files that make a folder one machine's dump, as hwloc-gather-cpuid
# writes it: pu0, pu1, ... and hwloc-cpuid-info (the decode library's
# folder reader, dumps/folder_reader.cpp, takes the same names).
MACHINE_FOLDER_FILE = re.compile(r"pu[0-9]+|hwloc-cpuid-info")

# The x86-64 micro-architecture levels of the System V x86-64 psABI
# (section 3.1.1, "Micro-architecture levels"), each by the flags it adds,
# under the names Linux gives them: sse3 is pni, lahf is lahf_lm, lzcnt is
# abm. The psABI's OSXSAVE is the operating system's, which a dump of the
# processor cannot tell; xsave is the processor's part of it.
FEATURE_LEVELS = [
    ("x86-64", {"lm", "cmov", "cx8", "fpu", "fxsr", "mmx", "syscall", "sse", "sse2"}),
    ("x86-64-v2", {"cx16", "lahf_lm", "popcnt", "pni", "sse4_1", "sse4_2", "ssse3"}),
    ("x86-64-v3", {"avx", "avx2", "bmi1", "bmi2", "f16c", "fma", "abm", "movbe", "xsave"}),
    ("x86-64-v4", {"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl"}),
]


def dump_paths(arguments):
    """Every dump the arguments name, in the order cpureport --input takes
    them; and (path, reason) for each folder given that holds none."""
    paths, empty = [], []
    for argument in arguments:
        found = list(_walk(argument)) if os.path.isdir(argument) else [argument]
        if found:
            paths += found
        else:
            empty.append((argument, "cannot read: a folder with no files in it"))
    return paths, empty


def _walk(folder):
    names = sorted(name for name in os.listdir(folder) if not name.startswith("."))
    if any(MACHINE_FOLDER_FILE.fullmatch(name) and os.path.isfile(os.path.join(folder, name)) for name in names):
        yield folder
        return
    for name in names:
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            yield from _walk(path)
        elif os.path.isfile(path):
            yield path


def decode_batch(paths):
    """Runs on a worker: the records of a few dumps, in their order."""
    records = []
    for path in paths:
        try:
            # A str of one line is a path to the package; one with a line break would be read as a dump's text.
            machines = cpuprobe.decode_machines(path if "\n" not in path and "\r" not in path else _PathOf(path))
            records += [dataclasses.asdict(machine) for machine in machines]
        except cpuprobe.Error as error:
            # A dump refused, or a file that cannot be read, is a row; any
            # other failure is a fault, which stops the run rather than
            # passing for a refused file.
            if error.status not in ("dump", "io"):
                raise
            records.append(cpuprobe.error_record(error, path))
    return records


class _PathOf(os.PathLike):
    """A path kept exactly as given (pathlib would tidy it)."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


def feature_level(features):
    """The highest x86-64 level whose flags, and every lower level's, are all set."""
    reached = None
    for level, flags in FEATURE_LEVELS:
        if not flags <= set(features):
            break
        reached = level
    return reached or "below x86-64"


def summary(records):
    """Machines per vendor and microarchitecture, and per feature level; files refused."""
    machines = pandas.DataFrame([r for r in records if "error" not in r])
    refused = sum("error" in r for r in records)
    if machines.empty:
        return pandas.DataFrame(columns=["vendor", "uarch", "machines"]), pandas.Series(dtype=int), refused
    per_uarch = (machines.fillna({"uarch": "unknown"}).groupby(["vendor", "uarch"]).size()
                 .rename("machines").reset_index().sort_values(["machines", "vendor", "uarch"],
                                                               ascending=[False, True, True]))
    per_level = machines["features"].map(feature_level).value_counts().rename("machines")
    return per_uarch, per_level, refused


@contextlib.contextmanager
def cluster_client(options):
    """A client of the cluster at --scheduler, or of a local one of --workers processes, closed after."""
    if options.scheduler:
        with Client(options.scheduler) as client:
            yield client
        return
    # One thread per worker process: the package's Python holds the GIL between the library's calls.
    with LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        yield client


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+", metavar="PATH", help="a dump file, or a folder of them")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, default=os.cpu_count(),
                       help="worker processes of a local cluster (default: one per processor)")
    where.add_argument("--scheduler", help="the address of a running cluster's scheduler, tcp://HOST:PORT")
    parser.add_argument("--output", required=True, help="the JSON Lines file to write")
    parser.add_argument("--summary", help="also write the machines per vendor and uarch to this CSV file")
    parser.add_argument("--batch", type=int, default=8,
                        help="dumps per task (default 8): a task costs the scheduler about a millisecond")
    options = parser.parse_args()

    paths, empty = dump_paths(options.paths)
    batches = [paths[i:i + options.batch] for i in range(0, len(paths), options.batch)]
    records = []
    with cluster_client(options) as client:
        for future in client.map(decode_batch, batches, pure=False):
            records += future.result()
    records += [cpuprobe.error_record(cpuprobe.Error(reason, reason=reason, status="io"), path) for path, reason in empty]
    with open(options.output, "w", encoding="utf-8") as out:
        for record in records:
            out.write(json.dumps(record, ensure_ascii=False) + "\n")

    per_uarch, per_level, refused = summary(records)
    if options.summary:
        per_uarch.to_csv(options.summary, index=False)
    print(f"{len(records) - refused} machines from {len(paths) + len(empty)} dumps, {refused} refused "
          f"(records in {options.output})")
    print(per_uarch.to_string(index=False))
    print(per_level.to_string())
    return 0


if __name__ == "__main__":
    sys.exit(main())
