"""The Linux install as hosts take it: `cmake --install` of the build into a
fresh prefix, which is then moved (the package finds itself from where it
lies), and the tools a host builds with."""

import shutil
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from decode_examples import records  # noqa: E402 (found through the path above)


def pytest_addoption(parser):
    parser.addoption("--build-dir", required=True, help="the optimized build to install")
    parser.addoption("--source-dir", required=True)
    parser.addoption("--cc", required=True, help="the C compiler the build used")
    parser.addoption("--project-version", required=True)


def run(*args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        pytest.fail(f"{' '.join(map(str, args))} failed:\n{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="session")
def option(request):
    return request.config.getoption


@pytest.fixture(scope="session")
def source_dir(option):
    return Path(option("--source-dir"))


@pytest.fixture(scope="session")
def prefix(option, tmp_path_factory):
    first = tmp_path_factory.mktemp("install") / "first"
    run("cmake", "--install", option("--build-dir"), "--prefix", first)
    moved = first.parent / "moved" / "usr"
    moved.parent.mkdir()
    shutil.move(first, moved)
    return moved


@pytest.fixture(scope="session")
def dumps(source_dir):
    """Every dump of the corpus: 93 real machines and a virtual one."""
    found = sorted((source_dir / "tests/decode/corpus").rglob("*.txt"))
    assert len(found) > 90
    return found


@pytest.fixture(scope="session")
def cpureport_json(prefix):
    """The installed cpureport's records for some dumps, as text."""
    return lambda paths: run(prefix / "bin/cpureport", "--json", "--input", *paths).stdout


@pytest.fixture(scope="session")
def corpus_records(dumps, cpureport_json):
    """The installed cpureport's records of every corpus dump, read."""
    return records(cpureport_json(dumps))
