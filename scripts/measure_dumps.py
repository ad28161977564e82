#!/usr/bin/env python3
"""Decodes every dump in a folder with cpureport --input --json and counts
what happened: files read, files refused and why, and the warnings by kind.
Nothing about the dumps themselves is kept or printed beyond those counts
and the names of refused files.

Usage: scripts/measure_dumps.py FOLDER [--glob '*CPUID*.txt'] [--cpureport PATH] [--list]

PATH defaults to the native build (build/native/cpureport/cpureport); a
cpureport.exe is run under Wine through cmake/wine-run.sh.
"""
import argparse
import collections
import json
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BATCH = 200  # files per run: short command lines everywhere


def kind(message):
    """A message without its particulars: quoted excerpts, numbers, counts."""
    message = re.sub(r'^\d+: ', '', message)
    message = re.sub(r'"[^"]*"', '"..."', message)
    message = re.sub(r'\(and \d+ more like it\)', '', message)
    message = re.sub(r'\b(0x)?[0-9a-fA-F]{8}\b', 'X', message)
    message = re.sub(r'\d+', 'N', message)
    return message.strip()


def command(cpureport):
    if cpureport.suffix == '.exe':
        prefix = cpureport.parent.parent / 'wineprefix'
        return [str(ROOT / 'cmake/wine-run.sh'), str(prefix), str(cpureport)]
    return [str(cpureport)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('folder', type=Path)
    parser.add_argument('--glob', default='*.txt', help='which files, searched in every subfolder')
    parser.add_argument('--cpureport', type=Path, default=ROOT / 'build/native/cpureport/cpureport')
    parser.add_argument('--list', action='store_true', help='name each refused file and each warning')
    args = parser.parse_args()

    files = sorted(p for p in args.folder.rglob(args.glob) if p.is_file())
    if not files:
        sys.exit(f'measure_dumps: no {args.glob} under {args.folder}')
    records, refused, warnings = 0, collections.Counter(), collections.Counter()
    warned_files, listed = set(), []
    for start in range(0, len(files), BATCH):
        batch = [str(p) for p in files[start:start + BATCH]]
        done = subprocess.run(command(args.cpureport) + ['--json', '--input', '--', *batch], capture_output=True,
                              text=True, errors='replace')
        if done.returncode not in (0, 3):
            sys.exit(f'measure_dumps: cpureport failed ({done.returncode}): {done.stderr[-2000:]}')
        for line in done.stdout.splitlines():
            record = json.loads(line)
            if 'error' in record:
                refused[kind(record['error'])] += 1
                listed.append(f"refused: {record['source']}: {record['error']}")
                continue
            records += 1
            for w in record['warnings']:
                warnings[kind(w)] += 1
                warned_files.add(record['source'].split(' (')[0])
                listed.append(f"warning: {record['source']}: {w}")

    print(f'{len(files)} files, {records} machines reported, {sum(refused.values())} files refused, '
          f'{sum(warnings.values())} warnings in {len(warned_files)} files')
    for reason, count in refused.most_common():
        print(f'  refused {count:5}  {reason}')
    for reason, count in warnings.most_common():
        print(f'  warning {count:5}  {reason}')
    if args.list:
        print('\n'.join(listed))


if __name__ == '__main__':
    main()
