"""The Linux cpureport and scripts/compare_with_kernel.py for the suites that
check it against the kernel."""

import importlib.util
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))


def pytest_addoption(parser):
    parser.addoption("--cpureport", help="the native cpureport")
    parser.addoption("--source-dir", required=True)


@pytest.fixture(scope="session")
def source_dir(request):
    return Path(request.config.getoption("--source-dir"))


@pytest.fixture(scope="session")
def cpureport(request):
    path = request.config.getoption("--cpureport")
    assert path, "--cpureport is needed for the live suites"
    return Path(path)


@pytest.fixture(scope="session")
def compare(source_dir):
    """scripts/compare_with_kernel.py as a module: the tests use its comparisons."""
    spec = importlib.util.spec_from_file_location("compare_with_kernel", source_dir / "scripts/compare_with_kernel.py")
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module
    spec.loader.exec_module(module)
    return module
