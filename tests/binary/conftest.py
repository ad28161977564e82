"""The DLL under test comes from ctest: --dll PATH (one build per preset)."""

import pefile
import pytest

from emulator import DllEmulator


def pytest_addoption(parser):
    parser.addoption("--dll", required=True, help="path of the cpuprobe.dll to check")
    parser.addoption("--source-dir", help="source tree, for rebuilding the DLL")
    parser.addoption("--toolchain", help="CMake toolchain file the DLL was built with")


@pytest.fixture(scope="session")
def dll_path(request):
    return request.config.getoption("--dll")


@pytest.fixture(scope="session")
def pe(dll_path):
    return pefile.PE(dll_path)


@pytest.fixture(scope="session")
def is64(pe):
    return pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]


@pytest.fixture
def emu(dll_path):
    return DllEmulator(dll_path)
