"""Host projects built against the unpacked archive alone, as their authors
would: with CMake (CMAKE_PREFIX_PATH at the archive's top) and with
pkg-config (PKG_CONFIG_PATH at one folder's pkgconfig/), by MinGW for both
architectures and the MSVC way (clang-cl, lld-link), of cpuprobe.dll and of
the decode library. The 64-bit programs run under Wine, the decode hosts
held to the archive's cpureport --json; these machines cannot execute
32-bit code."""

import os
import re
import shutil
import subprocess
from pathlib import Path

import pefile
import pytest
from conftest import EXPORTS, MACHINES, check_runs_and_reads_this_processor, imports_of, run, run_under_wine
from decode_examples import dump_caches, dump_facts, dump_report, inline_dump, records, records_of
from public_interface import header_functions

HERE = Path(__file__).parent
DECODE_DLLS = ["cpuprobe_decode.dll", "cpuprobe.dll"]  # it reads this machine through cpuprobe.dll beside it
# For the programs that read one dump a run (Wine is slow to start): a
# hybrid part, its caches from leaf 4 and one L3 that every core shares.
ONE_DUMP = "intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k.txt"


class Kind:
    """One kind of host: its architecture, tool chain and project."""

    def __init__(self, folder, toolchain, msvc_style):
        self.folder, self.toolchain, self.msvc_style = folder, toolchain, msvc_style
        # The shipped examples need a C runtime, and none exists here for the
        # MSVC target: those hosts are the test's own, with their own entry points.
        self.programs = {"consumer.exe"} if msvc_style else {"link_import_library.exe", "load_at_runtime.exe"}
        self.import_library = "cpuprobe.lib" if msvc_style else "libcpuprobe.dll.a"
        self.decode_programs = ({"decode_consumer.exe"} if msvc_style else
                                {"decode/dump_report.exe", "decode/dump_facts.exe", "decode/dump_caches.exe"})
        self.decode_import_library = "cpuprobe_decode.lib" if msvc_style else "libcpuprobe_decode.dll.a"

    def project(self, unpacked):
        return HERE / "msvc_consumer" if self.msvc_style else unpacked / "examples"


KINDS = {
    "mingw-x86": Kind("x86", "toolchain-mingw-i686.cmake", False),
    "mingw-x64": Kind("x64", "toolchain-mingw-x86_64.cmake", False),
    "msvc-x86": Kind("x86", "toolchain-clang-cl-i686.cmake", True),
    "msvc-x64": Kind("x64", "toolchain-clang-cl-x86_64.cmake", True),
}


@pytest.fixture(scope="module", params=KINDS, ids=list(KINDS))
def cmake_host(request, unpacked, release, tmp_path_factory):
    """The kind's host project configured and built through find_package."""
    kind = KINDS[request.param]
    build = tmp_path_factory.mktemp(request.param)
    run("cmake", "-S", kind.project(unpacked), "-B", build, "-DCMAKE_BUILD_TYPE=Release",
        f"-DCMAKE_TOOLCHAIN_FILE={release['source'] / 'cmake' / kind.toolchain}", f"-DCMAKE_PREFIX_PATH={unpacked}")
    run("cmake", "--build", build)
    return kind, build


def _cache(build, name):
    return re.search(rf"^{name}:\w+=(.*)$", (build / "CMakeCache.txt").read_text(), re.M).group(1)


def _compiler(build, language):
    """The compiler the toolchain file chose, as CMake recorded it."""
    recorded = next(build.glob(f"CMakeFiles/*/CMake{language}Compiler.cmake")).read_text()
    return re.search(rf'^set\(CMAKE_{language}_COMPILER "(.*)"\)$', recorded, re.M).group(1)


def _libraries_linked(build, program):
    """The package files in the program's link command (CMake writes it, or its rest, to these)."""
    folder = build / Path(program).parent / "CMakeFiles" / f"{Path(program).stem}.dir"
    text = " ".join(p.read_text() for p in [folder / "link.txt", *folder.glob("*.rsp")])
    return set(re.findall(r"(x86|x64)/lib/([\w.]+)", text))


def _check_program(exe, kind, release):
    assert pefile.PE(str(exe)).FILE_HEADER.Machine == MACHINES[kind.folder]
    if exe.name != "load_at_runtime.exe":  # that one finds the exports itself
        assert {("cpuprobe.dll", name) for name in EXPORTS} <= imports_of(exe)
    if release["wine"] and kind.folder == "x64":
        check_runs_and_reads_this_processor(exe, release)


