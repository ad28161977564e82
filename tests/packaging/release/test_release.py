"""What scripts/release.sh makes, taken as a user takes it: the zip
unpacked, the .nupkg installed by nuget from a local folder feed."""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import pefile
import pytest
from pe_sections import debug_sections

I386 = pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]
AMD64 = pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]
TARGETS = [("x86", "win32", I386), ("x64", "win64", AMD64)]  # archive folder, preset, machine
BINARIES = ["cpuprobe.dll", "cpuprobe.lib", "libcpuprobe.dll.a", "cpureport.exe"]


@pytest.fixture(scope="module")
def unpacked(release, tmp_path_factory):
    archive = release["dir"] / f"cpuprobe-{release['version']}.zip"
    destination = tmp_path_factory.mktemp("unpacked")
    with zipfile.ZipFile(archive) as opened:
        opened.extractall(destination)
    return destination / f"cpuprobe-{release['version']}"


def test_archive_holds_exactly_the_documented_layout(unpacked, release):
    files = {str(p.relative_to(unpacked)) for p in unpacked.rglob("*") if p.is_file()}
    docs = {f"docs/{p.name}" for p in (release["source"] / "docs").glob("*.md")}
    expected = ({f"{folder}/{name}" for folder, _, _ in TARGETS for name in BINARIES}
                | {"include/cpuprobe.h", "README.md", "LICENSE", "cpuprobe.def"} | docs)
    assert files == expected
    assert (unpacked / "LICENSE").read_bytes() == (release["source"] / "LICENSE").read_bytes()


def _import_library_machines(path):
    # Each short import object starts 00 00 FF FF, version, then the machine.
    data = path.read_bytes()
    machines, at = set(), data.find(b"\0\0\xff\xff")
    while at != -1:
        machines.add(int.from_bytes(data[at + 6:at + 8], "little"))
        at = data.find(b"\0\0\xff\xff", at + 1)
    return machines


@pytest.mark.parametrize("folder,preset,machine", TARGETS, ids=[t[0] for t in TARGETS])
def test_each_folder_is_its_own_architecture(unpacked, folder, preset, machine):
    for program in ("cpuprobe.dll", "cpureport.exe"):
        assert pefile.PE(str(unpacked / folder / program)).FILE_HEADER.Machine == machine, program
    assert _import_library_machines(unpacked / folder / "cpuprobe.lib") == {machine}


@pytest.mark.parametrize("folder,preset,machine", TARGETS, ids=[t[0] for t in TARGETS])
def test_dll_is_the_built_one_and_cpureport_is_stripped(unpacked, release, folder, preset, machine):
    built = release["trees"] / preset / "bin"
    assert (unpacked / folder / "cpuprobe.dll").read_bytes() == (built / "cpuprobe.dll").read_bytes()
    assert debug_sections(built / "cpureport.exe"), "the fixture: a build with debug data"
    assert debug_sections(unpacked / folder / "cpureport.exe") == []
    assert os.path.getsize(unpacked / folder / "cpureport.exe") < os.path.getsize(built / "cpureport.exe")


# -- NuGet ------------------------------------------------------------------

@pytest.fixture(scope="module")
def nuget_installed(release, tmp_path_factory):
    feed = tmp_path_factory.mktemp("feed")
    packages = list(release["dir"].glob("cpuprobe.*.nupkg"))
    assert len(packages) == 1, packages
    shutil.copy(packages[0], feed)
    out = tmp_path_factory.mktemp("packages")
    home = tmp_path_factory.mktemp("home")  # nuget writes its settings under HOME
    done = subprocess.run(["nuget", "install", "cpuprobe", "-Version", release["version"], "-Source", str(feed),
                           "-OutputDirectory", str(out), "-NonInteractive"],
                          capture_output=True, text=True, timeout=300, env=dict(os.environ, HOME=str(home)))
    assert done.returncode == 0, done.stdout + done.stderr
    folders = list(out.glob("cpuprobe.*"))
    assert len(folders) == 1, folders
    return folders[0]


@pytest.mark.parametrize("folder,preset,machine", TARGETS, ids=[t[0] for t in TARGETS])
def test_nuget_lays_the_dlls_out_as_native_assets(nuget_installed, unpacked, folder, preset, machine):
    dll = nuget_installed / f"runtimes/win-{folder}/native/cpuprobe.dll"
    assert pefile.PE(str(dll)).FILE_HEADER.Machine == machine
    assert dll.read_bytes() == (unpacked / folder / "cpuprobe.dll").read_bytes()


def test_nuget_package_states_its_licence_and_readme(nuget_installed, release):
    package = next(nuget_installed.glob("*.nupkg"))
    with zipfile.ZipFile(package) as opened:
        manifest = ET.fromstring(opened.read("cpuprobe.nuspec"))
    ns = {"n": manifest.tag.split("}")[0].strip("{")}
    metadata = manifest.find("n:metadata", ns)
    assert metadata.find("n:id", ns).text == "cpuprobe"
    assert metadata.find("n:version", ns).text == release["version"]
    licence = metadata.find("n:license", ns)
    assert (licence.get("type"), licence.text) == ("expression", "MIT")
    readme = metadata.find("n:readme", ns).text
    assert (nuget_installed / readme).read_bytes() == (release["source"] / "README.md").read_bytes()
    assert (nuget_installed / "LICENSE.txt").read_bytes() == (release["source"] / "LICENSE").read_bytes()
