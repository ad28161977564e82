"""Builds the cpuprobe package with the decode library it is to use copied
into it, so that the installed package needs nothing beside it.

The library is found, in this order:
  1. CPUPROBE_DECODE_LIBRARY: a libcpuprobe_decode.so file, for instance
     <prefix>/lib/libcpuprobe_decode.so.1 of a `cmake --install`;
  2. a CMake build of this repository: CPUPROBE_BUILD_DIR, else the linux
     preset's build/linux. Its bindings/python/decode_library.txt, which
     CMake writes, names the library it built.
A build that finds none stops and says what to do."""

import os
import re
import shutil
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

HERE = Path(__file__).resolve().parent
REPOSITORY = HERE.parents[1]
# The name the package loads the library by (cpuprobe/native.py): its SONAME.
LIBRARY_NAME = "libcpuprobe_decode.so.1"


def release_version():
    """The release's version, written once: project() in the top CMakeLists.txt."""
    text = (REPOSITORY / "CMakeLists.txt").read_text()
    return re.search(r"^project\(cpuprobe VERSION ([0-9.]+)", text, re.M).group(1)


def decode_library():
    given = os.environ.get("CPUPROBE_DECODE_LIBRARY")
    if given:
        if not Path(given).is_file():
            raise SystemExit(f"cpuprobe: CPUPROBE_DECODE_LIBRARY={given} is no file")
        return Path(given)
    build = Path(os.environ.get("CPUPROBE_BUILD_DIR") or REPOSITORY / "build/linux")
    named = build / "bindings/python/decode_library.txt"
    if not named.is_file():
        raise SystemExit(
            f"cpuprobe: no decode library to package: {named} is missing. Build the library first "
            "(cmake --preset linux && cmake --build build/linux), or name another build with "
            "CPUPROBE_BUILD_DIR, or an installed library with CPUPROBE_DECODE_LIBRARY. A build with "
            "the sanitizers (the native preset) does not serve: Python cannot load it.")
    library = Path(named.read_text().strip())
    if not library.is_file():
        raise SystemExit(f"cpuprobe: {library}, which {named} names, is missing: build it first")
    return library


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        target = Path(self.build_lib, "cpuprobe", LIBRARY_NAME)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(decode_library(), target)


class NativeDistribution(Distribution):
    """The wheel holds a native library: tagged for this platform, never pure."""

    def has_ext_modules(self):
        return True


setup(
    name="cpuprobe",
    version=release_version(),
    description="Which x86 processor a machine has, from its CPUID answers (the cpuprobe_decode library)",
    license="MIT",
    python_requires=">=3.9",
    packages=["cpuprobe"],
    cmdclass={"build_py": BuildWithLibrary},
    distclass=NativeDistribution,
    zip_safe=False,
)
