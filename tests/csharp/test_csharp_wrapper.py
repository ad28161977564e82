"""The C# wrapper under mono says what cpureport --json says: for every dump
of ours (the decode tests' dumps, the corpus, a hwloc folder with a flawed
file, a file of two machines) read by path, by text and as answers handed to
FromRegisters, and for this machine read live; refused input is a
CpuprobeException with the library's status, reason, line and file; the
example program prints the facts cpureport gives."""

import json
import os
import subprocess

import pytest
from live_records import without_apic_ids

# cpureport --json keys the wrapper has a property for, compared as they are.
SAME_KEYS = ["source", "vendor", "vendor_id", "brand", "uarch", "codename", "family", "model",
             "stepping", "hypervisor", "hypervisor_present", "max_leaf", "max_extended_leaf", "packages", "cores",
             "logical_processors", "topology_basis", "processors_read", "features", "invariant_tsc",
             "tsc_nominal_mhz", "tsc_nominal_source", "base_mhz", "max_mhz", "bus_mhz"]
CORE_TYPE_KEYS = ["type", "uarch", "cores", "logical_processors"]
CACHE_KEYS = ["level", "type", "ways", "line_bytes", "shared_by", "instances"]
# Flags asked by name beside every flag some dump sets: ones no dump of ours sets.
NEVER_SET = ["avx512_fp16", "amx_tile", "sev_snp"]


def record_lines(text):
    return [line for line in text.splitlines() if line.strip()]


def cache_facts(cache):
    return {**{k: cache[k] for k in CACHE_KEYS}, "size_bytes": cache["size_kb"] * 1024}


# Keys that records of version 2 of the schema add: the file and the machine's name apart.
SCHEMA_2_KEYS = ["file", "machine"]


def warning_text(w):
    """A warning as records before version 2 of the schema write it: "FILE:LINE: reason", "LINE: reason"."""
    where = ":".join(str(part) for part in (w["file"], w["line"]) if part is not None)
    return f"{where}: {w['reason']}" if where else w["reason"]


def expected_facts(record):
    """What the wrapper's properties must give for a machine cpureport recorded."""
    return {**{k: record[k] for k in SAME_KEYS + [k for k in SCHEMA_2_KEYS if k in record]},
            "warnings": record["warnings"],
            "caches": [cache_facts(c) for c in record["caches"]],
            "core_types": [{**{k: t[k] for k in CORE_TYPE_KEYS}, "caches": [cache_facts(c) for c in t["caches"]]}
                           for t in record["core_types"]]}


def wrapper_facts(printed, record):
    """The wrapper's facts in the shape of the record: its schema's keys, its warnings' form."""
    warnings = printed["warnings"]
    if any(isinstance(w, str) for w in record["warnings"]):
        warnings = [warning_text(w) for w in warnings]
    return {**{k: printed[k] for k in SAME_KEYS + ["caches", "core_types"]},
            **{k: printed[k] for k in SCHEMA_2_KEYS if k in record}, "warnings": warnings}


def record_of_file(record, file):
    """cpureport's record as Machine.Json(file) gives it: by version 2 the
    same; before, its source was the file alone."""
    return record if "schema_version" in record else {**record, "source": file}


def hwloc_processor(apic, broken=""):
    """One processor's file of a made-up AMD machine, as hwloc-gather-cpuid writes it."""
    return ("# mask e[abcd]x => e[abcd]x\n"
            "1 0 0 0 0 => d 68747541 444d4163 69746e65\n"
            f"1 1 0 0 0 => a20f12 {apic << 24 | 0x40800:x} 7ef8320b 178bfbff\n"
            "1 80000000 0 0 0 => 80000008 68747541 444d4163 69746e65\n"
            "1 80000008 0 0 0 => 3030 0 1 0\n" + broken)


