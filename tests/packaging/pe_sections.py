"""Section names of a PE file as the linker wrote them."""

import pefile


def section_names(path):
    """Long names (.debug_info, .eh_frame) live in the COFF string table;
    the section header holds "/offset" into it."""
    pe = pefile.PE(str(path))
    strings = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/"):
            start = strings + int(name[1:])
            name = pe.__data__[start:pe.__data__.find(b"\0", start)]
        names.append(name.decode())
    return names


def debug_sections(path):
    return [name for name in section_names(path) if name.startswith(".debug")]
