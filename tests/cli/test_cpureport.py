"""cpureport.exe as a user runs it: its report, its options, and what it
says when cpuprobe.dll is missing or wrong."""

import json
import re
import subprocess

import pytest

LEAF_LINE = re.compile(r"^CPUID [0-9a-f]{8}\.[0-9a-f]+: [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8}$")


@pytest.fixture(scope="module")
def report_json(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--json")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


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
    assert report_json["vendor"] == {"AuthenticAMD": "AMD", "GenuineIntel": "Intel"}.get(
        report_json["vendor_id"], report_json["vendor"])
    assert report_json["brand"] == wine_processor["ProcessorNameString"].strip()
    match = re.search(r"Family (\d+) Model (\d+) Stepping (\d+)", wine_processor["Identifier"])
    assert match, wine_processor["Identifier"]
    assert (report_json["family"], report_json["model"], report_json["stepping"]) == tuple(map(int, match.groups()))


def test_json_report_has_every_documented_key_with_its_type(report_json):
    assert isinstance(report_json["vendor_id"], str) and len(report_json["vendor_id"]) == 12
    assert report_json["hypervisor"] is None or isinstance(report_json["hypervisor"], str)
    assert report_json["max_leaf"] >= 1
    assert report_json["max_extended_leaf"] >= 0x80000000
    assert report_json["logical_processors"] >= 1
    features = report_json["features"]
    assert features == sorted(features)
    assert {"sse2", "tsc"} <= set(features)
    assert all(re.fullmatch(r"[a-z0-9_]+", name) for name in features)
    # The one-second measurement ran: a TSC rate of a real processor.
    assert isinstance(report_json["tsc_mhz"], float)
    assert 100 < report_json["tsc_mhz"] < 10_000


def test_no_clock_skips_the_measurement(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--json", "--no-clock")
    assert done.returncode == 0
    assert json.loads(done.stdout)["tsc_mhz"] is None
    text = wine.run(bin_dir / "cpureport.exe", "--no-clock").stdout
    assert "TSC rate:            not measured" in text


def test_text_report_names_each_section(wine, bin_dir, report_json):
    done = wine.run(bin_dir / "cpureport.exe", "--no-clock")
    assert done.returncode == 0
    for label in ("Vendor:", "Brand:", "Family/model/step:", "Hypervisor:", "Highest leaf:",
                  "Logical processors:", "Caches:", "Features:", "Invariant TSC:", "TSC rate:"):
        assert label in done.stdout
    assert report_json["vendor"] in done.stdout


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


def test_version_comes_from_the_dlls_version_resource(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--version")
    assert (done.returncode, done.stdout.strip()) == (0, "cpuprobe.dll 3.0.5001.0")


@pytest.mark.parametrize("args,problem", [(["--bogus"], "unknown option '--bogus'"),
                                          (["--json", "--raw"], "cannot be combined"),
                                          (["json"], "unknown option 'json'")])
def test_usage_errors_exit_2_with_the_usage(wine, bin_dir, args, problem):
    done = wine.run(bin_dir / "cpureport.exe", *args)
    assert done.returncode == 2
    assert problem in done.stderr
    assert "usage: cpureport" in done.stderr
    assert done.stdout == ""


def test_help_prints_usage_and_succeeds(wine, bin_dir):
    done = wine.run(bin_dir / "cpureport.exe", "--help")
    assert done.returncode == 0
    assert "usage: cpureport" in done.stdout and "--no-clock" in done.stdout


# -- an unusable cpuprobe.dll -------------------------------------------------

PARTIAL_DLL = r"""
#include <stdint.h>
__declspec(dllexport) void cpuid(uint32_t *r) { r[0] = r[1] = r[2] = r[3] = 0; }
__declspec(dllexport) uint64_t rdtsc(void) { return 1; }
"""


def _compile_dll(compiler, folder):
    source = folder / "partial.c"
    source.write_text(PARTIAL_DLL)
    subprocess.run([compiler, "-shared", "-o", folder / "cpuprobe.dll", source], check=True)


def _single_error_line(done):
    lines = done.stderr.strip().splitlines()
    assert len(lines) == 1, done.stderr
    return lines[0]


def test_missing_dll_is_named_with_the_reason(wine, lone_report):
    done = wine.run(lone_report, "--no-clock")
    assert done.returncode == 1
    line = _single_error_line(done)
    assert "cpuprobe.dll" in line and "does not exist" in line


def test_dll_of_the_wrong_bitness_is_named_with_the_reason(wine, lone_report, compilers):
    _compile_dll(compilers["32"], lone_report.parent)
    done = wine.run(lone_report, "--no-clock")
    assert done.returncode == 1
    line = _single_error_line(done)
    assert "cpuprobe.dll" in line and "32-bit (x86) DLL" in line and "needs the 64-bit" in line


def test_dll_lacking_an_export_is_named_with_the_export(wine, lone_report, compilers):
    _compile_dll(compilers["64"], lone_report.parent)
    done = wine.run(lone_report, "--no-clock")
    assert done.returncode == 1
    line = _single_error_line(done)
    assert "cpuprobe.dll" in line and "does not export ProcSpeedCalc" in line
