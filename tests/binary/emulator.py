"""Runs cpuprobe.dll's exports instruction by instruction in Unicorn.

The image is mapped away from its preferred base and its base relocations
applied, as the Windows loader does when ASLR moves it; its KERNEL32 imports
point at stubs whose behaviour the test chooses, and CPUID and RDTSC are
answered by the test. Every call goes in as a host's would (cdecl on x86,
the Microsoft convention on x64) and returns through a stub that hands back
the result from where the convention puts it, so a wrong convention shows as
a wrong stack, a clobbered register or a lost result.
"""

import ctypes
import struct
from dataclasses import dataclass

import pefile
from unicorn import (UC_ARCH_X86, UC_HOOK_CODE, UC_HOOK_MEM_UNMAPPED, UC_HOOK_MEM_WRITE,
                     UC_MODE_32, UC_MODE_64, Uc)
from unicorn import unicorn as _uc_internals
from unicorn.x86_const import *  # noqa: F401,F403  (register ids)

RELOCATION = pefile.RELOCATION_TYPE
PAGE = 0x1000
STACK_BASE, STACK_SIZE = 0x00200000, 0x00100000
STUB_BASE = 0x00100000  # import stubs, then the return stub
DATA_BASE = 0x00180000  # caller-owned memory (the CpuidRegisters block)

# Where the image goes instead of its preferred base: a multiple of the 64 KiB
# allocation granularity, clear of the stack, stubs and data above, and (on
# x64) above 4 GiB like a high-entropy ASLR base.
MOVED_BASE_32 = 0x10000000
MOVED_BASE_64 = 0x7FF6_1234_0000
MOVE_AGAIN = 0x01000000  # should the preferred base be the one above

IMPORT_STUB_SPACING = 0x10
RETURN_STUB = STUB_BASE + 0x800
RESULT_SLOT = DATA_BASE + 0x800

# Register values no correct callee leaves behind by chance.
CALLEE_SAVED_32 = {UC_X86_REG_EBX: 0xB0B0B0B0, UC_X86_REG_ESI: 0x51515151,
                   UC_X86_REG_EDI: 0xD1D1D1D1, UC_X86_REG_EBP: 0xB9B9B9B9}
CALLEE_SAVED_64 = {UC_X86_REG_RBX: 0xB0B0B0B0B0B0B0B0, UC_X86_REG_RBP: 0xB9B9B9B9B9B9B9B9,
                   UC_X86_REG_RSI: 0x5151515151515151, UC_X86_REG_RDI: 0xD1D1D1D1D1D1D1D1,
                   UC_X86_REG_R12: 0x1212121212121212, UC_X86_REG_R13: 0x1313131313131313,
                   UC_X86_REG_R14: 0x1414141414141414, UC_X86_REG_R15: 0x1515151515151515}
CALLEE_SAVED_XMM_64 = {UC_X86_REG_XMM6 + i: (0x6A6A << (16 * (i % 7))) | (i + 6) for i in range(10)}
# What a real KERNEL32 call may leave in the volatile registers.
VOLATILE_32 = (UC_X86_REG_ECX, UC_X86_REG_EDX)
VOLATILE_64 = (UC_X86_REG_RCX, UC_X86_REG_RDX, UC_X86_REG_R8, UC_X86_REG_R9,
               UC_X86_REG_R10, UC_X86_REG_R11)
SCRAMBLE = 0xCCCCCCCCCCCCCCCC

# Opcodes the test watches for in the DLL's own code.
CPUID, RDTSC = b"\x0f\xa2", b"\x0f\x31"
FENCES = {b"\x0f\xae\xe8": "lfence", b"\x0f\xae\xf0": "mfence",
          b"\x0f\xae\xf8": "sfence", b"\x0f\x01\xf9": "rdtscp"}


def cpuid_answer(leaf, subleaf):
    """Four distinct words that depend on both inputs, so a swapped, stale or
    misplaced register cannot go unnoticed."""
    return tuple((leaf * 0x9E3779B1 + subleaf * 0x85EBCA77 + (k + 1) * 0xC2B2AE3D) & 0xFFFFFFFF
                 for k in range(4))


class ImageCannotMove(Exception):
    """The image says its relocations were stripped, so it runs only at its
    preferred base; the Windows loader refuses it anywhere else."""


@dataclass
class Event:
    kind: str       # QueryPerformanceFrequency, QueryPerformanceCounter, CPUID, RDTSC, or a fence
    value: object   # what the test answered
    instruction: int  # how many DLL instructions had run before it