@pytest.fixture(scope="session")
def dumps(source_dir, cpureport, tmp_path_factory):
    """Every dump of ours, and two made here: a hwloc folder whose second file
    has a line cut short (a warning naming file and line), and a file of two
    machines, each with its name."""
    made = tmp_path_factory.mktemp("made")
    folder = made / "node7"
    folder.mkdir()
    (folder / "hwloc-cpuid-info").write_text("Architecture: x86\n")
    for n in range(4):
        (folder / f"pu{n}").write_text(hwloc_processor(n, "5 4 0 1 0 => 1c004122 1c0003f\n" if n == 1 else ""))
    two = made / "two machines.txt"
    two.write_text(cpureport("--raw", "--input", source_dir / "tests/decode/dumps/intel_xeon_kvm.txt",
                             source_dir / "tests/decode/dumps/amd_epyc_7742.txt"))
    found = sorted((source_dir / "tests/decode/dumps").glob("*.txt")) + \
        sorted((source_dir / "tests/decode/corpus").rglob("*.txt"))
    assert len(found) > 90
    return found + [folder, two]


@pytest.fixture(scope="session")
def recorded(dumps, cpureport):
    return record_lines(cpureport("--json", "--input", *dumps))


@pytest.fixture(scope="session")
def asked(recorded):
    return sorted({f for line in recorded for f in json.loads(line)["features"]}) + NEVER_SET


@pytest.fixture(scope="session")
def by_path(dumps, asked, facts):
    return facts([("dump", d) for d in dumps], asked)


def test_every_dumps_facts_are_cpureports(recorded, by_path, asked):
    assert len(by_path) == len(recorded)
    for line, printed in zip(recorded, by_path):
        record = json.loads(line)
        assert wrapper_facts(printed, record) == expected_facts(record), record["source"]
        assert printed["has"] == [name for name in asked if name in record["features"]], record["source"]
        # Json() is cpureport's record, and a dump written by WriteDump()
        # reads back to the same facts.
        assert json.loads(printed["json"]) == record_of_file(record, printed["file"]), record["source"]
        reread = json.loads(printed["reread"])
        assert {k: v for k, v in reread.items() if k not in ("source", "file", "machine", "warnings")} == \
            {k: v for k, v in record.items() if k not in ("source", "file", "machine", "warnings")}, record["source"]


def test_the_made_dumps_exercise_what_they_are_for(dumps, by_path):
    # The folder's warning names its file and line; the two machines keep their names.
    folder = next(p for p in by_path if p["source"] == str(dumps[-2]))
    assert folder["warnings"][0] == {"file": "pu1", "line": 6, "reason": 'CPUID line cut short: "5 4 0 1 0 => '
                                     '1c004122 1c0003f"', "decoding": False}
    assert folder["processors_read"] == 4
    two = [p["source"] for p in by_path if p["source"].startswith(f"{dumps[-1]} (")]
    assert len(two) == 2


def test_text_and_answers_give_the_machine_a_path_gives(dumps, by_path, asked, facts, cpureport, tmp_path):
    files = [d for d in dumps if d.is_file()]
    assert facts([("text", d) for d in files], asked) == [p for p in by_path if not p["source"] == str(dumps[-2])]
    # Each dump's answers, written in our format and handed to FromRegisters
    # as a host that collected them would: the machine cpureport reads from them.
    raws = []
    for n, dump in enumerate(d for d in files if d != dumps[-1]):
        raws.append(tmp_path / f"{n}.txt")
        raws[-1].write_text(cpureport("--raw", "--input", dump))
    recorded = [json.loads(line) for line in record_lines(cpureport("--json", "--input", *raws))]
    handed = facts([("registers", r) for r in raws], asked)
    assert len(handed) == len(recorded)
    for printed, record in zip(handed, recorded):
        assert {**wrapper_facts(printed, record), "source": None, "file": None} == \
            {**expected_facts(record), "source": None, "file": None}, record["source"]


# Files the library refuses, as (name, what the file holds, status); None:
# the path is not made.
REFUSED = [
    ("no-leaf-0.txt", "CPUID 00000001.0: 00a60f12 00100800 7ef8320b 178bfbff\n", "Dump"),
    ("leaf-twice.txt", "CPUID 00000000.0: 0000000d 68747541 444d4163 69746e65\n"
                       "CPUID 00000000.0: 0000000e 68747541 444d4163 69746e65\n", "Dump"),
    ("empty.txt", "", "Dump"),
    ("utf16.txt", "\ufeffCPUID".encode("utf-16-le"), "Dump"),
    ("prose.txt", "Nothing here is a dump.\n", "Dump"),
    ("missing.txt", None, "IO"),
]


