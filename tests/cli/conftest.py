"""Runs cpureport.exe under Wine, from folders the tests lay out."""

import json
import os
import shutil
import subprocess
from pathlib import Path

import pytest


def pytest_addoption(parser):
    parser.addoption("--bin-dir", required=True, help="folder with cpureport.exe and cpuprobe.dll")
    parser.addoption("--wine-run", required=True, help="the wine-run.sh wrapper")
    parser.addoption("--wine-prefix", required=True)
    parser.addoption("--cc64", required=True, help="C compiler for 64-bit Windows")
    parser.addoption("--cc32", required=True, help="C compiler for 32-bit Windows")
    parser.addoption("--project-version", required=True, help="the CMake project version")
    parser.addoption("--source-dir", required=True)


def strict_json(text):
    """The standard's JSON: Python would otherwise accept NaN and Infinity."""
    def reject(constant):
        raise ValueError(f"{constant} is not JSON")
    return json.loads(text, parse_constant=reject)


class Wine:
    def __init__(self, config):
        self.wrapper = config.getoption("--wine-run")
        self.prefix = config.getoption("--wine-prefix")

    def run(self, program, *args, timeout=120, cwd=None):
        done = subprocess.run([self.wrapper, self.prefix, str(program), *map(str, args)], capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL, cwd=cwd)
        # Bytes in, text out: the program's UTF-8 must arrive as UTF-8.
        done.stdout = done.stdout.decode("utf-8")
        done.stderr = done.stderr.decode("utf-8").replace("\r", "")
        return done

    def run_to(self, program, args, stdout):
        """Runs without the wrapper's pipe, so the program writes to `stdout` itself."""
        wine = next(p for p in ("/usr/lib/wine/wine64", shutil.which("wine64")) if p and os.access(p, os.X_OK))
        env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        return subprocess.run([wine, str(program), *args], stdout=stdout, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, env=env, timeout=120)


@pytest.fixture(scope="session")
def wine(request):
    return Wine(request.config)


@pytest.fixture(scope="session")
def bin_dir(request):
    return Path(request.config.getoption("--bin-dir"))


@pytest.fixture(scope="session")
def project_version(request):
    return request.config.getoption("--project-version")


@pytest.fixture(scope="session")
def source_dir(request):
    return Path(request.config.getoption("--source-dir"))


@pytest.fixture(scope="session")
def compilers(request):
    return {"64": request.config.getoption("--cc64"), "32": request.config.getoption("--cc32")}


@pytest.fixture
def lone_report(tmp_path, bin_dir):
    """cpureport.exe alone in a folder, for the tests to put a DLL beside."""
    shutil.copy(bin_dir / "cpureport.exe", tmp_path)
    return tmp_path / "cpureport.exe"
