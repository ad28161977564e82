"""The installed package as another project consumes it: find_package,
pkg-config, and the ZIP that cpack makes."""

import os
import shutil
import subprocess
import zipfile
from pathlib import Path

import pefile
import pytest

from conftest import host_cpu_vendor, run
from pe_sections import debug_sections

HERE = Path(__file__).parent


def test_install_lays_out_the_documented_files(installed, options):
    expected = ["bin/cpuprobe.dll", "bin/cpureport.exe", "include/cpuprobe.h", "lib/libcpuprobe.dll.a",
                "lib/cpuprobe.lib", "lib/cpuprobe.def", "lib/cmake/cpuprobe/cpuprobeConfig.cmake",
                "lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake", "lib/cmake/cpuprobe/cpuprobeTargets.cmake",
                "lib/pkgconfig/cpuprobe.pc", "share/doc/cpuprobe/LICENSE", "share/doc/cpuprobe/README.md",
                "share/doc/cpuprobe/usage.md"]
    missing = [path for path in expected if not (installed / path).is_file()]
    assert missing == []
    # The installed DLL is the built one, not a relink.
    assert (installed / "bin/cpuprobe.dll").read_bytes() == (options["build"] / "bin/cpuprobe.dll").read_bytes()
    assert "MIT License" in (installed / "share/doc/cpuprobe/LICENSE").read_text()


def test_install_strip_strips_cpureport_and_leaves_the_dll_alone(options, tmp_path):
    # strip would rewrite the DLL's time stamp and checksum: it must stay the built bytes.
    run("cmake", "--install", options["build"], "--prefix", tmp_path, "--strip")
    assert (tmp_path / "bin/cpuprobe.dll").read_bytes() == (options["build"] / "bin/cpuprobe.dll").read_bytes()
    assert debug_sections(options["build"] / "bin/cpureport.exe"), "the fixture: a build with debug data"
    assert debug_sections(tmp_path / "bin/cpureport.exe") == []


def _imports_of(exe):
    pe = pefile.PE(str(exe))
    return {(d.dll.decode().lower(), i.name.decode()) for d in pe.DIRECTORY_ENTRY_IMPORT
            for i in d.imports if i.name}


def _run_beside_dll(exe, installed, options):
    shutil.copy(installed / "bin/cpuprobe.dll", exe.parent)
    if not options["wine"]:
        return None  # 32-bit: these machines cannot execute it
    done = subprocess.run([options["wine"], options["prefix"], exe], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout


def _check_consumer(exe, installed, options):
    assert {("cpuprobe.dll", name) for name in ("cpuid", "rdtsc", "ProcSpeedCalc")} <= _imports_of(exe)
    output = _run_beside_dll(exe, installed, options)
    if output is not None:
        assert output.startswith(f"vendor={host_cpu_vendor()} ") and "advanced=1" in output
        mhz = float(output.split("mhz=")[1])
        assert 100 < mhz < 10_000


def test_find_package_consumer_builds_and_runs(installed, options, tmp_path):
    build = tmp_path / "consumer"
    configured = run("cmake", "-S", HERE / "consumer", "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={options['toolchain']}",
                     f"-DCMAKE_PREFIX_PATH={installed}", "-DCMAKE_BUILD_TYPE=Release")
    # MinGW consumers get the GNU import library; MSVC ones get cpuprobe.lib.
    assert f"cpuprobe import library: {installed}/lib/libcpuprobe.dll.a" in configured.stdout
    run("cmake", "--build", build)
    _check_consumer(build / "consumer.exe", installed, options)


def test_pkg_config_consumer_builds_and_runs(installed, options, tmp_path):
    env = dict(os.environ, PKG_CONFIG_PATH=str(installed / "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
    flags = run("pkg-config", "--cflags", "--libs", "cpuprobe", env=env).stdout.split()
    exe = tmp_path / "consumer.exe"
    run(options["cc"], HERE / "consumer/consumer.c", "-o", exe, *flags)
    _check_consumer(exe, installed, options)


def test_a_package_of_the_other_bitness_is_not_accepted(installed, options, tmp_path):
    # The version file compares pointer sizes: lie about ours and it must refuse.
    other = 4 if options["platform"] == "win64" else 8
    probe = tmp_path / "probe.cmake"
    probe.write_text(f"set(CMAKE_SIZEOF_VOID_P {other})\n"
                     f"find_package(cpuprobe CONFIG PATHS {installed} NO_DEFAULT_PATH)\n"
                     "message(STATUS \"found=${cpuprobe_FOUND}\")\n")
    assert "found=0" in run("cmake", "-P", probe).stdout


def test_cpack_makes_one_zip_with_the_installed_layout(options, tmp_path):
    run("cpack", "--config", options["build"] / "CPackConfig.cmake", "-B", tmp_path)
    zips = list(tmp_path.glob("*.zip"))
    assert [z.name for z in zips] == [f"cpuprobe-{options['version']}-{options['platform']}.zip"]
    names = set(zipfile.ZipFile(zips[0]).namelist())
    top = f"cpuprobe-{options['version']}-{options['platform']}/"
    for path in ("bin/cpuprobe.dll", "bin/cpureport.exe", "include/cpuprobe.h", "lib/libcpuprobe.dll.a",
                 "lib/cpuprobe.lib", "lib/cmake/cpuprobe/cpuprobeConfig.cmake", "lib/pkgconfig/cpuprobe.pc",
                 "share/doc/cpuprobe/LICENSE"):
        assert top + path in names