@pytest.mark.parametrize("name, content, status", REFUSED, ids=[r[0] for r in REFUSED])
def test_refused_input_is_an_exception_with_the_librarys_message(name, content, status, facts, cpureport, tmp_path):
    path = tmp_path / name
    if isinstance(content, bytes):
        path.write_bytes(content)
    elif content is not None:
        path.write_text(content)
    [refusal] = record_lines(cpureport("--json", "--input", path))
    said = json.loads(refusal)["error"]
    if isinstance(said, dict):  # version 2 of the schema: the parts apart
        line, reason = str(said["line"] or 0), said["reason"]
        said = f"{line}: {reason}" if said["line"] else reason
    else:  # before: "LINE: reason", or the reason alone
        line, _, reason = said.partition(": ")
        if not line.isdigit():
            line, reason = "0", said
    # By text too, where the text is the file's: C# decodes UTF-16 itself when it reads a file.
    ways = ["dump"] + (["text"] if path.is_file() and not isinstance(content, bytes) else [])
    for way, printed in zip(ways, facts([(way, path) for way in ways], ["avx2"])):
        assert printed["source"] == str(path)
        assert printed["error"] == {"status": status, "text": said, "message": said, "reason": reason,
                                    "line": int(line), "file": ""}, way


def test_refusals_only_the_library_makes(facts, source_dir, tmp_path):
    # A folder is one machine's hwloc dump to the library (cpureport goes through the files under it instead).
    [printed] = facts([("dump", tmp_path)], [])
    assert printed["error"]["status"] == "IO" and "folder" in printed["error"]["reason"], printed
    # Answers handed over without leaf 0 for a processor.
    lone = tmp_path / "lone.txt"
    lone.write_text("[cpu 0]\nCPUID 00000000.0: 0000000d 68747541 444d4163 69746e65\n"
                    "[cpu 1]\nCPUID 00000001.0: 00a60f12 00100800 7ef8320b 178bfbff\n")
    [printed] = facts([("registers", lone)], [])
    assert printed["error"]["status"] == "Dump" and "leaf 0" in printed["error"]["reason"], printed
    # A misspelt flag is an error, not a flag the processor lacks.
    [printed] = facts([("dump", source_dir / "tests/decode/dumps/amd_epyc_7742.txt")], ["avx2", "avx-2"])
    assert printed["error"]["status"] == "NotFound" and "avx-2" in printed["error"]["text"], printed


def test_this_machine_is_cpureports(facts, cpureport):
    [printed] = facts([("live", None)], [])
    record = json.loads(cpureport("--json", "--no-clock"))
    assert wrapper_facts(printed, record) == expected_facts(record)
    # Two reads: the processors' APIC IDs may differ (live_records.py).
    assert without_apic_ids(json.loads(printed["json"])) == without_apic_ids(record)


def test_example_prints_the_facts_cpureport_gives(dumps, recorded, mono, request, built):
    chosen = [dumps[0], dumps[-2], dumps[-1]]
    records = [json.loads(line) for line in recorded]
    expected = []
    for r in records:
        if r["source"] != str(chosen[0]) and not any(r["source"] == str(c) or r["source"].startswith(f"{c} (")
                                                     for c in chosen[1:]):
            continue
        known = lambda v: "unknown" if v is None else str(v)  # noqa: E731 (the example's word for null)
        expected += [f"== {r['source']}", f"vendor: {r['vendor']}", f"brand: {r['brand']}",
                     f"uarch: {known(r['uarch'])}, codename: {known(r['codename'])}",
                     f"packages: {known(r['packages'])}, cores per package: {known(r['cores'])}, "
                     f"logical processors per package: {known(r['logical_processors'])}"]
        expected += [f"cache: L{c['level']} {c['type']}, {c['size_kb']} KiB, shared by {known(c['shared_by'])}"
                     for c in r["caches"]]
        expected.append(f"avx2: {'yes' if 'avx2' in r['features'] else 'no'}, {len(r['features'])} flags")
    assert mono("DumpFacts.exe", *chosen).splitlines() == expected
    # A refused dump: the library's message on stderr, and a failing status.
    env = {**os.environ, "LD_LIBRARY_PATH": request.config.getoption("--library-dir")}
    done = subprocess.run(["mono", built / "DumpFacts.exe", built / "Cpuprobe.dll.config"], capture_output=True,
                          text=True, env=env)
    assert (done.returncode, done.stderr.startswith("dump_facts: ")) == (1, True), done.stderr