def test_cmake_host_gets_its_own_folder_and_import_library(cmake_host, unpacked, release):
    kind, build = cmake_host
    for program in kind.programs:
        if program != "load_at_runtime.exe":
            assert _libraries_linked(build, program) == {(kind.folder, kind.import_library)}
        # cpuprobe_copy_dll put the DLL of the right architecture beside it.
        dll = (build / program).with_name("cpuprobe.dll")
        assert dll.read_bytes() == (unpacked / kind.folder / "bin/cpuprobe.dll").read_bytes()
        _check_program(build / program, kind, release)
    if not kind.msvc_style:  # those hosts have a folder of their own, the decode examples another
        assert not (build / "cpuprobe_decode.dll").exists(), "a host that does not link the decode DLL got it"


def _check_decode_program(exe, kind, unpacked):
    """A decode host imports the interface's functions from cpuprobe_decode.dll, and nothing of cpuprobe.dll."""
    assert pefile.PE(str(exe)).FILE_HEADER.Machine == MACHINES[kind.folder]
    imported = imports_of(exe)
    functions = {name for dll, name in imported if dll == "cpuprobe_decode.dll"}
    assert functions and functions <= header_functions(unpacked / kind.folder / "include/cpuprobe_decode.h")
    assert not [dll for dll, _ in imported if dll == "cpuprobe.dll"]


def _check_decode_consumer_reports(exe, release, corpus_records, tmp_path):
    """decode_consumer prints dump_report's vendor, cores and cache lines of dump.txt."""
    dump = release["source"] / "tests/decode/corpus" / ONE_DUMP
    work = tmp_path / "run"
    work.mkdir()
    shutil.copy(dump, work / "dump.txt")
    expected = [line for line in dump_report(records_of(corpus_records, dump)).splitlines()
                if line.startswith(("vendor:", "cores per package:", "cache:"))]
    assert len(expected) > 2
    assert run_under_wine(exe, release, cwd=work).splitlines() == expected


@pytest.fixture(scope="module")
def corpus_records(corpus, cpureport_json, release):
    """The archive's cpureport --json of every corpus dump, read; under Wine only."""
    return records(cpureport_json(corpus)) if release["wine"] else None


def test_cmake_decode_host_gets_its_own_folder_dlls_and_import_library(cmake_host, unpacked, release, corpus,
                                                                        corpus_records, cpureport_json, tmp_path):
    kind, build = cmake_host
    for program in kind.decode_programs:
        assert _libraries_linked(build, program) == {(kind.folder, kind.decode_import_library)}, program
        # cpuprobe_copy_dll put both DLLs of the right architecture beside it.
        for dll in DECODE_DLLS:
            assert (build / program).with_name(dll).read_bytes() == (unpacked / kind.folder / "bin" / dll).read_bytes()
        _check_decode_program(build / program, kind, unpacked)
    if not (release["wine"] and kind.folder == "x64"):
        return
    if kind.msvc_style:
        _check_decode_consumer_reports(build / "decode_consumer.exe", release, corpus_records, tmp_path)
        return
    examples = build / "decode"
    assert run_under_wine(examples / "dump_report.exe", release, *corpus) == dump_report(corpus_records)
    dump = release["source"] / "tests/decode/corpus" / ONE_DUMP
    assert run_under_wine(examples / "dump_caches.exe", release, dump) == dump_caches(records_of(corpus_records, dump))
    own = tmp_path / "dump_facts.txt"
    own.write_text(inline_dump((unpacked / "examples/decode/dump_facts.c").read_text()))
    assert run_under_wine(examples / "dump_facts.exe", release) == dump_facts(records(cpureport_json([own]))[0])


