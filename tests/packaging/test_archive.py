"""The release archive unpacked: its layout, the programs as they were built,
the DLLs' exports and what their import libraries import, cpureport's
version resource, the paths its documents name and their links, and the
rules by which find_package takes it."""

import re

import linux_install
import pefile
import pytest
from conftest import EXPORTS, MACHINES, PRESETS, run
from document_links import dead_links
from pe_sections import debug_sections
from public_interface import header_functions, pe_exports

DECODE_HEADERS = ["include/cpuprobe_decode.h", "include/cpuprobe_features.h", "include/cpuprobe_decode.hpp"]
FOLDER_FILES = ["bin/cpuprobe.dll", "bin/cpuprobe_decode.dll", "bin/cpureport.exe", "include/cpuprobe.h",
                *DECODE_HEADERS, "lib/cpuprobe.lib", "lib/libcpuprobe.dll.a", "lib/cpuprobe.def",
                "lib/cpuprobe_decode.lib", "lib/libcpuprobe_decode.dll.a", "lib/cmake/cpuprobe/cpuprobeConfig.cmake",
                "lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake", "lib/cmake/cpuprobe/cpuprobeTargets.cmake",
                "lib/cmake/cpuprobe/cpuprobeTargets-release.cmake", "lib/pkgconfig/cpuprobe.pc",
                "lib/pkgconfig/cpuprobe_decode.pc"]
# Shipped document -> its source; the README is the hosts', not the repository's.
DOCUMENTS = {"README.md": "packaging/README.md", "LICENSE": "LICENSE", "CHANGELOG.md": "CHANGELOG.md",
             **{f"docs/{name}": f"docs/{name}" for name in
                ("usage.md", "cpureport.md", "api.md", "names.md", "features.md", "linux.md")}}


def test_archive_holds_exactly_the_documented_layout(unpacked, release):
    files = {str(p.relative_to(unpacked)) for p in unpacked.rglob("*") if p.is_file()}
    examples = {str(p.relative_to(release["source"])): str(p.relative_to(release["source"]))
                for folder in ("examples", "bindings/csharp")
                for p in (release["source"] / folder).rglob("*") if p.is_file()}
    documents = DOCUMENTS | examples  # every example and the C# wrapper, as they are in the sources
    expected = ({f"{folder}/{name}" for folder in MACHINES for name in FOLDER_FILES} | set(documents)
                | {"cpuprobeConfig.cmake", "cpuprobeConfigVersion.cmake"})
    assert files == expected
    for shipped, source in documents.items():
        assert (unpacked / shipped).read_bytes() == (release["source"] / source).read_bytes(), shipped
    for folder in MACHINES:
        header = unpacked / folder / "include/cpuprobe.h"
        assert header.read_bytes() == (release["source"] / "Dlls/cpuprobe.h").read_bytes()
        for header in DECODE_HEADERS:
            assert (unpacked / folder / header).read_bytes() == (release["source"] / "api" / header).read_bytes()


def _short_imports(path):
    """(machine, imported name, DLL) of each short import object of an
    import library: 00 00 FF FF, version, machine, time stamp, size of the
    data, ordinal or hint, type; then the symbol's name and the DLL's."""
    data = path.read_bytes()
    found, at = [], data.find(b"\0\0\xff\xff")
    while at != -1:
        size = int.from_bytes(data[at + 12:at + 16], "little")
        symbol, dll = data[at + 20:at + 20 + size].split(b"\0")[:2]
        # Name types 2 and 3 import the symbol without its prefix (x86's cdecl underscore).
        name_type = (int.from_bytes(data[at + 18:at + 20], "little") >> 2) & 7
        name = symbol.decode().lstrip("?@_") if name_type in (2, 3) else symbol.decode()
        found.append((int.from_bytes(data[at + 6:at + 8], "little"), name, dll.decode()))
        at = data.find(b"\0\0\xff\xff", at + 20 + size)
    return found


def _import_library_machines(path):
    return {machine for machine, _, _ in _short_imports(path)}


