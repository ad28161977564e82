"""cpureport --json's records as a reader that types a column by its values
takes them: every key one JSON type in every line (null beside it), lists
never null, rates always real numbers, over every corpus dump, our own
dumps, dumps with warnings, a refused file and this machine read live. The
record's schema and decoder versions come first on every line."""

import re

import pytest

from conftest import strict_json
from json_types import faults, key_types
from test_dump_formats import make_hwloc_folder

# Leaf 0 and 1 of an Intel part, cut short on line 3: a warning with a line.
CUT_SHORT = ("CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n"
             "CPUID 00000001.0: 000906a3 00000800 00000000 178bfbff\n"
             "CPUID 80000000.0: 80000004 0000\n")
# Two machines in our own format, one of them a vendor outside the named
# six whose string has a run of blanks.
TWO_MACHINES = ("# machine: first (a)\n"
                "CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n"
                "# machine: second\n"
                "CPUID 00000000.0: 00000001 756e6547 43445220 20656e69\n")
RATE_KEYS = ("tsc_mhz", "tsc_robust_mhz", "tsc_robust_ppm", "tsc_kernel_mhz", "tsc_nominal_mhz", "base_mhz",
             "max_mhz", "bus_mhz")


@pytest.fixture(scope="module")
def records(cpureport, source_dir, tmp_path_factory):
    folder = tmp_path_factory.mktemp("dumps")
    (folder / "cut_short.txt").write_text(CUT_SHORT)
    (folder / "two_machines.txt").write_text(TWO_MACHINES)
    (folder / "binary.txt").write_bytes(b"\x00\x01\x02 not a dump")
    (folder / "twice.txt").write_text("CPUID 00000000.0: 00000001 756e6547 6c65746e 49656e69\n"
                                      "CPUID 00000000.0: 00000002 756e6547 6c65746e 49656e69\n")  # refused on line 2
    hwloc = make_hwloc_folder(tmp_path_factory.mktemp("hwloc") / "node", broken="5 4 0 1 0 => 1c004122\n")
    corpus = sorted((source_dir / "tests/decode/corpus").rglob("*.txt"))
    done = cpureport.run("--json", "--input", *corpus, source_dir / "tests/decode/dumps", folder, hwloc, "-",
                         input=CUT_SHORT.encode())
    assert done.returncode == 3, done.stderr  # two files are refused, the rest reported
    lines = done.stdout.splitlines()
    live = cpureport.run("--json")
    assert live.returncode == 0, live.stderr
    return [strict_json(line) for line in lines + live.stdout.splitlines()]


def test_every_key_has_one_type_in_every_line(records):
    assert len(records) > 100
    types = key_types(records)
    assert faults(types) == {}
    # The keys whose type used to depend on the data, each seen with a value.
    for path, kind in [("warnings[].line", "integer"), ("warnings[].file", "string"),
                       ("warnings[].decoding", "boolean"), ("error.line", "integer"), ("error.reason", "string"),
                       ("tsc_nominal_mhz", "real"), ("base_mhz", "real"), ("tsc_robust_mhz", "real"),
                       ("caches[].core_types[]", "string"), ("core_types[].caches[].core_types[]", "string"),
                       ("max_leaf", "integer"), ("max_leaf_hex", "string"), ("file", "string"),
                       ("machine", "string")]:
        assert kind in types.get(path, set()), (path, types.get(path))


def test_each_line_starts_with_the_schema_and_the_decoders_version(records):
    versions = {r["decoder_version"] for r in records}
    assert len(versions) == 1 and re.fullmatch(r"\d+\.\d+\.\d+", versions.pop())
    for record in records:
        assert list(record)[:2] == ["schema_version", "decoder_version"]
        assert record["schema_version"] == 2


def test_the_file_and_the_machine_are_keys_of_their_own(records):
    named = [r for r in records if r.get("machine") is not None]
    assert [(r["machine"], r["source"].endswith(f" ({r['machine']})")) for r in named] == [
        ("first (a)", True), ("second", True)]
    assert all(r["source"] == f"{r['file']} ({r['machine']})" for r in named)
    assert [r["source"] for r in records if r["file"] is None] == ["live"]
    standard_input = [r for r in records if r["file"] == "-"]
    assert [(r["source"], r["warnings"][0]["line"]) for r in standard_input] == [("-", 3)]
    assert (named[1]["vendor"], named[1]["vendor_id"]) == ("Genuine RDC", "Genuine  RDC")
    errors = {re.split(r"[\\/]", r["file"])[-1]: r for r in records if "error" in r}  # "\\" on Windows
    assert set(errors) == {"binary.txt", "twice.txt"}
    assert errors["binary.txt"]["error"] == {"line": None, "reason": "binary data, not a CPUID dump", "file": None}
    assert (errors["twice.txt"]["error"]["line"], errors["twice.txt"]["machine"]) == (2, None)


def test_rates_are_real_numbers_and_leaf_numbers_are_also_given_in_hex(records):
    for record in (r for r in records if "error" not in r):
        for key in RATE_KEYS:
            assert record[key] is None or isinstance(record[key], float), (key, record[key])
        assert int(record["max_leaf_hex"], 16) == record["max_leaf"]
        assert re.fullmatch(r"0x[0-9a-f]{8}", record["max_extended_leaf_hex"])
        assert int(record["max_extended_leaf_hex"], 16) == record["max_extended_leaf"]


def test_every_key_is_in_the_documents_table(records, source_dir):
    """docs/cpureport.md's JSON table names each key of the record, of its
    warnings, error and caches: a key added without its row fails here."""
    document = (source_dir / "docs/cpureport.md").read_text()
    table = document[document.index("## JSON schema"):]
    documented = set()
    for row in table.splitlines():
        if row.startswith("| `"):
            documented |= set(re.findall(r"`([a-z0-9_\[\].]+)`", row.split("|")[1]))
    paths = set(key_types(records))
    wanted = {p for p in paths if "." not in p and "[]" not in p}
    wanted |= {p for p in paths if re.fullmatch(r"(warnings|caches|core_types)\[\]\.[a-z_]+|error\.[a-z_]+", p)}
    # error's keys are said in its row, as warnings'.
    documented |= {f"error.{k}" for k in ("line", "reason", "file")}
    assert sorted(wanted - documented) == []
