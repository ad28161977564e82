"""The Linux cpureport reporting this machine, as a user runs it: the same
options as on Windows, the clock measured against CLOCK_MONOTONIC_RAW beside
the kernel's figure, the saved dump read back to the same report, and what
a dump of a machine with offline processors and dies says."""

import json
import os
import re
import subprocess

import pytest
from live_records import without_apic_ids

from conftest import strict_json

LEAF_LINE = re.compile(r"^CPUID [0-9a-f]{8}\.[0-9a-f]+: [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8}$")
SECTION_LINE = re.compile(r"^\[cpu (\d+): group 0, package (\d+)(?:, die (\d+))?, core (\d+)\]$")
KERNEL_SOURCES = {"sysfs tsc_freq_khz", "kernel log: refined calibration", "kernel log: detected TSC",
                  "kernel log: detected processor"}


def online():
    text = open("/sys/devices/system/cpu/online").read().strip()
    cpus = []
    for item in text.split(","):
        first, _, last = item.partition("-")
        cpus.extend(range(int(first), int(last or first) + 1))
    return cpus


def affinity_note():
    """What cpureport says on standard error when this process may not run
    on every online processor (the suite run under taskset or a cpuset)."""
    unreachable = len(set(online()) - os.sched_getaffinity(0))
    return (f"cpureport: note: {unreachable} logical processors are outside this process's affinity "
            "and were not read\n") if unreachable else ""


@pytest.fixture(scope="module")
def report_json(cpureport):
    done = cpureport.run("--json")
    assert done.returncode == 0, done.stderr
    assert done.stderr == affinity_note(), "stderr is not a terminal here: no progress note"
    lines = done.stdout.splitlines()
    assert len(lines) == 1, "one JSON Lines record"
    return strict_json(lines[0])


def test_json_report_says_which_clock_the_rate_was_measured_against(report_json):
    assert report_json["source"] == "live"
    assert report_json["tsc_reference"] == "CLOCK_MONOTONIC_RAW"
    assert isinstance(report_json["tsc_robust_mhz"], float) and 100 < report_json["tsc_robust_mhz"] < 10_000
    assert isinstance(report_json["tsc_robust_ppm"], float) and report_json["tsc_robust_ppm"] > 0
    assert report_json["tsc_mhz"] is None, "no ProcSpeedCalc without cpuprobe.dll"
    assert (report_json["tsc_kernel_mhz"] is None) == (report_json["tsc_kernel_source"] is None)
    assert report_json["tsc_kernel_source"] in KERNEL_SOURCES | {None}
    assert report_json["offline_processors"] == sorted(report_json["offline_processors"])
    assert all(isinstance(n, int) for n in report_json["offline_processors"])
    assert report_json["topology_basis"] == "os"
    assert report_json["packages"] * report_json["logical_processors"] == len(online())


def test_text_report_names_the_reference_clock_and_the_kernels_figure(cpureport, report_json):
    done = cpureport.run()
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    rate = lines.index(next(line for line in lines if line.startswith("TSC rate:")))
    assert re.fullmatch(r"TSC rate: {12}\d+\.\d{4} MHz \+/-\d+\.\d+ ppm, by CLOCK_MONOTONIC_RAW", lines[rate])
    assert lines[rate + 1] == " " * 21 + "(the time-stamp counter's rate, not the core clock)"
    kernel = [line for line in lines if line.startswith("  kernel:")]
    if report_json["tsc_kernel_source"]:
        assert kernel == [f"  kernel:            {report_json['tsc_kernel_mhz']:.3f} MHz "
                          f"({report_json['tsc_kernel_source']})"]
    else:
        assert kernel == []
    assert "ProcSpeedCalc" not in done.stdout
    assert f"Logical processors:  {report_json['logical_processors']} per package, as the operating system places " \
           "them" in done.stdout
    assert max(map(len, lines)) <= 78, "the text report fits 78 columns"


def test_no_clock_skips_the_measurement_and_the_kernels_figure(cpureport):
    record = json.loads(cpureport.run("--json", "--no-clock").stdout)
    for key in ("tsc_mhz", "tsc_robust_mhz", "tsc_robust_ppm", "tsc_reference", "tsc_kernel_mhz", "tsc_kernel_source"):
        assert record[key] is None, key
    assert "TSC rate:            not measured\n" in cpureport.run("--no-clock").stdout


def test_raw_is_this_processor_alone(cpureport, report_json):
    done = cpureport.run("--raw")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines and all(LEAF_LINE.match(line) for line in lines), [l for l in lines if not LEAF_LINE.match(l)][:3]
    assert lines[0].startswith("CPUID 00000000.0: ")
    leaves = {int(line[6:14], 16) for line in lines}
    assert set(range(report_json["max_leaf"] + 1)) <= leaves


