"""The records the package hands out: one Machine per machine, with the same
fields, names and nesting as one line of `cpureport --json` (version 2 of its
schema, docs/cpureport.md). A key that the JSON may give as null is Optional
here; a list is always a list, possibly empty.

Every record is a frozen dataclass of plain values, so dataclasses.asdict()
gives the JSON record back as Python objects, and records compare and
pickle as values."""

import dataclasses
from dataclasses import dataclass
from typing import List, Optional


@dataclass(frozen=True)
class Warning:  # noqa: A001 (the JSON's name; the builtin stays builtins.Warning)
    """What reading the dump could not use (decoding False: a line of the
    text), or what decoding had to leave out or guess (decoding True)."""
    line: Optional[int]
    reason: str
    file: Optional[str]
    decoding: bool


@dataclass(frozen=True)
class Cache:
    level: int
    type: str
    size_kb: int
    ways: Optional[int]
    line_bytes: Optional[int]
    shared_by: Optional[int]
    instances: Optional[int]
    core_types: List[str]


@dataclass(frozen=True)
class CoreType:
    type: str
    uarch: Optional[str]
    cores: Optional[int]
    logical_processors: Optional[int]
    topology_basis: Optional[str]
    caches: List[Cache]


@dataclass(frozen=True)
class CacheCopy:
    """Which copy of a cache a processor uses: `cache` indexes the machine's
    `caches`; processors with the same cache and copy share that copy; copy
    is None where the copies cannot be told apart."""
    cache: int
    copy: Optional[int]


@dataclass(frozen=True)
class Processor:
    """One logical processor of the per-processor map: where it sits and
    the cache copies it uses (None: the source cannot tell)."""
    number: int
    read: bool
    apic_id: Optional[int]
    package: Optional[int]
    die: Optional[int]
    core: Optional[int]
    core_type: Optional[str]
    caches: List[CacheCopy]


@dataclass(frozen=True)
class AddressSizes:
    physical_bits: int
    linear_bits: int
    guest_physical_bits: Optional[int]


@dataclass(frozen=True)
class Tlb:
    level: int
    type: str
    page_sizes: List[str]
    entries: int
    ways: Optional[int]
    shared_by: Optional[int]
    source: str


@dataclass(frozen=True)
class XsaveComponent:
    index: int
    name: str
    supervisor: bool
    size_bytes: Optional[int]
    offset: Optional[int]
    aligned_64: bool
    xfd: bool


@dataclass(frozen=True)
class Xsave:
    user_components: List[int]
    supervisor_components: List[int]
    max_bytes: int
    enabled_bytes: int
    compacted_enabled_bytes: Optional[int]
    components: List[XsaveComponent]


@dataclass(frozen=True)
class Avx512:
    vector_bits: List[int]


@dataclass(frozen=True)
class Avx10:
    version: int
    vector_bits: List[int]


@dataclass(frozen=True)
class AmxPalette:
    palette: int
    total_tile_bytes: int
    bytes_per_tile: int
    bytes_per_row: int
    tiles: int
    max_rows: int


@dataclass(frozen=True)
class Amx:
    palettes: List[AmxPalette]
    tmul_max_k: Optional[int]
    tmul_max_n: Optional[int]


@dataclass(frozen=True)
class Pmu:
    version: Optional[int]
    general_counters: Optional[int]
    general_counter_bits: Optional[int]
    fixed_counters: Optional[int]
    fixed_counter_bits: Optional[int]
    events: List[str]
    northbridge_counters: Optional[int]
    lbr_stack_entries: Optional[int]


@dataclass(frozen=True)
class Svm:
    revision: int
    asids: int


@dataclass(frozen=True)
class Sev:
    c_bit: int
    physical_bits_reduced: int
    vmpls: int
    encrypted_guests: int
    min_sev_asid: int


@dataclass(frozen=True)
class EpcSection:
    base: int
    size: int
    properties: int


@dataclass(frozen=True)
class Sgx:
    sgx1: bool
    sgx2: bool
    max_enclave_bits_32: int
    max_enclave_bits_64: int
    miscselect: int
    epc_sections: List[EpcSection]


@dataclass(frozen=True)
class Tme:
    pconfig_targets: List[str]


@dataclass(frozen=True)
class KeyLocker:
    aes_kl: bool
    wide: bool
    key_backup: bool
    cpl0_only: bool
    no_encrypt: bool
    no_decrypt: bool
    no_backup: bool
    random_key: bool


@dataclass(frozen=True)
class RdtL3Monitoring:
    max_rmid: int
    counter_bits: int
    bytes_per_count: int
    occupancy: bool
    total_bandwidth: bool
    local_bandwidth: bool


@dataclass(frozen=True)
class RdtCacheAllocation:
    mask_bits: int
    classes: int
    code_data_prioritization: bool
    noncontiguous_masks: bool


@dataclass(frozen=True)
class RdtBandwidthAllocation:
    max_throttle: Optional[int]
    bandwidth_bits: Optional[int]
    classes: int
    linear: bool


@dataclass(frozen=True)
class Rdt:
    max_rmid: Optional[int]
    l3_monitoring: Optional[RdtL3Monitoring]
    l3_allocation: Optional[RdtCacheAllocation]
    l2_allocation: Optional[RdtCacheAllocation]
    bandwidth_allocation: Optional[RdtBandwidthAllocation]


