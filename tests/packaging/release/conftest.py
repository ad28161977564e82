import sys
from pathlib import Path

import pytest

# pe_sections is shared with the package tests one folder up.
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))


def pytest_addoption(parser):
    parser.addoption("--release-dir", required=True, help="where scripts/release.sh wrote the release")
    parser.addoption("--build-root", required=True, help="where it built the win32 and win64 presets")
    parser.addoption("--source-dir", required=True)
    parser.addoption("--project-version", required=True, help="the project version, from CMake")


@pytest.fixture(scope="session")
def release(request):
    get = request.config.getoption
    return {"dir": Path(get("--release-dir")), "trees": Path(get("--build-root")),
            "source": Path(get("--source-dir")), "version": get("--project-version")}
