"""A host built the MSVC way (clang-cl and lld-link, with the clang-cl
toolchain file) against the installed package, through find_package, as a
Visual Studio user's project would be."""

import re
import shutil
import subprocess
from pathlib import Path

import pefile
import pytest

from conftest import host_cpu_vendor, run

HERE = Path(__file__).parent
EXPORTS = {"cpuid", "rdtsc", "ProcSpeedCalc"}


@pytest.fixture(scope="module")
def consumer(installed, options, tmp_path_factory):
    build = tmp_path_factory.mktemp("msvc-consumer")
    configured = run("cmake", "-S", HERE / "msvc_consumer", "-B", build,
                     f"-DCMAKE_TOOLCHAIN_FILE={options['msvc_toolchain']}",
                     f"-DCMAKE_PREFIX_PATH={installed}", "-DCMAKE_BUILD_TYPE=Release")
    run("cmake", "--build", build)
    return {"build": build, "exe": build / "consumer.exe", "configure_output": configured.stdout}


def _imports(exe):
    pe = pefile.PE(str(exe))
    return {(d.dll.decode().lower(), i.name.decode()) for d in pe.DIRECTORY_ENTRY_IMPORT
            for i in d.imports if i.name}


def test_find_package_hands_msvc_consumers_the_msvc_import_library(consumer, installed):
    assert f"cpuprobe import library: {installed}/lib/cpuprobe.lib" in consumer["configure_output"]


def test_consumer_imports_the_three_undecorated_names(consumer, options):
    pe = pefile.PE(str(consumer["exe"]))
    machine = "IMAGE_FILE_MACHINE_AMD64" if options["platform"] == "win64" else "IMAGE_FILE_MACHINE_I386"
    assert pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE[machine]
    # No leading underscore on x86: the import library names the bare export.
    assert {name for dll, name in _imports(consumer["exe"]) if dll == "cpuprobe.dll"} == EXPORTS
    assert ("kernel32.dll", "ExitProcess") in _imports(consumer["exe"])


def _linker(build):
    """The lld-link that the clang-cl toolchain file found."""
    cache = (build / "CMakeCache.txt").read_text()
    return re.search(r"^CPUPROBE_LLD_LINK:FILEPATH=(.*)$", cache, re.M).group(1)


def _link_with_safeseh(consumer, import_library, out):
    build = consumer["build"]
    objects = list(build.glob("CMakeFiles/consumer.dir/*.obj"))
    return subprocess.run([_linker(build), "/nologo", f"/out:{out}", "/entry:consumer_main", "/subsystem:console",
                           "/nodefaultlib", "/safeseh", *map(str, objects), str(import_library),
                           str(build / "clang-cl-sdk/kernel32.lib")], capture_output=True, text=True)


def test_32_bit_consumer_links_with_safeseh(consumer, installed, options, tmp_path):
    if options["platform"] != "win32":
        pytest.skip("SafeSEH applies to 32-bit images only")
    # The build itself linked with /SAFESEH; lld-link marks an image without handlers NO_SEH.
    flags = pefile.PE(str(consumer["exe"])).OPTIONAL_HEADER.DllCharacteristics
    assert flags & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NO_SEH"]
    # The same link against the GNU import library is refused: what MSVC users hit before.
    refused = _link_with_safeseh(consumer, installed / "lib/libcpuprobe.dll.a", tmp_path / "gnu.exe")
    assert refused.returncode != 0 and "not compatible with SEH" in refused.stderr
    accepted = _link_with_safeseh(consumer, installed / "lib/cpuprobe.lib", tmp_path / "msvc.exe")
    assert accepted.returncode == 0, accepted.stderr


def test_64_bit_consumer_runs_and_reads_this_processor(consumer, installed, options):
    if not options["wine"]:
        pytest.skip("these machines cannot execute 32-bit code")
    shutil.copy(installed / "bin/cpuprobe.dll", consumer["build"])
    done = subprocess.run([options["wine"], options["prefix"], consumer["exe"]], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    fields = dict(field.split("=", 1) for field in done.stdout.split())
    assert fields["vendor"] == host_cpu_vendor()
    assert fields["advanced"] == "1"
    assert 100 < int(fields["mhz"]) < 10_000
