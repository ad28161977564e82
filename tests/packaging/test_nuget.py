"""The NuGet package installed by nuget (Debian's, on Mono) from a local
folder feed: its native assets, the manifest fields a public feed asks
for, and the C# example compiled against the installed package."""

import re
import shutil
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import pefile
import pytest
from conftest import MACHINES, run

HERE = Path(__file__).parent


@pytest.mark.parametrize("folder", MACHINES)
def test_nuget_lays_the_dlls_out_as_native_assets(nuget_installed, unpacked, folder):
    # Both DLLs, together: cpuprobe_decode.dll reads this machine through the cpuprobe.dll beside it.
    native = nuget_installed / f"runtimes/win-{folder}/native"
    assert sorted(p.name for p in native.iterdir()) == ["cpuprobe.dll", "cpuprobe_decode.dll"]
    for dll in native.iterdir():
        assert pefile.PE(str(dll)).FILE_HEADER.Machine == MACHINES[folder]
        assert dll.read_bytes() == (unpacked / folder / "bin" / dll.name).read_bytes()


@pytest.fixture(scope="module")
def metadata(nuget_installed):
    package = next(nuget_installed.glob("*.nupkg"))
    with zipfile.ZipFile(package) as opened:
        manifest = ET.fromstring(opened.read("cpuprobe.nuspec"))
    namespace = {"n": manifest.tag.split("}")[0].strip("{")}
    fields = manifest.find("n:metadata", namespace)
    return lambda name: fields.find(f"n:{name}", namespace)


def test_manifest_fills_what_a_public_feed_asks_for(metadata, nuget_installed, unpacked, release):
    assert metadata("id").text == "cpuprobe"
    assert metadata("version").text == release["version"]
    assert metadata("authors").text and metadata("description").text and metadata("copyright").text
    assert metadata("tags").text.split()
    licence = metadata("license")
    assert (licence.get("type"), licence.text) == ("expression", "MIT")
    # nuget.org accepts a licence URL beside an expression only if it is NuGet's own for it.
    assert metadata("licenseUrl").text == "https://licenses.nuget.org/MIT"
    # The readme is the hosts' README the archive carries, in Markdown, under nuget.org's 1 MB.
    readme = nuget_installed / metadata("readme").text
    assert readme.suffix == ".md" and readme.stat().st_size < 1 << 20
    assert readme.read_bytes() == (unpacked / "README.md").read_bytes()
    assert (nuget_installed / "LICENSE.txt").read_bytes() == (release["source"] / "LICENSE").read_bytes()


def test_release_notes_are_the_versions_changelog_section(metadata, release):
    notes = metadata("releaseNotes").text
    changelog = (release["source"] / "CHANGELOG.md").read_text()
    heading = re.search(rf"^## \[{re.escape(release['version'])}\] - \d{{4}}-\d{{2}}-\d{{2}}\n\n", changelog, re.M)
    assert heading, "CHANGELOG.md has no section for this version"
    section = changelog[heading.end():].split("\n## ", 1)[0].strip()
    assert notes == section


def test_every_part_has_a_content_type_and_appears_once(nupkg):
    with zipfile.ZipFile(nupkg) as opened:
        names = opened.namelist()
        types = ET.fromstring(opened.read("[Content_Types].xml"))
    assert len(names) == len(set(names)) and not [n for n in names if n.endswith("/")]
    typed = {t.get("Extension").lower(): t.get("ContentType") for t in types}
    parts = [n for n in names if n != "[Content_Types].xml"]
    assert [n for n in parts if n.rsplit(".", 1)[-1].lower() not in typed] == []
    assert typed["rels"] == "application/vnd.openxmlformats-package.relationships+xml"


def test_csharp_example_compiles_and_calls_the_packaged_dll(nuget_installed, release, tmp_path):
    """The example the package carries, compiled with mcs for each
    architecture with the native asset beside it, as a .NET Framework user
    copies it; then its P/Invoke declarations, read back from the compiled
    program, against the DLL's exports and the C header."""
    checker = tmp_path / "dll_imports.exe"
    run("mcs", "-warnaserror", f"-out:{checker}", HERE / "dll_imports.cs")
    header = (release["source"] / "Dlls/cpuprobe.h").read_text()
    c_results = dict((name, kind) for kind, name in re.findall(r"CPUPROBE_API (\w+) CPUPROBE_CALL (\w+)\(", header))
    clr_of = {"void": "System.Void", "uint64_t": "System.UInt64", "float": "System.Single"}
    for folder in MACHINES:
        out = tmp_path / folder
        out.mkdir()
        dll = shutil.copy(nuget_installed / f"runtimes/win-{folder}/native/cpuprobe.dll", out)
        program = out / "CpuProbeExample.exe"
        run("mcs", "-warnaserror", f"-platform:{folder}", f"-out:{program}",
            nuget_installed / "examples/csharp/CpuProbeExample.cs")
        lines = [line.split() for line in run("mono", checker, program).stdout.splitlines()]
        imports = {line[1]: line[2:] for line in lines if line[0] == "import"}  # entry -> the rest
        exports = {e.name.decode() for e in pefile.PE(dll).DIRECTORY_ENTRY_EXPORT.symbols}
        assert set(imports) == exports == set(c_results)
        for entry, (library, convention, result, *parameters) in imports.items():
            assert (library, convention, result) == ("cpuprobe.dll", "Cdecl", clr_of[c_results[entry]]), entry
        assert imports["cpuid"][3:] == ["CpuidRegisters&"]
        assert ["struct", "CpuidRegisters", "16"] in lines  # four 32-bit words, as the header's
