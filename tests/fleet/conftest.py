"""The cpuprobe package installed as a fleet owner installs it, in a virtual
environment of its own that also sees Debian's python3-dask,
python3-distributed and python3-pandas."""

import os
import subprocess
import sys
from pathlib import Path

import pytest


def pytest_addoption(parser):
    parser.addoption("--source-dir", required=True)
    parser.addoption("--build-dir", required=True, help="the build whose decode library the package takes")
    parser.addoption("--cpureport", required=True)


@pytest.fixture(scope="session")
def option(request):
    return request.config.getoption


@pytest.fixture(scope="session")
def source_dir(option):
    return Path(option("--source-dir"))


@pytest.fixture(scope="session")
def python(option, source_dir, tmp_path_factory):
    """The environment's Python, with the package pip installed from the checkout, offline."""
    venv = tmp_path_factory.mktemp("venv")
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
    environment = {**os.environ, "CPUPROBE_BUILD_DIR": option("--build-dir"), "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
    subprocess.run([venv / "bin/pip", "install", "-q", "--no-build-isolation", "--no-index",
                    source_dir / "bindings/python"], check=True, env=environment)
    return venv / "bin/python"


@pytest.fixture(scope="session")
def cpureport(option):
    """cpureport's stdout; a refused file makes it exit 3, with its error record, which is wanted here."""
    def report(*args):
        done = subprocess.run([option("--cpureport"), *map(str, args)], capture_output=True, text=True, timeout=300)
        assert done.returncode in (0, 3), done.stderr
        return done.stdout
    return report