def test_raw_of_every_processor_carries_the_kernels_placement_and_reads_back_alike(cpureport, report_json, tmp_path):
    done = cpureport.run("--raw", "--all-processors")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    sections = [i for i, line in enumerate(lines) if line.startswith("[cpu ")]
    assert all(SECTION_LINE.match(lines[i]) for i in sections), [lines[i] for i in sections][:3]
    assert [int(SECTION_LINE.match(lines[i]).group(1)) for i in sections] == online()
    for number, (start, end) in zip(online(), zip(sections, sections[1:] + [len(lines)])):
        topology = f"/sys/devices/system/cpu/cpu{number}/topology/"
        package, die, core = SECTION_LINE.match(lines[start]).group(2, 3, 4)
        assert package == open(topology + "physical_package_id").read().strip()
        has_die = os.path.exists(topology + "die_id")  # Linux 5.2 and later
        assert die == (open(topology + "die_id").read().strip() if has_die else None)
        assert core == open(topology + "core_id").read().strip()
        body = lines[start + 1:end]
        if number in os.sched_getaffinity(0):
            assert body and body[0].startswith("CPUID 00000000.0: ") and all(LEAF_LINE.match(l) for l in body)
    dump = tmp_path / "this-machine.txt"
    dump.write_text(done.stdout)
    saved = strict_json(cpureport.run("--input", dump, "--json").stdout)
    clock = {key for key in report_json if key.startswith("tsc_") and not key.startswith("tsc_nominal")}
    assert set(saved) == set(report_json)
    origin = {"source", "file"}
    # Two reads: the processors' APIC IDs may differ (live_records.py).
    assert {k: v for k, v in without_apic_ids(saved).items() if k not in origin | clock} == \
        {k: v for k, v in without_apic_ids(report_json).items() if k not in origin | clock}


def test_processors_out_of_reach_are_counted_and_named(cpureport, report_json):
    cpus = online()
    if len(cpus) < 2 or cpus[1] not in os.sched_getaffinity(0):
        pytest.skip("needs a second processor to hold the process to")
    held = cpus[1]
    done = subprocess.run(["taskset", "-c", str(held), *cpureport.command, "--no-clock"], capture_output=True,
                          text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stderr.splitlines() == [f"cpureport: note: {len(cpus) - 1} logical processors are outside this "
                                        "process's affinity and were not read"]
    line = next(l for l in done.stdout.splitlines() if l.startswith("Not read:"))
    assert line.endswith("(out of the reading process's reach)")
    assert f"Logical processors:  {report_json['logical_processors']} per package" in done.stdout


def test_offline_processors_and_dies_in_a_dump_are_reported(cpureport, tmp_path):
    # A machine of two dies whose kernel had processors 2 and 5 switched off.
    leaf0 = "CPUID 00000000.0: 00000001 68747541 444d4163 69746e65\n"
    leaf1 = "CPUID 00000001.0: 00a50f00 00000800 00000000 00000000\n"
    text = "# offline: 2, 5\n" + "".join(
        f"[cpu {n}: group 0, package 0, die {n // 4}, core {n}]\n" + leaf0 + leaf1 for n in (0, 1, 3, 4, 6, 7))
    dump = tmp_path / "offline.txt"
    dump.write_text(text)
    record = strict_json(cpureport.run("--input", dump, "--json").stdout)
    assert record["offline_processors"] == [2, 5]
    assert (record["packages"], record["logical_processors"], record["topology_basis"]) == (1, 6, "os")
    report = cpureport.run("--input", dump).stdout
    assert "Offline:             2, 5 (switched off, in no count)\n" in report
    assert cpureport.run("--input", dump, "--raw").stdout == text, "written again as it was"


def test_version_and_help_need_no_dll(cpureport, project_version):
    done = cpureport.run("--version")
    assert (done.returncode, done.stdout, done.stderr) == (0, f"cpureport {project_version}\n", "")
    usage = cpureport.run("--help").stdout
    assert "cpuprobe.dll" not in usage
    assert "with the CPUID instruction" in usage
    assert "[cpu N: group G, package P, die D, core C]" in usage


def test_a_terminal_is_told_while_the_second_passes_and_stdout_stays_clean(cpureport, tmp_path):
    out, typescript = tmp_path / "out.json", tmp_path / "typescript"
    command = " ".join(cpureport.command) + f" --json > {out}"
    done = subprocess.run(["script", "-qec", command, str(typescript)], capture_output=True, timeout=120,
                          stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    assert b"cpureport: measuring the TSC rate for one second..." in typescript.read_bytes()
    assert json.loads(out.read_text())["tsc_robust_mhz"] > 0
