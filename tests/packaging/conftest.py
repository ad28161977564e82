import subprocess
from pathlib import Path

import pytest

# The release checks take other options and run as a test of their own.
collect_ignore = ["release"]


def pytest_addoption(parser):
    parser.addoption("--build-dir", required=True)
    parser.addoption("--toolchain", required=True)
    parser.addoption("--msvc-toolchain", required=True, help="the clang-cl toolchain file of the same target")
    parser.addoption("--cc", required=True, help="the C cross compiler")
    parser.addoption("--platform", required=True, choices=["win32", "win64"])
    parser.addoption("--project-version", required=True, help="the project version, from CMake")
    parser.addoption("--wine-run", default="", help="set to run the consumers (64-bit only)")
    parser.addoption("--wine-prefix", default="")


def run(*args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        pytest.fail(f"{' '.join(map(str, args))} failed:\n{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="session")
def options(request):
    get = request.config.getoption
    return {"build": Path(get("--build-dir")), "toolchain": get("--toolchain"), "cc": get("--cc"),
            "msvc_toolchain": get("--msvc-toolchain"), "version": get("--project-version"),
            "wine": get("--wine-run"), "prefix": get("--wine-prefix"), "platform": get("--platform")}


@pytest.fixture(scope="session")
def installed(options, tmp_path_factory):
    prefix = tmp_path_factory.mktemp("install")
    run("cmake", "--install", options["build"], "--prefix", prefix)
    return prefix


def host_cpu_vendor():
    """The vendor string Linux read from CPUID; under Wine the DLL runs the same instruction."""
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("vendor_id"):
            return line.split(":", 1)[1].strip()
    return None
