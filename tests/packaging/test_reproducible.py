"""The release made again from a copy of the sources in another folder, with
builds in other folders (remake_release.cmake), is the same to the byte:
the archive, the NuGet package and so every program in them, cpureport.exe
included. Anyone can rebuild a release and check it."""

import zipfile


def test_release_made_again_elsewhere_is_byte_identical(release):
    made = sorted(p for p in release["dir"].iterdir() if p.suffix in (".zip", ".nupkg"))
    assert len(made) == 2, made
    for first in made:
        second = release["remade"] / first.name
        if first.read_bytes() != second.read_bytes():
            with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
                differing = [n for n in a.namelist() if n not in b.namelist() or a.read(n) != b.read(n)]
            assert differing == [], f"{first.name}: these entries differ"
            assert False, f"{first.name}: the same entries, but the archives differ (order, dates or modes)"