@pytest.mark.parametrize("folder", MACHINES)
def test_each_folder_holds_its_architectures_programs_as_built(unpacked, release, folder):
    built = release["trees"] / PRESETS[folder] / "bin"
    for program in ("cpuprobe.dll", "cpuprobe_decode.dll", "cpureport.exe"):
        shipped = unpacked / folder / "bin" / program
        header = pefile.PE(str(shipped)).FILE_HEADER
        assert header.Machine == MACHINES[folder], program
        assert header.TimeDateStamp == 0, f"{program}: a rebuild would differ by its time stamp"
        # Installed and zipped, not stripped again: strip would stamp the time in.
        assert shipped.read_bytes() == (built / program).read_bytes(), program
        assert debug_sections(shipped) == [], program
    for library in ("cpuprobe.lib", "cpuprobe_decode.lib"):
        assert _import_library_machines(unpacked / folder / "lib" / library) == {MACHINES[folder]}, library


@pytest.mark.parametrize("folder", MACHINES)
def test_each_dll_exports_its_interface_alone_and_its_msvc_import_library_imports_it(unpacked, release, folder):
    bin_dir, lib_dir = unpacked / folder / "bin", unpacked / folder / "lib"
    decode = header_functions(release["source"] / "api/include/cpuprobe_decode.h")
    for dll, library, functions in (("cpuprobe.dll", "cpuprobe.lib", EXPORTS),
                                    ("cpuprobe_decode.dll", "cpuprobe_decode.lib", decode)):
        assert pe_exports(bin_dir / dll) == functions, dll
        imported = _short_imports(lib_dir / library)
        assert {name for _, name, _ in imported} == functions and {d for _, _, d in imported} == {dll}, library


@pytest.mark.parametrize("folder", MACHINES)
def test_cpureport_carries_the_project_version(unpacked, release, folder):
    pe = pefile.PE(str(unpacked / folder / "bin/cpureport.exe"))
    major, minor, patch, tweak = (int(n) for n in release["version"].split("."))
    fixed = pe.VS_FIXEDFILEINFO[0]
    # Two numbers to a 32-bit word, the first in the high half.
    words = ((major << 16) | minor, (patch << 16) | tweak)
    assert (fixed.FileVersionMS, fixed.FileVersionLS) == words
    assert (fixed.ProductVersionMS, fixed.ProductVersionLS) == words
    assert fixed.FileType == 1  # VFT_APP
    strings = {key: value for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
               for table in info.StringTable for key, value in table.entries.items()}
    text = f"{major}, {minor}, {patch}, {tweak}".encode()  # the resource compiler's own form
    assert strings[b"FileVersion"] == strings[b"ProductVersion"] == text
    assert strings[b"OriginalFilename"] == b"cpureport.exe"
    assert strings[b"ProductName"] == b"cpuprobe"


# A path in code type: `docs/usage.md`, `x64/lib/pkgconfig`; not options,
# absolute paths or placeholders.
NAMED_PATH = re.compile(r"`([\w.-]+(?:/[\w.-]+)*/?)`")


# The documents of the decoder's naming and flags and of its Linux checks, shipped because the
# others link to them, name the sources they describe, which no package holds.
ABOUT_THE_SOURCES = {"names.md", "features.md", "linux.md"}


def test_every_path_the_documents_name_is_shipped(unpacked, nuget_installed):
    pages = [unpacked / "README.md", *sorted((unpacked / "docs").glob("*.md"))]
    for page in [p for p in pages if p.name not in ABOUT_THE_SOURCES]:
        for path in {p for p in NAMED_PATH.findall(page.read_text()) if "/" in p or p.endswith(".md")}:
            # A folder's own path (`bin/cpuprobe.dll`) is in both x86/ and x64/.
            in_archive = (unpacked / path).exists() or all((unpacked / f / path).exists() for f in MACHINES)
            in_nuget = (nuget_installed / path).exists()
            # The Linux install's own files (`lib/libcpuprobe_decode.so.1`), which tests/install checks.
            in_linux = linux_install.holds(path)
            assert in_archive or in_nuget or in_linux, f"{page.name} names {path}, which no package holds"
            if path.startswith(("docs/", "examples/")) or path.endswith(".md"):
                assert in_archive and in_nuget, f"{page.name} names {path}, which both packages must hold"


def test_every_link_in_the_documents_resolves_inside_each_package(unpacked, nuget_installed):
    assert dead_links(unpacked) == []
    assert dead_links(nuget_installed) == []


