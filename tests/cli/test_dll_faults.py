"""cpureport.exe beside a cpuprobe.dll that is missing, broken or foreign:
it says which file and why on one line, asks only for the exports it calls,
and never prints what JSON cannot hold."""

import shutil
import subprocess

import pytest

from conftest import strict_json

FAKE_DLL = r"""
#include <stdint.h>
#include <cpuid.h>
#ifndef NO_CPUID
__declspec(dllexport) void cpuid(uint32_t *r) {
    uint32_t a, b, c, d;
    __cpuid_count(r[0], r[2], a, b, c, d);
    r[0] = a; r[1] = b; r[2] = c; r[3] = d;
}
#endif
#ifndef NO_RDTSC
__declspec(dllexport) uint64_t rdtsc(void) { return 1; }
#endif
#ifdef RATE
__declspec(dllexport) float ProcSpeedCalc(void) { return RATE; }
#endif
"""


def _fake_dll(compiler, folder, *defines):
    source = folder / "fake.c"
    source.write_text(FAKE_DLL)
    subprocess.run([compiler, "-shared", "-O1", "-o", folder / "cpuprobe.dll", source, *defines], check=True)


def _single_error_line(done):
    lines = done.stderr.strip().splitlines()
    assert len(lines) == 1, done.stderr
    assert done.stdout == ""
    return lines[0]


# How the DLL beside cpureport.exe is broken, what is run, and what the one line must say.
UNUSABLE = [
    ("missing", ["--no-clock"], ["cpuprobe.dll", "does not exist"]),
    ("32-bit", ["--no-clock"], ["cpuprobe.dll", "32-bit (x86) DLL", "needs the 64-bit cpuprobe.dll"]),
    ("truncated", ["--no-clock"], ["cannot load", "cpuprobe.dll", "(error 193)"]),
    ("not a PE image", ["--raw"], ["cpuprobe.dll", "not a DLL"]),
    ("no cpuid", ["--raw"], ["does not export cpuid"]),
    ("no ProcSpeedCalc", [], ["does not export ProcSpeedCalc"]),
]


@pytest.mark.parametrize("fault,args,says", UNUSABLE, ids=[u[0] for u in UNUSABLE])
def test_an_unusable_dll_is_named_with_the_reason(wine, bin_dir, lone_report, compilers, fault, args, says):
    folder = lone_report.parent
    if fault == "32-bit":
        _fake_dll(compilers["32"], folder, "-DRATE=1.0f")
    elif fault == "truncated":
        # Valid headers, no sections behind them: the loader refuses it itself.
        (folder / "cpuprobe.dll").write_bytes((bin_dir / "cpuprobe.dll").read_bytes()[:1024])
    elif fault == "not a PE image":
        (folder / "cpuprobe.dll").write_bytes(b"MZ, but nothing a loader could use" * 40)
    elif fault == "no cpuid":
        _fake_dll(compilers["64"], folder, "-DNO_CPUID", "-DRATE=1.0f")
    elif fault == "no ProcSpeedCalc":
        _fake_dll(compilers["64"], folder)
    done = wine.run(lone_report, *args)
    assert done.returncode == 1
    line = _single_error_line(done)
    assert line.startswith("cpureport: ")
    for text in says:
        assert text in line
    assert "%1" not in line, "a system message's insert was left unfilled"


@pytest.mark.parametrize("args", [["--raw"], ["--no-clock"], ["--json", "--no-clock"]])
def test_a_dll_without_the_clock_still_serves_what_needs_no_clock(wine, lone_report, compilers, args):
    _fake_dll(compilers["64"], lone_report.parent, "-DNO_RDTSC")
    done = wine.run(lone_report, *args)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("CPUID 00000000.0: " if args == ["--raw"] else ("{" if "--json" in args else "Source:"))


# What a foreign DLL's ProcSpeedCalc answers, and how each report shows it.
# Without rdtsc there is no bracketed rate: ProcSpeedCalc's answer is shown alone.
RATES = [
    ("2500.5f", 2500.5, "  ProcSpeedCalc:     2500.500 MHz"),
    ("__builtin_nanf(\"\")", None, "  ProcSpeedCalc:     not a number (cpuprobe.dll answered nan)"),
    ("__builtin_inff()", None, "  ProcSpeedCalc:     not a number (cpuprobe.dll answered inf)"),
    ("3.40282347e38f", 3.40282347e38, "  ProcSpeedCalc:     340282346638528859811704183484516925440.000 MHz"),
    ("0.0f", None, "TSC rate:            unavailable (no high-resolution performance counter)"),
]


@pytest.mark.parametrize("rate,json_value,line", RATES, ids=[r[0] for r in RATES])
def test_any_rate_a_dll_answers_gives_valid_json_and_a_whole_text_line(wine, lone_report, compilers, rate,
                                                                         json_value, line):
    _fake_dll(compilers["64"], lone_report.parent, "-DNO_RDTSC", f"-DRATE={rate}")
    done = wine.run(lone_report, "--json")
    assert done.returncode == 0, done.stderr
    report = strict_json(done.stdout)
    assert report["tsc_mhz"] == (pytest.approx(json_value, rel=1e-7) if json_value else None)
    assert report["tsc_robust_mhz"] is None and report["tsc_robust_ppm"] is None
    done = wine.run(lone_report)
    assert done.returncode == 0, done.stderr
    assert f"{line}\n" in done.stdout
    assert "disagreement" not in done.stdout


def test_a_tsc_that_stands_still_gives_no_bracketed_rate(wine, lone_report, compilers):
    # The fake rdtsc answers 1 every time: readings, but no rate to take from them.
    _fake_dll(compilers["64"], lone_report.parent, "-DRATE=2500.5f")
    report = strict_json(wine.run(lone_report, "--json").stdout)
    assert report["tsc_mhz"] == 2500.5
    assert report["tsc_robust_mhz"] is None
    done = wine.run(lone_report)
    assert done.returncode == 0, done.stderr
    assert "TSC rate:            unavailable\n" \
           "                     (cpuprobe.dll's rdtsc is missing or stands still)\n" \
           "  ProcSpeedCalc:     2500.500 MHz\n" in done.stdout
