"""The DLL's image, as the Windows loader and a host's linker read it."""

import pefile
import pytest

DLL_CHARACTERISTICS = pefile.DLL_CHARACTERISTICS
SECTION = pefile.SECTION_CHARACTERISTICS


def test_machine_and_dll_flag_match_the_build(pe, is64, platform):
    machine = pe.FILE_HEADER.Machine
    expected = {"win32": "IMAGE_FILE_MACHINE_I386", "win64": "IMAGE_FILE_MACHINE_AMD64"}[platform]
    assert machine == pefile.MACHINE_TYPE[expected]
    assert pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"]
    assert pe.OPTIONAL_HEADER.Magic == (0x20B if is64 else 0x10B)


def test_exports_are_exactly_the_three_functions_with_fixed_ordinals(pe):
    exports = pe.DIRECTORY_ENTRY_EXPORT
    table = [(s.ordinal, s.name.decode() if s.name else None) for s in exports.symbols]
    assert sorted(table) == [(1, "ProcSpeedCalc"), (2, "cpuid"), (3, "rdtsc")]
    assert exports.struct.Base == 1
    assert exports.struct.NumberOfFunctions == 3
    assert pe.get_string_at_rva(exports.struct.Name) == b"cpuprobe.dll"

    text = next(s for s in pe.sections if s.Characteristics & SECTION["IMAGE_SCN_MEM_EXECUTE"])
    for symbol in exports.symbols:
        assert symbol.forwarder is None, symbol.name
        # Every export is code: inside the executable section, not data.
        assert text.contains_rva(symbol.address), symbol.name


def test_imports_are_only_the_two_performance_counter_functions(pe):
    imports = {(d.dll.decode().lower(), i.name.decode()) for d in pe.DIRECTORY_ENTRY_IMPORT for i in d.imports}
    assert imports == {("kernel32.dll", "QueryPerformanceFrequency"),
                       ("kernel32.dll", "QueryPerformanceCounter")}
    assert not hasattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT")


def test_no_tls_no_runtime_start_up(pe):
    tls = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_TLS"]]
    assert (tls.VirtualAddress, tls.Size) == (0, 0)
    assert not any(s.Name.rstrip(b"\0") in (b".tls", b".CRT", b".bss") for s in pe.sections)


# -- version resource -----------------------------------------------------

def _string_tables(pe):
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            return info.StringTable
    return []


def test_version_resource_fixed_part(pe, project_version):
    major, minor, patch, tweak = project_version
    fixed = pe.VS_FIXEDFILEINFO[0]
    assert fixed.Signature == 0xFEEF04BD
    # Two numbers to a 32-bit word, the first in the high half.
    words = ((major << 16) | minor, (patch << 16) | tweak)
    assert (fixed.FileVersionMS, fixed.FileVersionLS) == words
    assert (fixed.ProductVersionMS, fixed.ProductVersionLS) == words
    assert fixed.FileFlagsMask == 0x17
    assert fixed.FileFlags == 0
    assert fixed.FileOS == 4
    assert fixed.FileType == 2
    assert fixed.FileSubtype == 0
    assert (fixed.FileDateMS, fixed.FileDateLS) == (0, 0)


def test_version_resource_strings_and_translation(pe, project_version):
    tables = _string_tables(pe)
    assert [t.LangID for t in tables] == [b"040904b0"]
    entries = tables[0].entries
    assert list(entries) == [b"CompanyName", b"FileDescription", b"FileVersion", b"InternalName",
                             b"LegalCopyright", b"OriginalFilename", b"ProductName", b"ProductVersion"]
    # The resource compiler's own form, "3, 0, 5001, 0", as Explorer shows it.
    text = ", ".join(str(n) for n in project_version).encode()
    assert entries[b"FileVersion"] == text
    assert entries[b"ProductVersion"] == text
    assert entries[b"OriginalFilename"] == b"cpuprobe.dll"
    assert all(entries[k] for k in entries), "every string has a value"

    var_info = [i for i in pe.FileInfo[0] if i.Key == b"VarFileInfo"]
    assert len(var_info) == 1
    translations = [entry for var in var_info[0].Var for entry in var.entry.values()]
    assert translations == ["0x0409 0x04b0"]


# -- hardening --------------------------------------------------------------

def test_address_space_randomisation_is_possible(pe, is64):
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    assert flags & DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE"]
    assert not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]
    relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    if is64:
        # x64 code addresses its data RIP-relative; the image needs no fixups.
        assert flags & DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA"]
    else:
        # 32-bit code holds absolute addresses (the import table's), so the
        # relocation table must be there for the loader to move the image.
        assert relocations.Size > 0
        assert len(pe.DIRECTORY_ENTRY_BASERELOC) > 0


def test_data_is_not_executable_and_code_not_writable(pe):
    assert pe.OPTIONAL_HEADER.DllCharacteristics & DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NX_COMPAT"]
    for section in pe.sections:
        writable = section.Characteristics & SECTION["IMAGE_SCN_MEM_WRITE"]
        assert not (writable and section.Characteristics & SECTION["IMAGE_SCN_MEM_EXECUTE"]), section.Name
        assert not (writable and section.Characteristics & SECTION["IMAGE_SCN_MEM_SHARED"]), section.Name


def test_32_bit_image_declares_it_registers_no_exception_handlers(pe, is64):
    if is64:
        pytest.skip("SafeSEH and NO_SEH apply to 32-bit images only")
    assert pe.OPTIONAL_HEADER.DllCharacteristics & DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NO_SEH"]


def test_no_time_stamps_so_builds_are_reproducible(pe):
    assert pe.FILE_HEADER.TimeDateStamp == 0
    assert pe.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp == 0
    assert pe.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp == 0
    debug = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"]]
    assert debug.Size == 0, "debug directory carries a time stamp and a build path"