# Where find_package is pointed (the top or one folder), whether the host is
# Windows, its pointer size ("" before C or C++ is enabled), the version
# asked for; then the folder whose DLL it gets, or a text from the refusal.
RULES = [
    ("", True, 4, "3", "x86"),
    ("", True, 8, "3.0", "x64"),
    ("", True, 8, "4", "requested version \"4\""),
    ("", True, 8, "2", "requested version \"2\""),
    ("", True, "", "3", "enable C or C++ before find_package"),
    ("", False, 8, "3", "this cpuprobe package holds Windows DLLs"),
    ("x86", True, 4, "3", "x86"),  # one folder alone is a package too,
    ("x64", True, 4, "3", "(64bit)"),  # for its own bitness only
]


@pytest.mark.parametrize("where,windows,pointer_size,asked,outcome", RULES,
                         ids=[f"{r[0] or 'top'}-{'win' if r[1] else 'linux'}-{r[2] or 'unknown'}-v{r[3]}"
                              for r in RULES])
def test_find_package_takes_the_consumers_folder_or_says_why_not(unpacked, tmp_path, where, windows, pointer_size,
                                                                  asked, outcome):
    (tmp_path / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(probe NONE)\n"
        f"set(WIN32 {1 if windows else 0})\nset(CMAKE_SIZEOF_VOID_P \"{pointer_size}\")\n"
        f"find_package(cpuprobe {asked} CONFIG PATHS \"{unpacked / where}\" NO_DEFAULT_PATH)\n"
        "if(cpuprobe_FOUND)\n"
        "  foreach(target cpuprobe decode)\n"
        "    get_target_property(dll cpuprobe::${target} IMPORTED_LOCATION_RELEASE)\n"
        "    message(STATUS \"${target}: ${dll}\")\n"
        "  endforeach()\n"
        "  if(TARGET cpuprobe::decode_static)\n"
        "    message(STATUS \"a static decode library\")\n"
        "  endif()\n"
        "endif()\n")
    done = run("cmake", "-S", tmp_path, "-B", tmp_path / "build")
    output = done.stdout + done.stderr
    if outcome in MACHINES:
        assert f"cpuprobe: {unpacked}/{outcome}/bin/cpuprobe.dll" in output
        assert f"decode: {unpacked}/{outcome}/bin/cpuprobe_decode.dll" in output
        assert "a static decode library" not in output, "MSVC cannot link MinGW's C++ archive"
    else:
        assert "cpuprobe:" not in output
        assert outcome in output


# A MinGW tool chain file that hides the build machine's packages from a
# cross build, as many do; then the ways packaging/README.md gives to find
# the archive anyway: its folder named, or added to the roots.
HIDDEN = [
    ("prefix-path", "-DCMAKE_PREFIX_PATH={top}", False),
    ("cpuprobe_DIR", "-Dcpuprobe_DIR={top}", True),
    ("find-root-path", "-DEXTRA_ROOT={top}", True),
]


@pytest.mark.parametrize("how,option,found", HIDDEN, ids=[h[0] for h in HIDDEN])
def test_cross_build_that_hides_host_packages_finds_the_archive_as_the_readme_says(unpacked, release, tmp_path, how,
                                                                                   option, found):
    toolchain = tmp_path / "toolchain.cmake"
    toolchain.write_text(f"include({(release['source'] / 'cmake/toolchain-mingw-x86_64.cmake').resolve()})\n"
                         "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n"
                         "if(EXTRA_ROOT)\n  list(APPEND CMAKE_FIND_ROOT_PATH ${EXTRA_ROOT})\nendif()\n")
    (tmp_path / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.21)\nproject(probe C)\n"
        "find_package(cpuprobe 3 CONFIG)\n"
        "if(cpuprobe_FOUND)\n"
        "  get_target_property(dll cpuprobe::decode IMPORTED_LOCATION_RELEASE)\n"
        "  message(STATUS \"decode: ${dll}\")\n"
        "endif()\n")
    done = run("cmake", "-S", tmp_path, "-B", tmp_path / "build", f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
               option.format(top=unpacked))
    located = re.search(r"^-- decode: (.*)$", done.stdout, re.M)
    if found:
        assert located and located.group(1) == f"{unpacked}/x64/bin/cpuprobe_decode.dll"
    else:
        assert not located, "the tool chain file should have hidden the archive"