def test_pkg_config_decode_host_builds_from_one_folder(cmake_host, unpacked, release, corpus, corpus_records,
                                                       tmp_path):
    kind, cmake_build = cmake_host
    env = dict(os.environ, PKG_CONFIG_PATH=str(unpacked / kind.folder / "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
    exe = tmp_path / "host.exe"
    if kind.msvc_style:
        flags = run("pkgconf", "--msvc-syntax", "--cflags", "cpuprobe_decode", env=env).stdout.split()
        libs = run("pkgconf", "--msvc-syntax", "--libs", "cpuprobe_decode", env=env).stdout.split()
        assert libs[-1] == "cpuprobe_decode.lib"
        _link_msvc_style(cmake_build, kind, flags, libs, HERE / "msvc_consumer/decode_consumer.c",
                         "decode_consumer_main", tmp_path, exe)
    else:
        flags = run("pkg-config", "--cflags", "--libs", "cpuprobe_decode", env=env).stdout.split()
        run(_compiler(cmake_build, "C"), "-std=c99", "-pedantic-errors", unpacked / "examples/decode/dump_report.c",
            "-o", exe, *flags)
    # A pkg-config host puts the DLLs beside its program itself.
    for dll in DECODE_DLLS:
        shutil.copy(unpacked / kind.folder / "bin" / dll, tmp_path)
    _check_decode_program(exe, kind, unpacked)
    if release["wine"] and kind.folder == "x64":
        if kind.msvc_style:
            _check_decode_consumer_reports(exe, release, corpus_records, tmp_path)
        else:
            assert run_under_wine(exe, release, *corpus) == dump_report(corpus_records)


def _link_msvc_style(cmake_build, kind, flags, libs, source, entry, tmp_path, exe):
    """cl's syntax: /I..., then /libpath:... NAME.lib. The compiler, linker
    and kernel32.lib are those the CMake build found or made; "--" because
    on Linux a source's path would read as an option."""
    triple = "i686-pc-windows-msvc" if kind.folder == "x86" else "x86_64-pc-windows-msvc"
    obj = tmp_path / f"{Path(source).stem}.obj"
    run(_compiler(cmake_build, "C"), f"--target={triple}", "/nologo", "/c", "/O2", "/GS-",
        "/clang:-ffreestanding", *flags, f"/Fo{obj}", "--", source)
    safeseh = ["/safeseh"] if kind.folder == "x86" else []
    run(_cache(cmake_build, "CPUPROBE_LLD_LINK"), "/nologo", f"/out:{exe}", f"/entry:{entry}",
        "/subsystem:console", "/nodefaultlib", *safeseh, obj, *libs, cmake_build / "clang-cl-sdk/kernel32.lib")


def test_pkg_config_host_builds_from_one_folder(cmake_host, unpacked, release, tmp_path):
    kind, cmake_build = cmake_host
    env = dict(os.environ, PKG_CONFIG_PATH=str(unpacked / kind.folder / "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
    exe = tmp_path / "host.exe"
    if kind.msvc_style:
        flags = run("pkgconf", "--msvc-syntax", "--cflags", "cpuprobe", env=env).stdout.split()
        libs = run("pkgconf", "--msvc-syntax", "--libs", "cpuprobe", env=env).stdout.split()
        assert libs[-1] == "cpuprobe.lib"
        _link_msvc_style(cmake_build, kind, flags, libs, HERE / "msvc_consumer/consumer.c", "consumer_main", tmp_path,
                         exe)
    else:
        flags = run("pkg-config", "--cflags", "--libs", "cpuprobe", env=env).stdout.split()
        run(_compiler(cmake_build, "CXX"), unpacked / "examples/link_import_library.cpp", "-o", exe,
            "-static", *flags)
    shutil.copy(unpacked / kind.folder / "bin/cpuprobe.dll", tmp_path)
    _check_program(exe, kind, release)


@pytest.mark.parametrize("cmake_host", ["msvc-x86"], indirect=True)
def test_32_bit_msvc_host_needs_the_msvc_import_library(cmake_host, unpacked, tmp_path):
    # lld-link marks an image without handlers NO_SEH when /SAFESEH links it;
    # the GNU import library has no SafeSEH marker, so that link is refused:
    # what MSVC users met before the package handed them cpuprobe.lib.
    _, build = cmake_host
    flags = pefile.PE(str(build / "consumer.exe")).OPTIONAL_HEADER.DllCharacteristics
    assert flags & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NO_SEH"]
    objects = list(build.glob("CMakeFiles/consumer.dir/*.obj"))
    refused = subprocess.run([_cache(build, "CPUPROBE_LLD_LINK"), "/nologo", f"/out:{tmp_path / 'gnu.exe'}",
                              "/entry:consumer_main", "/subsystem:console", "/nodefaultlib", "/safeseh",
                              *map(str, objects), str(unpacked / "x86/lib/libcpuprobe.dll.a"),
                              str(build / "clang-cl-sdk/kernel32.lib")], capture_output=True, text=True)
    assert refused.returncode != 0 and "not compatible with SEH" in refused.stderr