@dataclass(frozen=True)
class ProcessorTrace:
    capabilities: List[str]
    address_ranges: int
    mtc_periods: int
    cycle_thresholds: int
    psb_frequencies: int


@dataclass(frozen=True)
class Monitor:
    min_line_bytes: int
    max_line_bytes: int
    extensions: bool
    interrupt_break: bool
    c_substates: List[int]


@dataclass(frozen=True)
class Power:
    features: List[str]
    thermal_thresholds: Optional[int]
    feedback_classes: Optional[int]
    feedback_pages: Optional[int]


@dataclass(frozen=True)
class Machine:
    """One machine: one line of `cpureport --json`, field for key, and the
    library's own answers about it (has, json, text, raw).

    The library's machine stays behind the record until the record goes.
    Pickled (sent to another process), a Machine carries its answers as
    raw()'s dump, which the library reads back there when a method needs it;
    the fields travel as they are."""
    schema_version: int
    decoder_version: str
    source: str
    file: Optional[str]
    machine: Optional[str]
    warnings: List[Warning]
    vendor: str
    vendor_id: str
    brand: str
    uarch: Optional[str]
    codename: Optional[str]
    family: Optional[int]
    model: Optional[int]
    stepping: Optional[int]
    hypervisor: Optional[str]
    hypervisor_present: bool
    max_leaf: int
    max_leaf_hex: str
    max_extended_leaf: int
    max_extended_leaf_hex: str
    packages: Optional[int]
    cores: Optional[int]
    logical_processors: Optional[int]
    topology_basis: Optional[str]
    processors_read: int
    offline_processors: List[int]
    core_types: List[CoreType]
    caches: List[Cache]
    processors: List[Processor]
    features: List[str]
    invariant_tsc: bool
    address_sizes: Optional[AddressSizes]
    tlbs: List[Tlb]
    xsave: Optional[Xsave]
    avx512: Optional[Avx512]
    avx10: Optional[Avx10]
    amx: Optional[Amx]
    pmu: Optional[Pmu]
    svm: Optional[Svm]
    sev: Optional[Sev]
    sgx: Optional[Sgx]
    tme: Optional[Tme]
    key_locker: Optional[KeyLocker]
    rdt: Optional[Rdt]
    processor_trace: Optional[ProcessorTrace]
    monitor: Optional[Monitor]
    power: Optional[Power]
    tsc_mhz: Optional[float]
    tsc_robust_mhz: Optional[float]
    tsc_robust_ppm: Optional[float]
    tsc_reference: Optional[str]
    tsc_kernel_mhz: Optional[float]
    tsc_kernel_source: Optional[str]
    tsc_nominal_mhz: Optional[float]
    tsc_nominal_source: Optional[str]
    base_mhz: Optional[float]
    max_mhz: Optional[float]
    bus_mhz: Optional[float]

    def has(self, feature: str) -> bool:
        """Whether the processor sets the flag Linux names `feature` in
        /proc/cpuinfo ("avx2", "pni"); a name the library does not know
        raises Error (status "not_found")."""
        from . import native
        has = native.ctypes.c_int()
        native.check(native.lib.cpuprobe_machine_has_named(self._pointer(), feature.encode(), native.ctypes.byref(has)),
                     f"feature {feature!r}")
        return bool(has.value)

    def json(self) -> str:
        """The line `cpureport --json` writes for this machine, ending in a newline."""
        from . import native
        return native.take_text(native.lib.cpuprobe_machine_json, "the JSON record", self._pointer(),
                                self._source_argument(), None).decode()

    def text(self) -> str:
        """The report `cpureport` prints for this machine."""
        from . import native
        return native.take_text(native.lib.cpuprobe_machine_text, "the text report", self._pointer(),
                                self._source_argument(), None).decode(errors="replace")

    def svg(self) -> str:
        """The picture `cpureport --svg FILE` draws of this machine: one SVG
        document of its packages, cores, logical processors and the cache
        copies they share, from the per-processor map."""
        from . import native
        return native.take_text(native.lib.cpuprobe_machine_svg, "the picture", self._pointer(),
                                self._source_argument()).decode(errors="replace")

    def raw(self) -> str:
        """Every answer the machine holds in `cpureport --raw`'s format, under a
        "# machine: NAME" line where it has a name: decode_dump() and
        `cpureport --input` read it back to the same machine."""
        from . import native
        name = None if self.machine is None else self.machine.encode()
        return native.take_text(native.lib.cpuprobe_machine_write_dump, "the dump", self._pointer(),
                                native.DUMP_OWN, name).decode(errors="replace")

    # The library's machine and the `source` its reports were asked with live
    # beside the fields, set by reading.py, never part of them.
    def _pointer(self):
        handle = self.__dict__.get("_handle")
        if handle is None:
            from .reading import machine_handle_of_dump
            handle = machine_handle_of_dump(self.__dict__["_dump"])
            object.__setattr__(self, "_handle", handle)
        return handle.pointer

    def _source_argument(self):
        source = self.__dict__.get("_source")
        return None if source is None else source.encode()

    def __getstate__(self):
        state = {f.name: getattr(self, f.name) for f in dataclasses.fields(self)}
        state["_dump"] = self.__dict__.get("_dump") or self.raw()
        state["_source"] = self.__dict__.get("_source")
        return state

    def __setstate__(self, state):
        for name, value in state.items():
            object.__setattr__(self, name, value)
        object.__setattr__(self, "_handle", None)
