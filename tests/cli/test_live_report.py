"""cpureport.exe reporting the live machine, as a user runs it under Wine."""

import json
import os
import re
import subprocess

import pytest

LEAF_LINE = re.compile(r"^CPUID [0-9a-f]{8}\.[0-9a-f]+: [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8}$")
SECTION_LINE = re.compile(r"^\[cpu (\d+): group (\d+), package (\d+), core (\d+)\]$")


@pytest.fixture(scope="module")
def report_run(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--json")
    assert done.returncode == 0, done.stderr
    return done


@pytest.fixture(scope="module")
def report_json(report_run):
    lines = report_run.stdout.splitlines()
    assert len(lines) == 1, "one JSON Lines record"
    return json.loads(lines[0])


@pytest.fixture(scope="module")
def wine_processor(wine):
    """What Wine itself says about the processor, from its registry."""
    done = wine.run("reg", "query", r"HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0")
    assert done.returncode == 0, done.stderr
    values = {}
    for line in done.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def test_json_report_matches_what_wine_reports_about_the_processor(report_json, wine_processor):
    assert report_json["vendor_id"] == wine_processor["VendorIdentifier"]
    assert report_json["brand"] == wine_processor["ProcessorNameString"].strip()
    match = re.search(r"Family (\d+) Model (\d+) Stepping (\d+)", wine_processor["Identifier"])
    assert match, wine_processor["Identifier"]
    assert (report_json["family"], report_json["model"], report_json["stepping"]) == tuple(map(int, match.groups()))


def test_json_report_counts_every_logical_processor_the_system_has(report_json):
    assert report_json["source"] == "live"
    assert report_json["packages"] >= 1
    assert report_json["packages"] * report_json["logical_processors"] == len(os.sched_getaffinity(0))
    assert 1 <= report_json["cores"] <= report_json["logical_processors"]


def test_json_report_has_every_documented_key_with_its_type(report_json, report_run):
    assert report_json["vendor"] in {"AMD", "Intel", "Hygon", "Zhaoxin", "Centaur", "VIA"}
    assert report_json["hypervisor"] is None or report_json["hypervisor"] == report_json["hypervisor"].strip()
    assert report_json["max_leaf"] >= 1
    assert report_json["max_extended_leaf"] >= 0x80000000
    for name in ("uarch", "codename"):
        assert report_json[name] is None or (report_json[name] and report_json[name] == report_json[name].strip())
    assert all("uarch" in core_type for core_type in report_json["core_types"])
    assert isinstance(report_json["core_types"], list)
    # Every x86 processor of this century describes its caches somewhere.
    caches = report_json["caches"]
    assert {(c["level"], c["type"]) for c in caches} >= {(1, "data"), (1, "instruction"), (2, "unified")}
    for cache in caches:
        assert set(cache) == {"level", "type", "size_kb", "ways", "line_bytes", "shared_by", "instances", "core_types"}
        assert isinstance(cache["core_types"], list) and (cache["core_types"] == []) == (not report_json["core_types"])
        assert cache["size_kb"] > 0
    features = report_json["features"]
    assert features == sorted(features)
    assert {"sse2", "tsc"} <= set(features)
    assert all(re.fullmatch(r"[a-z0-9_]+", name) for name in features)
    assert isinstance(report_json["invariant_tsc"], bool)
    # The one-second measurement ran: a TSC rate of a real processor, from
    # ProcSpeedCalc and from the bracketed readings around it.
    assert isinstance(report_json["tsc_mhz"], float)
    assert 100 < report_json["tsc_mhz"] < 10_000
    assert isinstance(report_json["tsc_robust_mhz"], float)
    assert 100 < report_json["tsc_robust_mhz"] < 10_000
    assert isinstance(report_json["tsc_robust_ppm"], float) and report_json["tsc_robust_ppm"] > 0
    # What the processor declares: a rate with its source, or neither.
    assert (report_json["tsc_nominal_mhz"] is None) == (report_json["tsc_nominal_source"] is None)
    assert report_json["tsc_nominal_source"] in {None, "cpuid 15h", "cpuid 15h + model crystal", "hypervisor 40000010h"}
    for key in ("base_mhz", "max_mhz", "bus_mhz"):
        assert report_json[key] is None or (isinstance(report_json[key], float) and report_json[key] > 0), key
    assert report_run.stderr == "", "stderr is not a console here: no progress note"


def test_no_clock_skips_the_measurement(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--json", "--no-clock")
    assert done.returncode == 0
    record = json.loads(done.stdout)
    assert record["tsc_mhz"] is None and record["tsc_robust_mhz"] is None and record["tsc_robust_ppm"] is None
    text = wine.run(bin_dir / "cpureport.exe", "--no-clock").stdout
    assert "TSC rate:            not measured" in text


def test_text_report_names_each_section_and_how_the_rate_was_measured(wine, bin_dir, report_json):
    done = wine.run(bin_dir / "cpureport.exe")
    assert done.returncode == 0
    for label in ("Source:              live", "Vendor:", "Brand:", "Family/model/step:", "Microarchitecture:",
                  "Hypervisor:", "Highest leaf:", "Packages:", "Cores:", "Logical processors:", "Caches:",
                  "Features:", "Invariant TSC:", "TSC rate:"):
        assert label in done.stdout
    assert f"Logical processors:  {report_json['logical_processors']} per package" in done.stdout
    lines = done.stdout.splitlines()
    rate = lines.index(next(line for line in lines if line.startswith("TSC rate:")))
    assert re.fullmatch(r"TSC rate: {12}\d+\.\d{4} MHz \+/-\d+\.\d+ ppm, by the performance counter", lines[rate])
    assert lines[rate + 1] == " " * 21 + "(the time-stamp counter's rate, not the core clock)", "a one-line note"
    assert re.fullmatch(r"  ProcSpeedCalc: {5}\d+\.\d{3} MHz", lines[rate + 2])
    assert max(map(len, done.stdout.splitlines())) <= 78, "the text report fits 78 columns"


def test_raw_dump_lists_every_leaf_in_the_documented_format(wine, bin_dir, report_json):
    done = wine.run(bin_dir / "cpureport.exe", "--raw")
    assert done.returncode == 0
    lines = done.stdout.splitlines()
    assert lines and all(LEAF_LINE.match(line) for line in lines), [l for l in lines if not LEAF_LINE.match(l)][:3]
    leaves = {int(line[6:14], 16) for line in lines}
    assert set(range(report_json["max_leaf"] + 1)) <= leaves
    assert set(range(0x80000000, report_json["max_extended_leaf"] + 1)) <= leaves
    first = lines[0].split()
    assert first[:2] == ["CPUID", "00000000.0:"]
    assert int(first[2], 16) == report_json["max_leaf"]


def test_raw_dump_of_every_processor_has_one_section_each(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--raw", "--all-processors")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    sections = [i for i, line in enumerate(lines) if SECTION_LINE.match(line)]
    assert [int(SECTION_LINE.match(lines[i]).group(1)) for i in sections] == sorted(os.sched_getaffinity(0))
    assert sections[0] == 0
    for start, end in zip(sections, sections[1:] + [len(lines)]):
        body = lines[start + 1:end]
        assert body and body[0].startswith("CPUID 00000000.0: ")
        assert all(LEAF_LINE.match(line) for line in body)


def test_a_saved_live_dump_decodes_as_the_live_report_does(wine, bin_dir, report_json, tmp_path):
    dump = tmp_path / "this-machine.txt"
    dump.write_text(wine.run(bin_dir / "cpureport.exe", "--raw", "--all-processors").stdout)
    done = wine.run(bin_dir / "cpureport.exe", "--input", dump, "--json")
    assert done.returncode == 0, done.stderr
    saved = json.loads(done.stdout)
    # The dump keeps every answer and where the operating system put each
    # processor: only where the report came from and the clock differ.
    clock = {key for key in report_json if key.startswith("tsc_") and key not in ("tsc_nominal_mhz",
                                                                                   "tsc_nominal_source")}
    assert set(saved) == set(report_json)
    origin = {"source", "file"}
    assert {k: v for k, v in saved.items() if k not in origin | clock} == \
        {k: v for k, v in report_json.items() if k not in origin | clock}
    assert saved["tsc_mhz"] is None and saved["tsc_robust_mhz"] is None


def test_a_terminal_is_told_while_the_second_passes_and_stdout_stays_clean(wine, tmp_path, bin_dir):
    # script(1) gives the program a terminal; Wine makes it a console, and
    # paints the note with escape sequences (spaces as cursor moves).
    out, typescript = tmp_path / "out.json", tmp_path / "typescript"
    command = f"{wine.wrapper} {wine.prefix} {bin_dir / 'cpureport.exe'} --json > {out}"
    done = subprocess.run(["script", "-qec", command, str(typescript)], capture_output=True, timeout=120,
                          stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", typescript.read_bytes())
    assert b"cpureport:measuringtheTSCrateforonesecond" in shown
    assert json.loads(out.read_text())["tsc_mhz"] > 0


def expand(numbers):
    """The numbers of a text report's "Not read:" line: "0, 1, 3-7" is 0, 1, 3, 4, 5, 6, 7."""
    out = set()
    for item in numbers.replace(",", " ").split():
        first, _, last = item.partition("-")
        out.update(range(int(first), int(last or first) + 1))
    return out


@pytest.mark.parametrize("cpus", [[2], [0, 1, 2, 3]])
def test_processors_out_of_reach_are_counted_and_named(wine, bin_dir, report_json, cpus):
    # Windows lists every processor the machine has; a process held to some
    # (here by taskset, which Wine honours) reads those and counts them all.
    machine = os.cpu_count()
    if not set(cpus) <= os.sched_getaffinity(0) or len(cpus) >= machine:
        pytest.skip(f"needs processors {cpus} and more")

    def run(*args):
        return subprocess.run(["taskset", "-c", ",".join(map(str, cpus)), wine.wrapper, wine.prefix,
                               str(bin_dir / "cpureport.exe"), "--no-clock", *args], capture_output=True,
                              text=True, timeout=300, stdin=subprocess.DEVNULL)

    done = run("--json")
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    assert report["topology_basis"] == "os"
    assert report["processors_read"] == len(cpus)
    assert report["packages"] * report["logical_processors"] == machine
    for key in ("packages", "cores", "logical_processors", "caches", "core_types"):
        assert report[key] == report_json[key], f"{key}: the whole machine's, as the unrestricted run says"
    assert done.stderr.splitlines() == [
        f"cpureport: note: {machine - len(cpus)} logical processors are outside this process's affinity and were not read"]

    text = run().stdout
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Not read:"))
    end = next(i for i in range(start + 1, len(lines)) if not lines[i].startswith(" " * 21))
    listed = " ".join(line[21:] for line in lines[start:end])
    numbers, _, why = listed.partition("(")
    assert expand(numbers) == set(range(machine)) - set(cpus)
    assert why == "out of the reading process's reach)"
    assert f"Logical processors:  {report['logical_processors']} per package, as the operating system places them" \
        in text
