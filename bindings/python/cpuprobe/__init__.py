"""cpuprobe: which x86 processor a machine has, from its CPUID answers,
through the cpuprobe_decode library this package carries.

    import cpuprobe
    machine = cpuprobe.live()                        # this machine
    machine = cpuprobe.decode_dump("dump.txt")       # a dump of one machine: path or text
    machines = cpuprobe.decode_machines("fleet.txt") # any dump, however many machines it holds
    machine = cpuprobe.from_registers([{(0, 0): (0xd, 0x68747541, 0x444d4163, 0x69746e65), ...}])
    machine.uarch, machine.caches[0].size_kb, machine.has("avx2")

Every Machine has the fields of one line of `cpureport --json`, by the
same names; failures raise cpuprobe.Error with the library's message."""

from .errors import Error
from .native import lib as _lib
from .reading import decode_dump, decode_machines, error_record, from_registers, live
from .records import (Amx, AmxPalette, AddressSizes, Avx10, Avx512, Cache, CacheCopy, CoreType, EpcSection, KeyLocker,
                      Machine, Monitor, Pmu, Power, Processor, ProcessorTrace, Rdt, RdtBandwidthAllocation,
                      RdtCacheAllocation, RdtL3Monitoring, Sev, Sgx, Svm, Tlb, Tme, Warning, Xsave, XsaveComponent)

# The version of the decode library this package carries ("1.0.0").
library_version = _lib.cpuprobe_version_text().decode()

# Warning is left out: `from cpuprobe import *` must not hide the builtin Warning.
__all__ = ["Error", "live", "decode_dump", "decode_machines", "error_record", "from_registers", "library_version", "Machine", "Cache",
           "CoreType", "Processor", "CacheCopy", "AddressSizes", "Tlb", "Xsave", "XsaveComponent", "Avx512", "Avx10",
           "Amx", "AmxPalette", "Pmu", "Svm", "Sev", "Sgx", "EpcSection", "Tme", "KeyLocker", "Rdt", "RdtL3Monitoring",
           "RdtCacheAllocation", "RdtBandwidthAllocation", "ProcessorTrace", "Monitor", "Power"]
