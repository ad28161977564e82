"""The release archive unpacked: its layout, the programs as they were built,
cpureport's version resource, the paths its documents name, and the rules
by which find_package takes it."""

import re

import pefile
import pytest
from conftest import MACHINES, PRESETS, run
from pe_sections import debug_sections

FOLDER_FILES = ["bin/cpuprobe.dll", "bin/cpureport.exe", "include/cpuprobe.h", "lib/cpuprobe.lib",
                "lib/libcpuprobe.dll.a", "lib/cpuprobe.def", "lib/cmake/cpuprobe/cpuprobeConfig.cmake",
                "lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake", "lib/cmake/cpuprobe/cpuprobeTargets.cmake",
                "lib/cmake/cpuprobe/cpuprobeTargets-release.cmake", "lib/pkgconfig/cpuprobe.pc"]
# Shipped document -> its source; the README is the hosts', not the repository's.
DOCUMENTS = {"README.md": "packaging/README.md", "LICENSE": "LICENSE", "CHANGELOG.md": "CHANGELOG.md",
             "docs/usage.md": "docs/usage.md", "docs/cpureport.md": "docs/cpureport.md"}


def test_archive_holds_exactly_the_documented_layout(unpacked, release):
    files = {str(p.relative_to(unpacked)) for p in unpacked.rglob("*") if p.is_file()}
    examples = {str(p.relative_to(release["source"])): str(p.relative_to(release["source"]))
                for p in (release["source"] / "examples").rglob("*") if p.is_file()}
    documents = DOCUMENTS | examples  # every example, as it is in the sources
    expected = ({f"{folder}/{name}" for folder in MACHINES for name in FOLDER_FILES} | set(documents)
                | {"cpuprobeConfig.cmake", "cpuprobeConfigVersion.cmake"})
    assert files == expected
    for shipped, source in documents.items():
        assert (unpacked / shipped).read_bytes() == (release["source"] / source).read_bytes(), shipped
    for folder in MACHINES:
        header = unpacked / folder / "include/cpuprobe.h"
        assert header.read_bytes() == (release["source"] / "Dlls/cpuprobe.h").read_bytes()


def _import_library_machines(path):
    # Each short import object starts 00 00 FF FF, version, then the machine.
    data = path.read_bytes()
    machines, at = set(), data.find(b"\0\0\xff\xff")
    while at != -1:
        machines.add(int.from_bytes(data[at + 6:at + 8], "little"))
        at = data.find(b"\0\0\xff\xff", at + 1)
    return machines


@pytest.mark.parametrize("folder", MACHINES)
def test_each_folder_holds_its_architectures_programs_as_built(unpacked, release, folder):
    built = release["trees"] / PRESETS[folder] / "bin"
    for program in ("cpuprobe.dll", "cpureport.exe"):
        shipped = unpacked / folder / "bin" / program
        header = pefile.PE(str(shipped)).FILE_HEADER
        assert header.Machine == MACHINES[folder], program
        assert header.TimeDateStamp == 0, f"{program}: a rebuild would differ by its time stamp"
        # Installed and zipped, not stripped again: strip would stamp the time in.
        assert shipped.read_bytes() == (built / program).read_bytes(), program
        assert debug_sections(shipped) == [], program
    assert _import_library_machines(unpacked / folder / "lib/cpuprobe.lib") == {MACHINES[folder]}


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


def test_every_path_the_documents_name_is_shipped(unpacked, nuget_installed):
    for page in [unpacked / "README.md", *sorted((unpacked / "docs").glob("*.md"))]:
        for path in {p for p in NAMED_PATH.findall(page.read_text()) if "/" in p or p.endswith(".md")}:
            # A folder's own path (`bin/cpuprobe.dll`) is in both x86/ and x64/.
            in_archive = (unpacked / path).exists() or all((unpacked / f / path).exists() for f in MACHINES)
            in_nuget = (nuget_installed / path).exists()
            assert in_archive or in_nuget, f"{page.name} names {path}, which neither package holds"
            if path.startswith(("docs/", "examples/")) or path.endswith(".md"):
                assert in_archive and in_nuget, f"{page.name} names {path}, which both packages must hold"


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
        "  get_target_property(dll cpuprobe::cpuprobe IMPORTED_LOCATION_RELEASE)\n"
        "  message(STATUS \"cpuprobe.dll: ${dll}\")\n"
        "endif()\n")
    done = run("cmake", "-S", tmp_path, "-B", tmp_path / "build")
    output = done.stdout + done.stderr
    if outcome in MACHINES:
        assert f"cpuprobe.dll: {unpacked}/{outcome}/bin/cpuprobe.dll" in output
    else:
        assert "cpuprobe.dll:" not in output
        assert outcome in output
