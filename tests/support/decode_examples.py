"""What the decode library's example programs (examples/decode/) print,
worked out from cpureport --json's records for the same dumps: a program
that prints this decodes as cpureport does."""

import json
import re


def records(json_lines):
    """cpureport --json's records, one a line."""
    return [json.loads(line) for line in json_lines.splitlines() if line.strip()]


def records_of(recorded, path):
    """The records of the machines of one dump among cpureport's records of
    several: their file is its path."""
    return [r for r in recorded if r["file"] == str(path)]


def _known(value):
    return "unknown" if value is None else str(value)


def dump_report(recorded):
    """dump_report's output for the machines cpureport recorded, in its order."""
    out = []
    for r in recorded:
        out += [f"== {r['source']}", f"vendor: {r['vendor']}", f"brand: {r['brand']}"]
        if r["family"] is None:
            out.append("signature: unknown")
        else:
            out.append(f"signature: family {r['family']}, model {r['model']}, stepping {r['stepping']}")
        out += [f"uarch: {_known(r['uarch'])}", f"codename: {_known(r['codename'])}",
                f"packages: {_known(r['packages'])}", f"cores per package: {_known(r['cores'])}",
                f"logical processors per package: {_known(r['logical_processors'])}",
                f"counted from: {_known(r['topology_basis'])}"]
        for c in r["caches"]:
            out.append(f"cache: L{c['level']} {c['type']}, {c['size_kb']} KiB, ways {_known(c['ways'])}, "
                       f"line bytes {_known(c['line_bytes'])}, shared by {_known(c['shared_by'])}, "
                       f"instances {_known(c['instances'])}")
    return "".join(line + "\n" for line in out)


def dump_caches(recorded):
    """dump_caches's output (docs/api.md's C++ example) for the machines of one dump."""
    out = []
    for r in recorded:
        out.append(f"{r['vendor']} {r['brand']}")
        for c in r["caches"]:
            shared = "" if c["shared_by"] is None else f", shared by {c['shared_by']}"
            out.append(f"  L{c['level']} {c['size_kb']} KiB{shared}")
    return "".join(line + "\n" for line in out)


def inline_dump(c_source):
    """The dump a C program holds in string literals, one "CPUID ..." line each."""
    lines = re.findall(r'^\s*"(CPUID [^"\\]*)\\n"', c_source, re.M)
    assert lines, "the program holds no dump"
    return "".join(line + "\n" for line in lines)


def dump_facts(record):
    """dump_facts's line (docs/api.md's C example) for its own dump."""
    uarch = record["uarch"] or "unknown"
    avx2 = "yes" if "avx2" in record["features"] else "no"
    return f"{record['vendor']} family {record['family']:x}h model {record['model']:x}h ({uarch}), AVX2 {avx2}\n"
