"""The public library's host programs and the pieces they are held to."""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))


def pytest_addoption(parser):
    parser.addoption("--print-json-shared", required=True, help="the C host linked with the shared library")
    parser.addoption("--print-json-static", required=True, help="the same host linked with the static library")
    parser.addoption("--feature-names", required=True, help="the C program that lists the feature constants")
    parser.addoption("--shared-library", required=True)
    parser.addoption("--cpureport", required=True, help="the native cpureport")
    parser.addoption("--source-dir", required=True)


@pytest.fixture(scope="session")
def option(request):
    return request.config.getoption


@pytest.fixture(scope="session")
def source_dir(option):
    return Path(option("--source-dir"))
