#!/usr/bin/python3
"""Shows that the binary-contract suite is not vacuous.

Builds deliberately broken variants of the library for both targets, runs
the PE-image and emulation tests on each, and prints which tests failed. A
variant that no test catches ("SURVIVED") is a hole in the suite; one that
does not build is an error in the variant, not a catch.

Usage: tests/binary/mutants.py [--jobs N] [NAME ...]
Exit status: 0 when every variant was caught, 1 otherwise.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from dll_build import ROOT, build_dll, copy_sources

TESTS = [Path(__file__).parent / "test_pe_image.py", Path(__file__).parent / "test_emulated_exports.py"]
TOOLCHAINS = {"win32": "cmake/toolchain-mingw-i686.cmake", "win64": "cmake/toolchain-mingw-x86_64.cmake"}

# The version the resource must carry, from the same line CMake reads.
PROJECT_VERSION = re.search(r"project\(cpuprobe VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)

# name: (file, text to replace, replacement)
MUTANTS = {
    "ecx_edx_swapped": ("Dlls/cpu_registers.cpp",
                        "registers->ecx = out[2];\n    registers->edx = out[3];",
                        "registers->ecx = out[3];\n    registers->edx = out[2];"),
    "subleaf_ignored": ("Dlls/cpu_registers.cpp",
                        "execute_cpuid(registers->eax, registers->ecx, out)",
                        "execute_cpuid(registers->eax, 0, out)"),
    "signed_deadline": ("Dlls/clock_speed.cpp",
                        "} while (now < deadline);",
                        "} while (static_cast<int64_t>(now) < static_cast<int64_t>(deadline));"),
    "frequency_failure_ignored": ("Dlls/clock_speed.cpp",
                                  "if (!QueryPerformanceFrequency(&frequency)) {",
                                  "if (!QueryPerformanceFrequency(&frequency) && false) {"),
    "fence_before_rdtsc": ("Dlls/cpu_instructions_gcc.h",
                           "inline uint64_t read_time_stamp_counter() { return __rdtsc(); }",
                           "inline uint64_t read_time_stamp_counter() { _mm_lfence(); return __rdtsc(); }"),
    "stdcall_not_cdecl": ("Dlls/cpuprobe.h",
                          "#define CPUPROBE_CALL __cdecl",
                          "#define CPUPROBE_CALL __stdcall"),
    "rdtsc_low_half_only": ("Dlls/cpu_instructions_gcc.h",
                            "{ return __rdtsc(); }",
                            "{ return static_cast<uint32_t>(__rdtsc()); }"),
    "tsc_read_before_counter": ("Dlls/clock_speed.cpp",
                                "    const uint64_t deadline = read_performance_counter() + static_cast<uint64_t>(frequency.QuadPart);\n"
                                "    const uint64_t first_count = cpuprobe::read_time_stamp_counter();",
                                "    const uint64_t first_count = cpuprobe::read_time_stamp_counter();\n"
                                "    const uint64_t deadline = read_performance_counter() + static_cast<uint64_t>(frequency.QuadPart);"),
    "while_not_do_while": ("Dlls/clock_speed.cpp",
                           "    uint64_t now;\n    do {\n        now = read_performance_counter();\n    } while (now < deadline);",
                           "    uint64_t now = 0;\n    while (now < deadline && now != 0) now = read_performance_counter();"),
    "whole_mhz_only": ("Dlls/clock_speed.cpp",
                       "return static_cast<float>(elapsed / kMicrosecondsPerSecond);",
                       "return static_cast<float>(static_cast<int64_t>(elapsed / kMicrosecondsPerSecond));"),
    "kilohertz_scale": ("Dlls/clock_speed.cpp",
                        "constexpr double kMicrosecondsPerSecond = 1000000.0;",
                        "constexpr double kMicrosecondsPerSecond = 1000.0;"),
    "dll_main_refuses_detach": ("Dlls/dll_main.cpp",
                                "DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }",
                                "DllMain(HINSTANCE, DWORD reason, LPVOID) { return reason != 0; }"),
    # binutils turns these on by default, so the mutants turn them off outright.
    "nxcompat_disabled": ("Dlls/CMakeLists.txt", "-Wl,--nxcompat", "-Wl,--disable-nxcompat"),
    "dynamicbase_disabled": ("Dlls/CMakeLists.txt", "-Wl,--dynamicbase", "-Wl,--disable-dynamicbase"),
    "no_seh_dropped": ("Dlls/CMakeLists.txt", "set(cpuprobe_arch_link -Wl,--no-seh)", "set(cpuprobe_arch_link)"),
    "high_entropy_va_disabled": ("Dlls/CMakeLists.txt", "-Wl,--high-entropy-va", "-Wl,--disable-high-entropy-va"),
    "time_stamp_inserted": ("Dlls/CMakeLists.txt", "-Wl,--no-insert-timestamp", ""),
    "extra_export": ("Dlls/cpuprobe.def", "    rdtsc         @3", "    rdtsc         @3\n    DllMain       @4"),
    # The window must be one frequency's worth of counts exactly, and the
    # result the TSC counts over the whole window, however far the last
    # counter reading overshot it.
    "deadline_whole_thousands": ("Dlls/clock_speed.cpp",
                                 "read_performance_counter() + static_cast<uint64_t>(frequency.QuadPart);",
                                 # 32-bit division: a 64-bit one would need libgcc, which the DLL does not link.
                                 "read_performance_counter() + static_cast<uint32_t>(frequency.QuadPart) / 1000u * 1000u;"),
    "overshoot_corrected": ("Dlls/clock_speed.cpp",
                            "return static_cast<float>(elapsed / kMicrosecondsPerSecond);",
                            "const uint64_t waited = now - (deadline - static_cast<uint64_t>(frequency.QuadPart));\n"
                            "    return static_cast<float>(elapsed * static_cast<double>(frequency.QuadPart) /\n"
                            "                              static_cast<double>(static_cast<int64_t>(waited)) / kMicrosecondsPerSecond);"),
    # State kept between calls, in .data rather than .bss.
    "frequency_cached_in_static": ("Dlls/clock_speed.cpp",
                                   "    LARGE_INTEGER frequency{};\n    if (!QueryPerformanceFrequency(&frequency)) {\n"
                                   "        return 0.0f;  // no high-resolution counter: nothing to time against\n    }",
                                   "    static LONGLONG cached_frequency = -1;\n    LARGE_INTEGER frequency{};\n"
                                   "    if (cached_frequency == -1) {\n"
                                   "        if (!QueryPerformanceFrequency(&frequency)) return 0.0f;\n"
                                   "        cached_frequency = frequency.QuadPart;\n    }\n"
                                   "    frequency.QuadPart = cached_frequency;"),
    # Differ only in states no machine reaches in practice (a counter about to
    # wrap, a TSC past 2^63), but they are what the library does.
    "wrap_safe_deadline": ("Dlls/clock_speed.cpp",
                           "} while (now < deadline);",
                           "} while (static_cast<int64_t>(now - deadline) < 0);"),
    "counts_converted_unsigned": ("Dlls/clock_speed.cpp",
                                  "static_cast<double>(static_cast<int64_t>(second_count)) -\n"
                                  "                           static_cast<double>(static_cast<int64_t>(first_count));",
                                  "static_cast<double>(second_count) - static_cast<double>(first_count);"),
    "version_string_changed": ("Dlls/cpuprobe_version.h.in",
                               "\"@PROJECT_VERSION_MAJOR@, @PROJECT_VERSION_MINOR@",
                               "\"@PROJECT_VERSION_MAJOR@.@PROJECT_VERSION_MINOR@"),
    "version_numbers_swapped": ("Dlls/cpuprobe_version.h.in",
                                "@PROJECT_VERSION_PATCH@,@PROJECT_VERSION_TWEAK@",
                                "@PROJECT_VERSION_TWEAK@,@PROJECT_VERSION_PATCH@"),
}


def failed_tests(dll, work, platform):
    report = work / f"results-{platform}.xml"
    subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", *map(str, TESTS),
                    "--dll", str(dll), "--platform", platform, "--project-version", PROJECT_VERSION,
                    f"--junitxml={report}"], capture_output=True, text=True,
                   cwd=Path(__file__).parent)
    failed = []
    for case in ElementTree.parse(report).iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed.append(case.get("name"))
    return failed


def run_mutant(name, keep):
    path, old, new = MUTANTS[name]
    work = Path(tempfile.mkdtemp(prefix=f"cpuprobe-mutant-{name}-"))
    try:
        tree = copy_sources(ROOT, work / "src")
        target = tree / path
        text = target.read_text()
        if old not in text:
            return name, {"error": f"{path} no longer contains the text this mutant replaces"}
        target.write_text(text.replace(old, new, 1))
        results = {}
        for platform in TOOLCHAINS:
            dll, log = build_dll(tree, work / f"build-{platform}", tree / TOOLCHAINS[platform])
            if dll is None:
                # A variant that does not build proves nothing about the tests.
                return name, {"error": f"does not build for {platform}:\n{log[-1500:]}"}
            results[platform] = failed_tests(dll, work, platform)
        return name, results
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("names", nargs="*", choices=[[]] + list(MUTANTS), metavar="NAME")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--keep", action="store_true", help="keep the mutated trees")
    args = parser.parse_args()

    names = args.names or list(MUTANTS)
    survivors = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, results in pool.map(lambda n: run_mutant(n, args.keep), names):
            if "error" in results:
                print(f"{name}: ERROR {results['error']}")
                survivors += 1
                continue
            caught = any(results.values())
            survivors += not caught
            print(f"{name}: {'caught' if caught else 'SURVIVED'}")
            for platform, failed in results.items():
                shown = ", ".join(failed[:6]) + (f", ... ({len(failed)} in all)" if len(failed) > 6 else "")
                print(f"    {platform}: {shown or 'no test failed'}")
    print(f"{len(names) - survivors} caught, {survivors} survived")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
