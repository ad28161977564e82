"""Two builds of the DLL from clean trees in different folders are identical
to the byte, so a shipped DLL can be rebuilt and checked by anyone."""

import filecmp
import shutil
import subprocess

import pytest


@pytest.fixture
def source_dir(request):
    return request.config.getoption("--source-dir")


@pytest.fixture
def toolchain(request):
    return request.config.getoption("--toolchain")


def _build(source, destination, toolchain):
    tree = destination / "src"
    shutil.copytree(source, tree, ignore=shutil.ignore_patterns("build", ".git", "__pycache__"))
    build = destination / "build"
    subprocess.run(["cmake", "-S", tree, "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
                    "-DCMAKE_BUILD_TYPE=Release", "-DCPUPROBE_BUILD_TESTS=OFF",
                    "-DCPUPROBE_BUILD_TOOLS=OFF"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", build, "--target", "cpuprobe"], check=True, capture_output=True)
    return build / "bin" / "cpuprobe.dll"


def test_two_clean_builds_give_byte_identical_dlls(tmp_path, source_dir, toolchain, dll_path):
    if not source_dir or not toolchain:
        pytest.skip("needs --source-dir and --toolchain")
    first = _build(source_dir, tmp_path / "first", toolchain)
    second = _build(source_dir, tmp_path / "elsewhere" / "second", toolchain)
    assert filecmp.cmp(first, second, shallow=False)
    # And the DLL under test is one of them: the shipped build is the same.
    assert filecmp.cmp(first, dll_path, shallow=False)
