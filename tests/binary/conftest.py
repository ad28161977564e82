"""What is under test comes from CMake through ctest: the DLL (one build per
preset), the platform it was built for and the project version it must
carry."""

import pefile
import pytest

from emulator import DllEmulator


def pytest_addoption(parser):
    parser.addoption("--dll", required=True, help="path of the cpuprobe.dll to check")
    parser.addoption("--platform", required=True, choices=["win32", "win64"],
                     help="the platform the DLL was built for")
    parser.addoption("--project-version", required=True,
                     help="the project version from CMake, MAJOR.MINOR.PATCH.TWEAK")
    parser.addoption("--source-dir", help="source tree, for rebuilding the DLL")
    parser.addoption("--toolchain", help="CMake toolchain file the DLL was built with")


@pytest.fixture(scope="session")
def dll_path(request):
    return request.config.getoption("--dll")


@pytest.fixture(scope="session")
def platform(request):
    return request.config.getoption("--platform")


@pytest.fixture(scope="session")
def project_version(request):
    """The four numbers of the version resource."""
    text = request.config.getoption("--project-version")
    parts = text.split(".")
    assert len(parts) == 4 and all(p.isdigit() for p in parts), \
        f"project version {text!r} is not MAJOR.MINOR.PATCH.TWEAK, which a version resource needs"
    return tuple(int(p) for p in parts)


@pytest.fixture(scope="session")
def pe(dll_path):
    return pefile.PE(dll_path)


@pytest.fixture(scope="session")
def is64(pe):
    return pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]


@pytest.fixture
def emu(dll_path):
    return DllEmulator(dll_path)
