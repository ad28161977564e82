"""The release as its users take it: the archive unpacked into a fresh
folder, the NuGet package installed by nuget from a local folder feed."""

import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pefile
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))

MACHINES = {"x86": pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
            "x64": pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]}
PRESETS = {"x86": "win32", "x64": "win64"}  # archive folder -> the preset that builds it
EXPORTS = {"cpuid", "rdtsc", "ProcSpeedCalc"}


def pytest_addoption(parser):
    parser.addoption("--release-dir", required=True, help="where scripts/release.sh wrote the release")
    parser.addoption("--build-root", required=True, help="where it built the win32 and win64 presets")
    parser.addoption("--source-dir", required=True)
    parser.addoption("--project-version", required=True, help="the project version, from CMake")
    parser.addoption("--remade-dir", default="", help="where the release was made again, from a copy")
    parser.addoption("--wine-run", default="", help="set to run the 64-bit programs")
    parser.addoption("--wine-prefix", default="")


def run(*args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        pytest.fail(f"{' '.join(map(str, args))} failed:\n{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="session")
def release(request):
    get = request.config.getoption
    return {"dir": Path(get("--release-dir")), "trees": Path(get("--build-root")),
            "source": Path(get("--source-dir")), "version": get("--project-version"),
            "remade": Path(get("--remade-dir")),
            "wine": get("--wine-run"), "prefix": get("--wine-prefix")}


@pytest.fixture(scope="session")
def unpacked(release, tmp_path_factory):
    """The archive's top folder, unpacked where nothing else lies."""
    destination = tmp_path_factory.mktemp("unpacked")
    with zipfile.ZipFile(release["dir"] / f"cpuprobe-{release['version']}.zip") as opened:
        opened.extractall(destination)
    return destination / f"cpuprobe-{release['version']}"


@pytest.fixture(scope="session")
def nupkg(release):
    packages = list(release["dir"].glob("cpuprobe.*.nupkg"))
    assert len(packages) == 1, packages
    return packages[0]


@pytest.fixture(scope="session")
def nuget_installed(release, nupkg, tmp_path_factory):
    """The package as `nuget install` lays it out from a folder feed."""
    feed = tmp_path_factory.mktemp("feed")
    shutil.copy(nupkg, feed)
    out = tmp_path_factory.mktemp("packages")
    home = tmp_path_factory.mktemp("home")  # nuget writes its settings under HOME
    run("nuget", "install", "cpuprobe", "-Version", release["version"], "-Source", feed, "-OutputDirectory", out,
        "-NonInteractive", timeout=300, env=dict(os.environ, HOME=str(home)))
    folders = list(out.glob("cpuprobe.*"))
    assert len(folders) == 1, folders
    return folders[0]


def imports_of(exe):
    pe = pefile.PE(str(exe))
    return {(d.dll.decode().lower(), i.name.decode()) for d in pe.DIRECTORY_ENTRY_IMPORT for i in d.imports if i.name}


def host_cpu_vendor():
    """The vendor string Linux read from CPUID; under Wine the DLL runs the same instruction."""
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("vendor_id"):
            return line.split(":", 1)[1].strip()
    return None


# Every host program here prints "<vendor>, ... TSC <rate> MHz".
REPORT = re.compile(r"^(\w+), .*\bTSC ([0-9.]+) MHz", re.M)


def run_under_wine(exe, release, *args, cwd=None):
    """Runs a 64-bit program under Wine, with the DLLs it needs beside it; its output."""
    done = subprocess.run([release["wine"], release["prefix"], exe, *map(str, args)], capture_output=True, text=True,
                          timeout=300, cwd=cwd)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def check_runs_and_reads_this_processor(exe, release):
    """Runs a 64-bit program under Wine, with cpuprobe.dll beside it."""
    found = REPORT.search(output := run_under_wine(exe, release))
    assert found, output
    assert found.group(1) == host_cpu_vendor()
    assert 100 < float(found.group(2)) < 10_000


@pytest.fixture(scope="session")
def corpus(release):
    """Every dump of the corpus: 93 real machines and a virtual one."""
    found = sorted((release["source"] / "tests/decode/corpus").rglob("*.txt"))
    assert len(found) > 90
    return found


@pytest.fixture(scope="session")
def cpureport_json(unpacked, release):
    """The archive's 64-bit cpureport --json for some dumps, as text."""
    return lambda paths: run_under_wine(unpacked / "x64/bin/cpureport.exe", release, "--json", "--input", *paths)
