"""Runs cpureport.exe under Wine, from folders the tests lay out."""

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


class Wine:
    def __init__(self, config):
        self.wrapper = config.getoption("--wine-run")
        self.prefix = config.getoption("--wine-prefix")

    def run(self, program, *args, timeout=120):
        done = subprocess.run([self.wrapper, self.prefix, str(program), *args], capture_output=True,
                              text=True, timeout=timeout, stdin=subprocess.DEVNULL)
        done.stderr = done.stderr.replace("\r", "")
        return done


@pytest.fixture(scope="session")
def wine(request):
    return Wine(request.config)


@pytest.fixture(scope="session")
def bin_dir(request):
    return Path(request.config.getoption("--bin-dir"))


@pytest.fixture(scope="session")
def compilers(request):
    return {"64": request.config.getoption("--cc64"), "32": request.config.getoption("--cc32")}


@pytest.fixture
def lone_report(tmp_path, bin_dir):
    """cpureport.exe alone in a folder, for the tests to put a DLL beside."""
    shutil.copy(bin_dir / "cpureport.exe", tmp_path)
    return tmp_path / "cpureport.exe"
