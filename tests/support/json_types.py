"""One JSON type per key: the types each key of cpureport --json's records
takes over many lines, so that a reader that types a column by its values
(pandas, DuckDB, Spark) types it once. A nested object's keys are
"parent.key", a list's items "list[]"; null is allowed beside any one type,
except for lists, which are [] when empty. Integers and real numbers are
apart: 2496 is an integer, 2496.0 a real number.

Run by hand over JSON Lines files (or standard input) for the figures:

    python3 tests/support/json_types.py records.jsonl...
"""

import json
import sys
from collections import defaultdict


def kind(value):
    if value is None:
        return "null"
    if isinstance(value, bool):  # before int: bool is an int to Python
        return "boolean"
    return {int: "integer", float: "real", str: "string", list: "array", dict: "object"}[type(value)]


def _walk(value, path, types):
    types[path].add(kind(value))
    if isinstance(value, dict):
        for key, item in value.items():
            _walk(item, f"{path}.{key}" if path else key, types)
    elif isinstance(value, list):
        for item in value:
            _walk(item, f"{path}[]", types)


def key_types(records):
    """{path: set of kinds} over every record."""
    types = defaultdict(set)
    for record in records:
        _walk(record, "", types)
    types.pop("", None)  # the record itself
    return dict(types)


def faults(types):
    """The paths that break the rules, each with its kinds: more than one
    type beside null, or a list that is sometimes null."""
    return {path: sorted(kinds) for path, kinds in types.items()
            if len(kinds - {"null"}) > 1 or ("array" in kinds and "null" in kinds)}


def strict_records(lines):
    """Each line as JSON, the standard's: NaN and Infinity are refused."""
    def reject(constant):
        raise ValueError(f"{constant} is not JSON")
    return [json.loads(line, parse_constant=reject) for line in lines if line.strip()]


def main(paths):
    lines = []
    for path in paths or ["-"]:
        lines += (sys.stdin if path == "-" else open(path, encoding="utf-8")).read().splitlines()
    records = strict_records(lines)
    types = key_types(records)
    bad = faults(types)
    errors = sum("error" in r for r in records)
    print(f"{len(records)} lines ({errors} errors), {len(types)} keys, {len(bad)} with more than one type")
    for path, kinds in sorted(bad.items()):
        print(f"  {path}: {' / '.join(kinds)}")
    only_null = sorted(path for path, kinds in types.items() if kinds == {"null"})
    if only_null:
        print(f"  null in every line: {', '.join(only_null)}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
