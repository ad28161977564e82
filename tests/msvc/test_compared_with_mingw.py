"""The MSVC-style DLL against the MinGW one of the same target: what a host
or the loader can observe must match; layout, size and section names may
differ (different compilers and linkers)."""

import pefile
import pytest

CHARACTERISTICS = pefile.IMAGE_CHARACTERISTICS


@pytest.fixture(scope="module")
def builds(request):
    get = request.config.getoption
    return {kind: pefile.PE(get(f"--{kind}-dll")) for kind in ("msvc", "mingw")}


def _exports(pe):
    return sorted((s.ordinal, s.name.decode()) for s in pe.DIRECTORY_ENTRY_EXPORT.symbols)


def _imports(pe):
    # The DLL name's case is the import library's choice; the loader ignores it.
    return sorted((d.dll.decode().lower(), i.name.decode()) for d in pe.DIRECTORY_ENTRY_IMPORT for i in d.imports)


def _version_strings(pe):
    return {k: v for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
            for table in info.StringTable for k, v in table.entries.items()}


OBSERVABLE = [
    ("machine", lambda pe: pe.FILE_HEADER.Machine),
    ("optional header magic", lambda pe: pe.OPTIONAL_HEADER.Magic),
    ("is a DLL", lambda pe: bool(pe.FILE_HEADER.Characteristics & CHARACTERISTICS["IMAGE_FILE_DLL"])),
    ("DLL characteristics", lambda pe: pe.OPTIONAL_HEADER.DllCharacteristics),
    ("exports and ordinals", _exports),
    ("export ordinal base", lambda pe: pe.DIRECTORY_ENTRY_EXPORT.struct.Base),
    ("exported DLL name", lambda pe: pe.get_string_at_rva(pe.DIRECTORY_ENTRY_EXPORT.struct.Name)),
    ("imports", _imports),
    ("fixed version", lambda pe: (pe.VS_FIXEDFILEINFO[0].FileVersionMS, pe.VS_FIXEDFILEINFO[0].FileVersionLS,
                                  pe.VS_FIXEDFILEINFO[0].FileType)),
    ("version strings", _version_strings),
    ("time stamp", lambda pe: pe.FILE_HEADER.TimeDateStamp),
]


@pytest.mark.parametrize("what,read", OBSERVABLE, ids=[o[0] for o in OBSERVABLE])
def test_what_hosts_observe_is_the_same(builds, what, read):
    assert read(builds["msvc"]) == read(builds["mingw"]), what

