"""The decode library's interface as its header declares it, and as its
binaries export it."""

import re
import subprocess
from pathlib import Path


def header_functions(header):
    """Every function cpuprobe_decode.h declares (marked CPUPROBE_DECODE_API)."""
    declared = re.findall(r"CPUPROBE_DECODE_API[^;(]*?\b(cpuprobe_\w+)\s*\(", Path(header).read_text(), re.S)
    assert len(declared) > 40, "the header's declarations were not found"
    return set(declared)


def elf_exports(library):
    """The functions and data an ELF shared library defines for others, without symbol versions."""
    lines = subprocess.run(["nm", "-D", "--defined-only", str(library)], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    return {line.split()[-1].split("@")[0] for line in lines if line.strip() and line.split()[1] in "TtDdBbRrWwVvi"}


def pe_exports(dll):
    """The names in a DLL's export table, as objdump -p lists it."""
    text = subprocess.run(["objdump", "-p", str(dll)], capture_output=True, text=True, check=True).stdout
    table = text.split("[Ordinal/Name Pointer] Table", 1)
    assert len(table) == 2, f"{dll} has no export table"
    return set(re.findall(r"^\s*\[\s*\d+\] (\S+)$", table[1].split("\n\n", 1)[0], re.M))
