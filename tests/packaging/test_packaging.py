"""The installed package as another project consumes it: find_package,
pkg-config, and the ZIP that cpack makes."""

import os
import shutil
import subprocess
import zipfile
from pathlib import Path

import pefile
import pytest

HERE = Path(__file__).parent


def run(*args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        pytest.fail(f"{' '.join(map(str, args))} failed:\n{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="module")
def options(request):
    get = request.config.getoption
    return {"build": Path(get("--build-dir")), "toolchain": get("--toolchain"), "cc": get("--cc"),
            "wine": get("--wine-run"), "prefix": get("--wine-prefix"), "platform": get("--platform")}


@pytest.fixture(scope="module")
def installed(options, tmp_path_factory):
    prefix = tmp_path_factory.mktemp("install")
    run("cmake", "--install", options["build"], "--prefix", prefix)
    return prefix


def test_install_lays_out_the_documented_files(installed, options):
    expected = ["bin/cpuprobe.dll", "bin/cpureport.exe", "include/cpuprobe.h", "lib/libcpuprobe.dll.a",
                "lib/cpuprobe.def", "lib/cmake/cpuprobe/cpuprobeConfig.cmake",
                "lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake", "lib/cmake/cpuprobe/cpuprobeTargets.cmake",
                "lib/pkgconfig/cpuprobe.pc"]
    missing = [path for path in expected if not (installed / path).is_file()]
    assert missing == []
    # The installed DLL is the built one, not a relink.
    assert (installed / "bin/cpuprobe.dll").read_bytes() == (options["build"] / "bin/cpuprobe.dll").read_bytes()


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
        assert output.startswith("vendor=") and "advanced=1" in output
        mhz = float(output.split("mhz=")[1])
        assert 100 < mhz < 10_000


def test_find_package_consumer_builds_and_runs(installed, options, tmp_path):
    build = tmp_path / "consumer"
    run("cmake", "-S", HERE / "consumer", "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={options['toolchain']}",
        f"-DCMAKE_PREFIX_PATH={installed}", "-DCMAKE_BUILD_TYPE=Release")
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
    assert [z.name for z in zips] == [f"cpuprobe-3.0.5001.0-{options['platform']}.zip"]
    names = set(zipfile.ZipFile(zips[0]).namelist())
    top = f"cpuprobe-3.0.5001.0-{options['platform']}/"
    for path in ("bin/cpuprobe.dll", "bin/cpureport.exe", "include/cpuprobe.h", "lib/libcpuprobe.dll.a",
                 "lib/cmake/cpuprobe/cpuprobeConfig.cmake", "lib/pkgconfig/cpuprobe.pc"):
        assert top + path in names
