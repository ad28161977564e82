"""Two builds of the DLL from clean trees in different folders are identical
to the byte, so a shipped DLL can be rebuilt and checked by anyone."""

import filecmp

import pytest

from dll_build import build_dll, copy_sources


@pytest.fixture
def source_dir(request):
    return request.config.getoption("--source-dir")


@pytest.fixture
def toolchain(request):
    return request.config.getoption("--toolchain")


def _build(source, destination, toolchain):
    tree = copy_sources(source, destination / "src")
    dll, log = build_dll(tree, destination / "build", toolchain)
    assert dll is not None, log
    return dll


def test_two_clean_builds_give_byte_identical_dlls(tmp_path, source_dir, toolchain, dll_path):
    if not source_dir or not toolchain:
        pytest.skip("needs --source-dir and --toolchain")
    first = _build(source_dir, tmp_path / "first", toolchain)
    second = _build(source_dir, tmp_path / "elsewhere" / "second", toolchain)
    assert filecmp.cmp(first, second, shallow=False)
    # And the DLL under test is one of them: the shipped build is the same.
    assert filecmp.cmp(first, dll_path, shallow=False)