@dataclass
class ClockModel:
    """A performance counter and a TSC that advance together.

    Each counter read returns the previous reading plus `step`; the TSC reads
    `tsc_start` plus `tsc_hz` counts per second of counter time elapsed since
    the first counter read (and `tsc_start` before it)."""

    frequency: int = 10_000_000
    frequency_ok: bool = True
    first_reading: int = 1_000_000
    step: int = 10_000
    tsc_hz: int = 2_600_000_000
    tsc_start: int = 1 << 40
    reads: int = 0

    def counter(self):
        value = (self.first_reading + self.reads * self.step) & 0xFFFFFFFFFFFFFFFF
        self.reads += 1
        return value

    def tsc(self):
        if self.reads == 0:
            return self.tsc_start
        elapsed = (self.reads - 1) * self.step
        return (self.tsc_start + elapsed * self.tsc_hz // self.frequency) & 0xFFFFFFFFFFFFFFFF


@dataclass
class CallResult:
    value: object
    events: list
    writes: list            # (address, size) of every store the DLL made
    entry_sp: int
    sp_after: int
    saved_ok: dict          # register id -> preserved?
    fpu_balanced: bool
    instructions: int = 0


class DllEmulator:
    def __init__(self, path):
        self.pe = pefile.PE(path)
        self.is64 = self.pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]
        self.preferred_base = self.pe.OPTIONAL_HEADER.ImageBase
        self.base = MOVED_BASE_64 if self.is64 else MOVED_BASE_32
        if self.base == self.preferred_base:
            self.base += MOVE_AGAIN
        if self.pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]:
            raise ImageCannotMove(f"{path}: relocations stripped, cannot leave {self.preferred_base:#x}")
        self.unmapped_access = None
        self.exports = {}
        self.ordinals = {}
        for symbol in self.pe.DIRECTORY_ENTRY_EXPORT.symbols:
            address = self.base + symbol.address
            self.ordinals[symbol.ordinal] = address
            if symbol.name:
                self.exports[symbol.name.decode()] = address
        self.entry = self.base + self.pe.OPTIONAL_HEADER.AddressOfEntryPoint
        self.clock = ClockModel()
        self.tsc_values = []
        self._build()

    # -- machine set-up -------------------------------------------------
    def _build(self):
        uc = Uc(UC_ARCH_X86, UC_MODE_64 if self.is64 else UC_MODE_32)
        size = (self.pe.OPTIONAL_HEADER.SizeOfImage + PAGE - 1) & ~(PAGE - 1)
        uc.mem_map(self.base, size)
        uc.mem_write(self.base, self.pe.header)
        for section in self.pe.sections:
            uc.mem_write(self.base + section.VirtualAddress, section.get_data())
        self._relocate(uc)
        uc.mem_map(STACK_BASE, STACK_SIZE)
        uc.mem_map(STUB_BASE, PAGE)
        uc.mem_map(DATA_BASE, PAGE)

        # Import stubs: the hook answers, then the stub's own RET returns as
        # the real WINAPI function would (stdcall pops the one argument on x86).
        self.import_stubs = {}
        stub = STUB_BASE
        for descriptor in self.pe.DIRECTORY_ENTRY_IMPORT:
            for imported in descriptor.imports:
                name = imported.name.decode()
                self.import_stubs[stub] = name
                uc.mem_write(stub, b"\xc3" if self.is64 else b"\xc2\x04\x00")
                slot = self.base + imported.address - self.preferred_base  # pefile gives preferred-base VAs
                uc.mem_write(slot, struct.pack("<Q" if self.is64 else "<I", stub))
                stub += IMPORT_STUB_SPACING

        text = next(s for s in self.pe.sections if s.Characteristics & 0x20000000)
        self.text_start = self.base + text.VirtualAddress
        self.text_end = self.text_start + max(text.Misc_VirtualSize, text.SizeOfRawData)
        uc.hook_add(UC_HOOK_CODE, self._on_dll_instruction, begin=self.text_start, end=self.text_end - 1)
        uc.hook_add(UC_HOOK_CODE, self._on_import, begin=STUB_BASE, end=RETURN_STUB - 1)
        uc.hook_add(UC_HOOK_MEM_WRITE, self._on_write)
        uc.hook_add(UC_HOOK_MEM_UNMAPPED, self._on_unmapped)
        self.uc = uc

    def _relocate(self, uc):
        """Adds the distance moved to every address the relocation table
        lists. An image without the table is mapped as it is: right for code
        that holds no absolute address (x64's), wrong for any that does."""
        delta = self.base - self.preferred_base
        sizes = {RELOCATION["IMAGE_REL_BASED_HIGHLOW"]: ("<I", 0xFFFFFFFF),
                 RELOCATION["IMAGE_REL_BASED_DIR64"]: ("<Q", 0xFFFFFFFFFFFFFFFF)}
        for block in getattr(self.pe, "DIRECTORY_ENTRY_BASERELOC", []):
            for entry in block.entries:
                if entry.type == RELOCATION["IMAGE_REL_BASED_ABSOLUTE"]:
                    continue  # pads a block to a 32-bit boundary
                if entry.type not in sizes:
                    raise AssertionError(f"relocation type {entry.type} at {entry.rva:#x} not expected here")
                fmt, mask = sizes[entry.type]
                address = self.base + entry.rva
                value = struct.unpack(fmt, uc.mem_read(address, struct.calcsize(fmt)))[0]
                uc.mem_write(address, struct.pack(fmt, (value + delta) & mask))

    # -- hooks --------------------------------------------------------------
    def _on_dll_instruction(self, uc, address, size, _):
        self._instructions += 1
        code = bytes(uc.mem_read(address, min(size, 3)))
        if code[:2] == CPUID:
            leaf = uc.reg_read(UC_X86_REG_EAX) & 0xFFFFFFFF
            subleaf = uc.reg_read(UC_X86_REG_ECX) & 0xFFFFFFFF
            self._event("CPUID", (leaf, subleaf))
            a, b, c, d = cpuid_answer(leaf, subleaf)
            # CPUID zero-extends into the 64-bit registers.
            for reg, value in zip((UC_X86_REG_RAX, UC_X86_REG_RBX, UC_X86_REG_RCX, UC_X86_REG_RDX)
                                  if self.is64 else
                                  (UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX),
                                  (a, b, c, d)):
                uc.reg_write(reg, value)
            self._skip(uc, address, 2)
        elif code[:2] == RDTSC:
            value = self.tsc_values.pop(0) if self.tsc_values else self.clock.tsc()
            self._event("RDTSC", value)
            uc.reg_write(UC_X86_REG_RAX if self.is64 else UC_X86_REG_EAX, value & 0xFFFFFFFF)
            uc.reg_write(UC_X86_REG_RDX if self.is64 else UC_X86_REG_EDX, value >> 32)
            self._skip(uc, address, 2)
        elif code in FENCES:
            self._event(FENCES[code], None)

    def _skip(self, uc, address, length):
        uc.reg_write(UC_X86_REG_RIP if self.is64 else UC_X86_REG_EIP, address + length)

    def _on_import(self, uc, address, size, _):
        name = self.import_stubs.get(address)
        if name is None:
            return
        if self.is64:
            out = uc.reg_read(UC_X86_REG_RCX)
        else:
            out = struct.unpack("<I", uc.mem_read(uc.reg_read(UC_X86_REG_ESP) + 4, 4))[0]
        if name == "QueryPerformanceFrequency":
            ok = self.clock.frequency_ok
            value = self.clock.frequency if ok else 0
            self._event(name, value if ok else None)
        elif name == "QueryPerformanceCounter":
            ok, value = True, self.clock.counter()
            self._event(name, value)
        else:
            raise AssertionError(f"unexpected import called: {name}")
        uc.mem_write(out, struct.pack("<Q", value))  # host-side writes pass no hook
        for reg in (VOLATILE_64 if self.is64 else VOLATILE_32):
            uc.reg_write(reg, SCRAMBLE if self.is64 else SCRAMBLE & 0xFFFFFFFF)
        uc.reg_write(UC_X86_REG_RAX if self.is64 else UC_X86_REG_EAX, 1 if ok else 0)

    def _on_unmapped(self, uc, access, address, size, value, _):
        self.unmapped_access = address  # the call then stops with a UcError
        return False

    def _on_write(self, uc, access, address, size, value, _):
        # The DLL's own stores only: the return stub's store of a float
        # result is the host's.
        if self.text_start <= uc.reg_read(UC_X86_REG_RIP if self.is64 else UC_X86_REG_EIP) < self.text_end:
            self._writes.append((address, size))

    def _event(self, kind, value):
        self._events.append(Event(kind, value, self._instructions))

    # -- calls --------------------------------------------------------------
    def write_block(self, words):
        self.uc.mem_write(DATA_BASE, struct.pack("<4I", *words))
        return DATA_BASE

    def read_block(self):
        return struct.unpack("<4I", self.uc.mem_read(DATA_BASE, 16))

    def call(self, address, args=(), returns="int"):
        """Calls `address` as a host would; `returns` is int, int64, float or
        none."""
        self._events, self._writes, self._instructions = [], [], 0
        self.unmapped_access = None
        uc = self.uc
        stop = self._write_return_stub(returns)

        if self.is64:
            for reg, value in CALLEE_SAVED_64.items():
                uc.reg_write(reg, value)
            for reg, value in CALLEE_SAVED_XMM_64.items():
                self._write_xmm(reg, value)
            sp = STACK_BASE + STACK_SIZE - 0x1000  # 16-byte aligned before the call
            for reg, value in zip((UC_X86_REG_RCX, UC_X86_REG_RDX, UC_X86_REG_R8, UC_X86_REG_R9), args):
                uc.reg_write(reg, value)
            sp -= 0x20  # shadow space, the callee's to use
            sp -= 8
            uc.mem_write(sp, struct.pack("<Q", RETURN_STUB))
            uc.reg_write(UC_X86_REG_RSP, sp)
        else:
            for reg, value in CALLEE_SAVED_32.items():
                uc.reg_write(reg, value)
            sp = STACK_BASE + STACK_SIZE - 0x1000
            for value in reversed(args):
                sp -= 4
                uc.mem_write(sp, struct.pack("<I", value & 0xFFFFFFFF))
            sp -= 4
            uc.mem_write(sp, struct.pack("<I", RETURN_STUB))
            uc.reg_write(UC_X86_REG_ESP, sp)
            uc.reg_write(UC_X86_REG_FPCW, 0x037F)
            uc.reg_write(UC_X86_REG_FPSW, 0)
        entry_sp = sp
        self._writes = []

        uc.emu_start(address, stop, count=20_000_000)

        sp_after = uc.reg_read(UC_X86_REG_RSP if self.is64 else UC_X86_REG_ESP)
        if self.is64:
            saved = {r: uc.reg_read(r) == v for r, v in CALLEE_SAVED_64.items()}
            saved.update({r: self._read_xmm(r) == v for r, v in CALLEE_SAVED_XMM_64.items()})
        else:
            saved = {r: uc.reg_read(r) & 0xFFFFFFFF == v for r, v in CALLEE_SAVED_32.items()}
        value = self._collect(returns)
        fpu_balanced = True
        if not self.is64:
            # After the stub popped a float result (or for no float result), the
            # x87 stack must be back where the host left it: empty.
            fpu_balanced = (uc.reg_read(UC_X86_REG_FPSW) >> 11) & 7 == 0
        return CallResult(value, self._events, self._writes, entry_sp, sp_after, saved,
                          fpu_balanced, self._instructions)

    def _write_return_stub(self, returns):
        if not self.is64 and returns == "float":
            code = b"\xd9\x1d" + struct.pack("<I", RESULT_SLOT)  # fstp dword [RESULT_SLOT]
        else:
            code = b""
        self.uc.mem_write(RETURN_STUB, code + b"\xf4")
        return RETURN_STUB + len(code)

    def _collect(self, returns):
        uc = self.uc
        if returns == "float":
            if self.is64:
                raw = self._read_xmm(UC_X86_REG_XMM0) & 0xFFFFFFFF
            else:
                raw = struct.unpack("<I", uc.mem_read(RESULT_SLOT, 4))[0]
            return struct.unpack("<f", struct.pack("<I", raw))[0]
        if returns == "int64":
            if self.is64:
                return uc.reg_read(UC_X86_REG_RAX)
            return (uc.reg_read(UC_X86_REG_EDX) << 32) | uc.reg_read(UC_X86_REG_EAX)
        if returns == "int":
            return uc.reg_read(UC_X86_REG_EAX) & 0xFFFFFFFF
        return None

    # The binding reads only XMM0-7 as 128 bits; go through the C API for all.
    def _read_xmm(self, reg):
        value = _uc_internals.uc_x86_xmm()
        status = _uc_internals._uc.uc_reg_read(self.uc._uch, reg, ctypes.byref(value))
        assert status == 0, status
        return value.low_qword | (value.high_qword << 64)

    def _write_xmm(self, reg, number):
        value = _uc_internals.uc_x86_xmm()
        value.low_qword = number & 0xFFFFFFFFFFFFFFFF
        value.high_qword = number >> 64
        status = _uc_internals._uc.uc_reg_write(self.uc._uch, reg, ctypes.byref(value))
        assert status == 0, status


def float32(x):
    """x rounded to the nearest 32-bit float, as the DLL's final conversion does."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def as_int64(count):
    return struct.unpack("<q", struct.pack("<Q", count & 0xFFFFFFFFFFFFFFFF))[0]


def expected_mhz(first_count, second_count):
    """The measurement's formula: each count as a signed 64-bit integer, the
    difference in double precision, divided by one million, rounded to float."""
    return float32((float(as_int64(second_count)) - float(as_int64(first_count))) / 1000000.0)
