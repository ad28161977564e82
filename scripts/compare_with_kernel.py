#!/usr/bin/python3
"""cpureport's reading of this machine beside what Linux says of it, for a
bug report: the counts against sysfs and lscpu (also with the process held to
one processor), each processor's placement against sysfs, the registers and
the feature flags against Todd Allen's `cpuid` (a second reader and decoder
of the same registers), the flags against /proc/cpuinfo with the reason for
every one on one side only, the caches against sysfs, and the TSC's rate
against the kernel's own figure.

    scripts/compare_with_kernel.py [--cpureport PATH] [--cpu N]

Run it as root to let the kernel log (the kernel's TSC figure) be read. The
reasons are documented in docs/linux.md; tests/live/test_against_kernel.py
asserts what must hold on any machine with these functions."""

import argparse
import json
import os
import re
import subprocess
import sys
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent.parent
SYSFS_CPU = Path("/sys/devices/system/cpu")
DEFAULT_CPUREPORT = SOURCE_DIR / "build/linux/cpureport/cpureport"


# --- Running the readers ----------------------------------------------------

def run(command, cpu=None):
    """stdout of `command`, held to processor `cpu` with taskset if given."""
    if cpu is not None:
        command = ["taskset", "-c", str(cpu), *command]
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, timeout=300,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, command))}: exit {done.returncode}: {done.stderr.strip()}")
    return done.stdout


def cpureport_json(cpureport, cpu=None, clock=False):
    return json.loads(run([cpureport, "--json", *([] if clock else ["--no-clock"])], cpu))


REGISTER_LINE = re.compile(r"^CPUID ([0-9a-f]{8})\.([0-9a-f]+): ([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8})$")
SECTION_LINE = re.compile(r"^\[cpu (\d+)(?:: group (\d+), package (\d+)(?:, die (\d+))?, core (\d+))?\]$")


def parse_own_dump(text):
    """Our --raw format: {cpu: {"placement": (group, package, die, core) or None,
    "registers": {(leaf, subleaf): (eax, ebx, ecx, edx)}}}; a dump without
    headers is processor 0."""
    cpus, current = {}, None
    for line in text.splitlines():
        section = SECTION_LINE.match(line)
        if section:
            number = int(section.group(1))
            placement = None
            if section.group(2) is not None:
                die = section.group(4)
                placement = (int(section.group(2)), int(section.group(3)), None if die is None else int(die),
                             int(section.group(5)))
            current = cpus.setdefault(number, {"placement": placement, "registers": {}})
            continue
        answer = REGISTER_LINE.match(line)
        if answer:
            if current is None:
                current = cpus.setdefault(0, {"placement": None, "registers": {}})
            leaf, subleaf, *registers = (int(g, 16) for g in answer.groups())
            current["registers"][(leaf, subleaf)] = tuple(registers)
    return cpus


def cpureport_registers(cpureport, cpu):
    """The answers of processor `cpu`, read by cpureport held there."""
    return parse_own_dump(run([cpureport, "--raw"], cpu))[0]["registers"]


CPUID_RAW_LINE = re.compile(r"^\s+0x([0-9a-f]{8}) 0x([0-9a-f]{2}): eax=0x([0-9a-f]{8}) ebx=0x([0-9a-f]{8}) "
                            r"ecx=0x([0-9a-f]{8}) edx=0x([0-9a-f]{8})$")


def parse_cpuid_raw(text):
    """`cpuid -1 -r`: {(leaf, subleaf): (eax, ebx, ecx, edx)}."""
    registers = {}
    for line in text.splitlines():
        match = CPUID_RAW_LINE.match(line)
        if match:
            leaf, subleaf, *values = (int(g, 16) for g in match.groups())
            registers[(leaf, subleaf)] = tuple(values)
    return registers


CPUID_SECTION = re.compile(r"^   \S.*\(([0-9a-fx/]+)\):$")
CPUID_FLAG = re.compile(r"^      (\S.*?)\s+= (true|false)$")


def parse_cpuid_decoded(text):
    """`cpuid -1`'s true/false lines: {(section, description): bool}, the
    section being the leaf (and register) its header names: "1/edx", "7",
    "0x80000001/ecx"."""
    flags, section = {}, None
    for line in text.splitlines():
        header = CPUID_SECTION.match(line)
        if header:
            section = header.group(1)
            continue
        if line.startswith("   ") and not line.startswith("      "):
            section = None  # a header of another shape: its lines are not ours to map
            continue
        flag = CPUID_FLAG.match(line)
        if flag and section:
            flags[(section, flag.group(1))] = flag.group(2) == "true"
    return flags


# --- What the kernel says: sysfs, lscpu, /proc/cpuinfo, its log ----------------

def cpu_list(text):
    """A sysfs list, "0-3,5", as numbers."""
    cpus = []
    for item in text.strip().split(","):
        if item:
            first, _, last = item.partition("-")
            cpus.extend(range(int(first), int(last or first) + 1))
    return cpus


def read(path):
    try:
        return Path(path).read_text().strip()
    except OSError:
        return None


def sysfs_topology(root=SYSFS_CPU):
    """{"online": [...], "offline": [...], "cpus": {n: {"package", "die", "core", "siblings"}}}."""
    root = Path(root)
    online = cpu_list(read(root / "online") or "")
    present = cpu_list(read(root / "present") or "")
    cpus = {}
    for cpu in online:
        topology = root / f"cpu{cpu}" / "topology"
        die = read(topology / "die_id")
        siblings = read(topology / "thread_siblings_list") or read(topology / "core_cpus_list")
        cpus[cpu] = {"package": int(read(topology / "physical_package_id")), "die": None if die is None else int(die),
                     "core": int(read(topology / "core_id")), "siblings": tuple(cpu_list(siblings or str(cpu)))}
    return {"online": online, "offline": sorted(set(present) - set(online)), "cpus": cpus}


def per_package(members):
    """One count for every package, or None when packages differ (as cpureport gives it)."""
    counts = {len(m) for m in members.values()}
    return counts.pop() if len(counts) == 1 else None


def sysfs_counts(topology):
    """Packages, and cores and logical processors per package: a core is a
    set of thread siblings."""
    logical, cores = {}, {}
    for cpu, place in topology["cpus"].items():
        logical.setdefault(place["package"], set()).add(cpu)
        cores.setdefault(place["package"], set()).add(place["siblings"])
    return {"packages": len(logical), "cores": per_package(cores), "logical_processors": per_package(logical)}


def lscpu_counts():
    """The same from `lscpu -p`, which numbers cores itself (util-linux)."""
    logical, cores = {}, {}
    for line in run(["lscpu", "-p=CPU,CORE,SOCKET"]).splitlines():
        if line.startswith("#"):
            continue
        cpu, core, socket = (int(x) for x in line.split(","))
        logical.setdefault(socket, set()).add(cpu)
        cores.setdefault(socket, set()).add(core)
    return {"packages": len(logical), "cores": per_package(cores), "logical_processors": per_package(logical)}


def proc_cpuinfo(cpu, text=None):
    """/proc/cpuinfo's block for processor `cpu`: its fields, flags as a set."""
    text = Path("/proc/cpuinfo").read_text() if text is None else text
    for block in text.strip().split("\n\n"):
        fields = {}
        for line in block.splitlines():
            key, _, value = line.partition(":")
            fields[key.strip()] = value.strip()
        if fields.get("processor") == str(cpu):
            fields["flags"] = set(fields.get("flags", "").split())
            return fields
    raise LookupError(f"/proc/cpuinfo has no processor {cpu}")


KERNEL_TSC_LINES = [  # arch/x86/kernel/tsc.c, in the order the kernel's figure prefers them
    (re.compile(r"tsc: Refined TSC clocksource calibration: (\d+\.\d+) MHz$"), "kernel log: refined calibration"),
    (re.compile(r"tsc: Detected (\d+\.\d+) MHz TSC$"), "kernel log: detected TSC"),
    (re.compile(r"tsc: Detected (\d+\.\d+) MHz processor$"), "kernel log: detected processor"),
]


def kernel_tsc_from_log(text):
    """(MHz, source) from `dmesg` text, the last line of the best kind; None without."""
    lines = [re.sub(r"^\[[ \d.]+\] ", "", line.rstrip()) for line in text.splitlines()]
    for pattern, source in KERNEL_TSC_LINES:
        found = [float(m.group(1)) for m in map(pattern.search, lines) if m]
        if found:
            return found[-1], source
    return None


def sysfs_caches(root, cpus):
    """The caches sysfs gives for processors `cpus` (one package), one entry
    per kind (level, type, size, ways, line): level, type, size_kb, ways,
    line_bytes (None where sysfs leaves a file out), shared_by (None when
    copies differ in it) and instances; None when the kernel publishes no
    cache at all."""
    root = Path(root)
    kinds = {}  # (level, type, size_kb, ways, line_bytes) -> the sets of processors sharing each copy
    published = False
    for cpu in cpus:
        for index in sorted((root / f"cpu{cpu}" / "cache").glob("index*")):
            published = True
            level, kind = read(index / "level"), read(index / "type")
            if level is None or kind is None:
                continue
            size = read(index / "size")
            ways, line = read(index / "ways_of_associativity"), read(index / "coherency_line_size")
            key = (int(level), kind.lower(), int(size.rstrip("K")) if size and size.endswith("K") else None,
                   None if ways is None else int(ways), None if line is None else int(line))
            kinds.setdefault(key, set()).add(tuple(cpu_list(read(index / "shared_cpu_list") or str(cpu))))
    if not published:
        return None
    caches = []
    for (level, kind, size, ways, line), copies in sorted(kinds.items(), key=lambda item: str(item[0])):
        sharing = {len(copy) for copy in copies}
        caches.append({"level": level, "type": kind, "size_kb": size, "ways": ways, "line_bytes": line,
                       "shared_by": sharing.pop() if len(sharing) == 1 else None, "instances": len(copies)})
    return caches


# --- The comparisons ----------------------------------------------------------

def _package_total(cache):
    """AMD's L3 as leaf 0x80000006 alone gives it: the total of the package's
    copies, their number unknown (docs/cpureport.md, caches[].size_kb)."""
    return cache["level"] == 3 and cache["instances"] is None


def _same_size(ours, kernel):
    if ours["size_kb"] is None or kernel["size_kb"] is None:
        return True
    if _package_total(ours):
        return ours["size_kb"] == kernel["size_kb"] * kernel["instances"]
    return ours["size_kb"] == kernel["size_kb"]


def compare_caches(ours, kernel):
    """Each difference between cpureport's caches (one package) and sysfs's,
    as a line; [] when they agree. Caches are paired by level and type, and by
    size where a package has several kinds of one level and type (hybrid
    parts); a field either side leaves unknown is not compared."""
    differences = []
    unpaired = list(kernel)
    for cache in ours:
        name = f"L{cache['level']} {cache['type']} {cache['size_kb']} KiB"
        candidates = [k for k in unpaired if (k["level"], k["type"]) == (cache["level"], cache["type"])]
        if len(candidates) > 1:
            candidates = [k for k in candidates if _same_size(cache, k)] or candidates
        if not candidates:
            differences.append(f"{name}: cpureport only")
            continue
        pair = candidates[0]
        unpaired.remove(pair)
        if not _same_size(cache, pair):
            differences.append(f"{name}: size_kb {cache['size_kb']} here, {pair['size_kb']} in sysfs"
                               + (f" x {pair['instances']} copies" if _package_total(cache) else ""))
        for field in ("ways", "line_bytes", "shared_by", "instances"):
            if cache[field] is not None and pair[field] is not None and cache[field] != pair[field]:
                differences.append(f"{name}: {field} {cache[field]} here, {pair[field]} in sysfs")
    for pair in unpaired:
        differences.append(f"L{pair['level']} {pair['type']} {pair['size_kb']} KiB: sysfs only")
    return differences


# Todd Allen's `cpuid` names for the bits our feature table decodes: (its
# section, its description) -> our flags. "several" marks a flag that other
# bits set too (its true implies ours, its false proves nothing).
SEVERAL = "several"
CPUID_NAMES = {
    **{("1/edx", d): (f,) for d, f in [
        ("x87 FPU on chip", "fpu"), ("VME: virtual-8086 mode enhancement", "vme"), ("DE: debugging extensions", "de"),
        ("PSE: page size extensions", "pse"), ("TSC: time stamp counter", "tsc"), ("RDMSR and WRMSR support", "msr"),
        ("PAE: physical address extensions", "pae"), ("MCE: machine check exception", "mce"),
        ("CMPXCHG8B inst.", "cx8"), ("APIC on chip", "apic"), ("SYSENTER and SYSEXIT", "sep"),
        ("MTRR: memory type range registers", "mtrr"), ("PTE global bit", "pge"),
        ("MCA: machine check architecture", "mca"), ("CMOV: conditional move/compare instr", "cmov"),
        ("PAT: page attribute table", "pat"), ("PSE-36: page size extension", "pse36"),
        ("PSN: processor serial number", "pn"), ("CLFLUSH instruction", "clflush"), ("DS: debug store", "dts"),
        ("ACPI: thermal monitor and clock ctrl", "acpi"), ("MMX Technology", "mmx"), ("FXSAVE/FXRSTOR", "fxsr"),
        ("SSE extensions", "sse"), ("SSE2 extensions", "sse2"), ("SS: self snoop", "ss"),
        ("hyper-threading / multi-core supported", "ht"), ("TM: therm. monitor", "tm"), ("IA64", "ia64"),
        ("PBE: pending break event", "pbe")]},
    **{("1/ecx", d): (f,) for d, f in [
        ("PNI/SSE3: Prescott New Instructions", "pni"), ("PCLMULDQ instruction", "pclmulqdq"),
        ("DTES64: 64-bit debug store", "dtes64"), ("MONITOR/MWAIT", "monitor"), ("CPL-qualified debug store", "ds_cpl"),
        ("VMX: virtual machine extensions", "vmx"), ("SMX: safer mode extensions", "smx"),
        ("Enhanced Intel SpeedStep Technology", "est"), ("TM2: thermal monitor 2", "tm2"),
        ("SSSE3 extensions", "ssse3"), ("context ID: adaptive or shared L1 data", "cid"),
        ("SDBG: IA32_DEBUG_INTERFACE", "sdbg"), ("FMA instruction", "fma"), ("CMPXCHG16B instruction", "cx16"),
        ("xTPR disable", "xtpr"), ("PDCM: perfmon and debug", "pdcm"), ("PCID: process context identifiers", "pcid"),
        ("DCA: direct cache access", "dca"), ("SSE4.1 extensions", "sse4_1"), ("SSE4.2 extensions", "sse4_2"),
        ("x2APIC: extended xAPIC support", "x2apic"), ("MOVBE instruction", "movbe"),
        ("POPCNT instruction", "popcnt"), ("time stamp counter deadline", "tsc_deadline_timer"),
        ("AES instruction", "aes"), ("XSAVE/XSTOR states", "xsave"), ("AVX: advanced vector extensions", "avx"),
        ("F16C half-precision convert instruction", "f16c"), ("RDRAND instruction", "rdrand"),
        ("hypervisor guest status", "hypervisor")]},
    **{("6", d): (f,) for d, f in [
        ("digital thermometer", "dtherm"), ("Intel Turbo Boost Technology", "ida"),
        ("ARAT always running APIC timer", "arat"), ("PLN power limit notification", "pln"),
        ("PTM package thermal management", "pts"), ("HWP base registers", "hwp"), ("HWP notification", "hwp_notify"),
        ("HWP activity window", "hwp_act_window"), ("HWP energy performance preference", "hwp_epp"),
        ("HWP package level request", "hwp_pkg_req"), ("hardware coordination feedback", "aperfmperf"),
        ("performance-energy bias capability", "epb")]},
    **{("7", d): (f,) for d, f in [
        ("FSGSBASE instructions", "fsgsbase"), ("IA32_TSC_ADJUST MSR supported", "tsc_adjust"),
        ("SGX: Software Guard Extensions supported", "sgx"), ("BMI1 instructions", "bmi1"),
        ("HLE hardware lock elision", "hle"), ("AVX2: advanced vector extensions 2", "avx2"),
        ("SMEP supervisor mode exec protection", "smep"), ("BMI2 instructions", "bmi2"),
        ("enhanced REP MOVSB/STOSB", "erms"), ("INVPCID instruction", "invpcid"),
        ("RTM: restricted transactional memory", "rtm"), ("RDT-CMT/PQoS cache monitoring", "cqm"),
        ("MPX: intel memory protection extensions", "mpx"), ("RDT-CAT/PQE cache allocation", "rdt_a"),
        ("AVX512F: AVX-512 foundation instructions", "avx512f"),
        ("AVX512DQ: double & quadword instructions", "avx512dq"), ("RDSEED instruction", "rdseed"),
        ("ADX instructions", "adx"), ("SMAP: supervisor mode access prevention", "smap"),
        ("AVX512IFMA: integer fused multiply add", "avx512ifma"), ("CLFLUSHOPT instruction", "clflushopt"),
        ("CLWB instruction", "clwb"), ("Intel processor trace", "intel_pt"),
        ("AVX512PF: prefetch instructions", "avx512pf"), ("AVX512ER: exponent & reciprocal instrs", "avx512er"),
        ("AVX512CD: conflict detection instrs", "avx512cd"), ("SHA instructions", "sha_ni"),
        ("AVX512BW: byte & word instructions", "avx512bw"), ("AVX512VL: vector length", "avx512vl"),
        ("AVX512VBMI: vector byte manipulation", "avx512vbmi"), ("UMIP: user-mode instruction prevention", "umip"),
        ("PKU protection keys for user-mode", "pku"), ("OSPKE CR4.PKE and RDPKRU/WRPKRU", "ospke"),
        ("WAITPKG instructions", "waitpkg"), ("AVX512_VBMI2: byte VPCOMPRESS, VPEXPAND", "avx512_vbmi2"),
        ("GFNI: Galois Field New Instructions", "gfni"), ("VAES instructions", "vaes"),
        ("VPCLMULQDQ instruction", "vpclmulqdq"), ("AVX512_VNNI: neural network instructions", "avx512_vnni"),
        ("AVX512_BITALG: bit count/shiffle", "avx512_bitalg"), ("TME: Total Memory Encryption", "tme"),
        ("AVX512: VPOPCNTDQ instruction", "avx512_vpopcntdq"), ("LA57: 57-bit addrs & 5-level paging", "la57"),
        ("RDPID: read processor ID supported", "rdpid"), ("bus lock detection", "bus_lock_detect"),
        ("CLDEMOTE supports cache line demote", "cldemote"), ("MOVDIRI instruction", "movdiri"),
        ("MOVDIR64B instruction", "movdir64b"), ("ENQCMD instruction", "enqcmd"),
        ("SGX_LC: SGX launch config supported", "sgx_lc"), ("AVX512_4VNNIW: neural network instrs", "avx512_4vnniw"),
        ("AVX512_4FMAPS: multiply acc single prec", "avx512_4fmaps"), ("fast short REP MOV", "fsrm"),
        ("AVX512_VP2INTERSECT: intersect mask regs", "avx512_vp2intersect"),
        ("VERW MD_CLEAR microcode support", "md_clear"), ("SERIALIZE instruction", "serialize"),
        ("TSXLDTRK: TSX suspend load addr tracking", "tsxldtrk"), ("PCONFIG instruction", "pconfig"),
        ("LBR: architectural last branch records", "arch_lbr"), ("CET_IBT: CET indirect branch tracking", "ibt"),
        ("AMX-BF16: tile bfloat16 support", "amx_bf16"), ("AVX512_FP16: fp16 support", "avx512_fp16"),
        ("AMX-TILE: tile architecture support", "amx_tile"), ("AMX-INT8: tile 8-bit integer support", "amx_int8"),
        ("L1D_FLUSH: IA32_FLUSH_CMD MSR", "flush_l1d"), ("IA32_ARCH_CAPABILITIES MSR", "arch_capabilities"),
        ("AVX-VNNI: AVX VNNI neural network instrs", "avx_vnni"),
        ("AVX512_BF16: bfloat16 instructions", "avx512_bf16"),
        ("LASS: linear address space separation", "lass"), ("LAM: linear address masking", "lam"),
        ("IA32_PPIN & IA32_PPIN_CTL MSRs supported", "intel_ppin")]},
    ("7", "IBRS/IBPB: indirect branch restrictions"): ("ibrs", "ibpb", SEVERAL),
    ("7", "STIBP: 1 thr indirect branch predictor"): ("stibp", SEVERAL),
    ("7", "SSBD: speculative store bypass disable"): ("ssbd", SEVERAL),
    **{("0xd/0", d): (f,) for d, f in [
        ("XSAVEOPT instruction", "xsaveopt"), ("XSAVEC instruction", "xsavec"), ("XGETBV instruction", "xgetbv1"),
        ("XSAVES/XRSTORS instructions", "xsaves")]},
    **{("0x80000001/edx", d): (f,) for d, f in [
        ("SYSCALL and SYSRET instructions", "syscall"), ("multiprocessing capable", "mp"),
        ("no-execute page protection", "nx"), ("execution disable", "nx"),
        ("AMD multimedia instruction extensions", "mmxext"), ("1-GB large page support", "pdpe1gb"),
        ("RDTSCP", "rdtscp"), ("long mode (AA-64)", "lm"), ("64-bit extensions technology available", "lm"),
        ("3DNow! instruction extensions", "3dnowext"), ("3DNow! instructions", "3dnow")]},
    **{("0x80000001/ecx", d): (f,) for d, f in [
        ("LAHF/SAHF supported in 64-bit mode", "lahf_lm"), ("CMP Legacy", "cmp_legacy"),
        ("SVM: secure virtual machine", "svm"), ("extended APIC space", "extapic"), ("AltMovCr8", "cr8_legacy"),
        ("LZCNT advanced bit manipulation", "abm"), ("SSE4A support", "sse4a"), ("misaligned SSE mode", "misalignsse"),
        ("3DNow! PREFETCH/PREFETCHW instructions", "3dnowprefetch"), ("OS visible workaround", "osvw"),
        ("instruction based sampling", "ibs"), ("XOP support", "xop"), ("SKINIT/STGI support", "skinit"),
        ("watchdog timer support", "wdt"), ("lightweight profiling support", "lwp"),
        ("4-operand FMA instruction", "fma4"), ("TCE: translation cache extension", "tce"),
        ("NodeId MSR C001100C", "nodeid_msr"), ("TBM support", "tbm"), ("topology extensions", "topoext"),
        ("core performance counter extensions", "perfctr_core"),
        ("NB/DF performance counter extensions", "perfctr_nb"), ("data breakpoint extension", "bpext"),
        ("performance time-stamp counter support", "ptsc"), ("LLC performance counter extensions", "perfctr_llc"),
        ("MWAITX/MONITORX supported", "mwaitx")]},
    **{("0x80000007/ebx", d): (f,) for d, f in [
        ("MCA overflow recovery support", "overflow_recov"), ("SUCCOR support", "succor"),
        ("scalable MCA support", "smca")]},
    **{("0x80000007/edx", d): (f,) for d, f in [
        ("hardware P-State control", "hw_pstate"), ("CPB: core performance boost", "cpb"),
        ("processor feedback interface", "proc_feedback"), ("APM power reporting", "acc_power"),
        ("RAPL: running average power limit", "rapl")]},
    ("0x80000007/edx", "TscInvariant"): ("constant_tsc", "nonstop_tsc"),
    **{("0x80000008/ebx", d): (f,) for d, f in [
        ("CLZERO instruction", "clzero"), ("instructions retired count support", "irperf"),
        ("always save/restore error pointers", "xsaveerptr"), ("RDPRU instruction", "rdpru"),
        ("WBNOINVD instruction", "wbnoinvd"), ("ppin processor id number supported", "amd_ppin"),
        ("CPPC: collaborative processor perf ctrl", "cppc"), ("branch sampling feature support", "brs")]},
    ("0x80000008/ebx", "memory bandwidth enforcement"): ("mba", SEVERAL),
    ("0x80000008/ebx", "IBPB: indirect branch prediction barrier"): ("ibpb", SEVERAL),
    ("0x80000008/ebx", "IBRS: indirect branch restr speculation"): ("ibrs", SEVERAL),
    ("0x80000008/ebx", "STIBP: 1 thr indirect branch predictor"): ("stibp", SEVERAL),
    ("0x80000008/ebx", "SSBD: speculative store bypass disable"): ("ssbd", SEVERAL),
    **{("0x8000000a/edx", d): (f,) for d, f in [
        ("nested paging", "npt"), ("LBR virtualization", "lbrv"), ("SVM lock", "svm_lock"), ("NRIP save", "nrip_save"),
        ("MSR based TSC rate control", "tsc_scale"), ("VMCB clean bits support", "vmcb_clean"),
        ("flush by ASID", "flushbyasid"), ("decode assists", "decodeassists"), ("pause intercept filter", "pausefilter"),
        ("pause filter threshold", "pfthreshold"), ("AVIC: AMD virtual interrupt controller", "avic"),
        ("virtualized VMLOAD/VMSAVE", "v_vmsave_vmload"), ("virtualized global interrupt flag (GIF)", "vgif"),
        ("X2AVIC: virtualized X2APIC", "x2avic"), ("guest Spec_ctl support", "v_spec_ctrl"),
        ("VNMI: NMI virtualization", "vnmi")]},
}


def compare_with_cpuid_decoding(ours, decoded):
    """Each line of `cpuid`'s decoding that maps to our flags, checked:
    [(section, description, its value, our flags, agrees)]."""
    rows = []
    for key, value in sorted(decoded.items()):
        names = CPUID_NAMES.get(key)
        if names is None:
            continue
        several = SEVERAL in names
        flags = [n for n in names if n != SEVERAL]
        present = [n in ours for n in flags]
        agrees = all(present) if value else (several or not any(present))
        rows.append((key[0], key[1], value, flags, agrees))
    return rows


# --- Our feature table, read from its source, to test a bit in any registers ---

VENDOR_BITS = {"kIntel": 1, "kAmd": 2, "kCentaur": 4, "kTransmetaDefined": 8, "kCyrixDefined": 16,
               "kAny": 63, "kAic": 7}
TABLE_ROW = re.compile(r'\{(0x[0-9A-Fa-f]+|\d+), (\d+), (EAX|EBX|ECX|EDX), (\d+), "(\w+)", ([\w |]+?)(?:, [^}]*?(\d+))?\}')
REGISTER_INDEX = {"EAX": 0, "EBX": 1, "ECX": 2, "EDX": 3}
VENDOR_OF = {"GenuineIntel": 1, "AuthenticAMD": 2, "HygonGenuine": 2, "CentaurHauls": 4, "  Shanghai  ": 4,
             "VIA VIA VIA ": 4,
             "GenuineTMx86": 8, "CyrixInstead": 16, "Geode by NSC": 16}


def feature_rows(source_dir=SOURCE_DIR):
    """{flag: [(leaf, subleaf, register, bit, vendors, unless)]} from decode/features/feature_table.cpp."""
    text = (Path(source_dir) / "decode/features/feature_table.cpp").read_text()
    rows = {}
    for m in TABLE_ROW.finditer(text):
        vendors = 0
        for word in m.group(6).split("|"):
            vendors |= VENDOR_BITS[word.strip()]
        rows.setdefault(m.group(5), []).append((int(m.group(1), 0), int(m.group(2)), REGISTER_INDEX[m.group(3)],
                                                int(m.group(4)), vendors,
                                                None if m.group(7) is None else int(m.group(7))))
    return rows


def vendor_of(registers):
    eax, ebx, ecx, edx = registers.get((0, 0), (0, 0, 0, 0))
    text = b"".join(v.to_bytes(4, "little") for v in (ebx, edx, ecx)).decode("latin-1")
    return text, VENDOR_OF.get(text, 32)


def bit_in(registers, flag, rows, vendor_bits=None):
    """Whether `registers` set `flag` by our table's rows: any of its bits on
    a vendor that defines it (every vendor when `vendor_bits` is None), less
    the "unless" rule. A leaf the registers lack is clear."""
    for leaf, subleaf, reg, bit, vendors, unless in rows[flag]:
        if vendor_bits is not None and not vendors & vendor_bits:
            continue
        value = registers.get((leaf, subleaf), (0, 0, 0, 0))[reg]
        if value >> bit & 1 and not (unless is not None and value >> unless & 1):
            return True
    return False


# APIC IDs: the only fields that may differ between two reads of one
# processor (under a hypervisor they follow the host CPU a vCPU runs on).
VOLATILE = {(1, 1): 0x00FFFFFF, (0xB, 3): 0, (0x1F, 3): 0, (0x8000001E, 0): 0}


def compare_registers(ours, theirs):
    """(leaves in common, [(leaf, subleaf, ours, theirs)] that differ)."""
    common = sorted(set(ours) & set(theirs))
    differ = []
    for key in common:
        a, b = list(ours[key]), list(theirs[key])
        for (leaf, reg), mask in VOLATILE.items():
            if key[0] == leaf:
                a[reg] &= mask
                b[reg] &= mask
        if a != b:
            differ.append((key[0], key[1], ours[key], theirs[key]))
    return len(common), differ


# --- Why a flag is on one side only ------------------------------------------------

LINUX_OWN = "Linux's own flag"
KERNEL_RULE = "the kernel's rule"
BOOT_VIEW = "kernel's boot-time view differs from CPUID now"
NOT_SHOWN = "not shown by this kernel"
UNEXPLAINED = "unexplained"

# Linux's own flags, which no CPUID bit gives: what the kernel means by each
# (arch/x86/include/asm/cpufeatures.h words 3, 7, 8, 11, 19, 21 and the files
# that set them). Any other flag outside our table is Linux's own too.
LINUX_OWN_FLAGS = {
    "rep_good": "REP MOVS/STOS is fast on this family (intel.c, amd.c)",
    "nopl": "every 64-bit processor has NOPL (common.c)",
    "xtopology": "the kernel read leaf 0xB or 0x1F topology (topology_ext.c)",
    "tsc_reliable": "tsc=reliable, or a hypervisor vouches for the TSC (vmware.c, ...)",
    "tsc_known_freq": "the TSC's rate came from CPUID or the hypervisor, not calibration",
    "cpuid": "the processor has the CPUID instruction",
    "extd_apicid": "AMD: 8-bit APIC IDs in use (amd.c)",
    "amd_dcm": "AMD: several nodes in a package",
    "nonstop_tsc_s3": "the TSC keeps counting in S3",
    "arch_perfmon": "Intel's architectural performance monitoring (leaf 0xA)",
    "pebs": "Intel: precise event-based sampling (from MSRs)",
    "bts": "Intel: branch trace store (from MSRs)",
    "art": "Intel: always-running timer (leaf 0x15)",
    "up": "an SMP kernel on one processor",
    "pti": "the kernel isolates its page tables (Meltdown mitigation)",
    "vmmcall": "AMD: hypercalls by VMMCALL",
    "ibrs_enhanced": "IA32_ARCH_CAPABILITIES says IBRS is always on",
    "invpcid_single": "INVPCID with PCID enabled",
    "tpr_shadow": "VMX capability (MSR)", "flexpriority": "VMX capability (MSR)",
    "ring3mwait": "Intel Xeon Phi: MONITOR/MWAIT in ring 3",
    "user_shstk": "user-space shadow stacks enabled",
    "split_lock_detect": "split-lock detection (MSR)",
    "cpuid_fault": "CPUID faulting available (MSR)",
    "ept": "VMX capability (MSR)", "vpid": "VMX capability (MSR)", "ept_ad": "VMX capability (MSR)",
}

# CPUID bits the kernel clears or sets by rule: (direction, reason, applies),
# direction "clears" when the kernel may hide a bit CPUID sets, "sets" when it
# may show one CPUID clears; `applies` takes (vendor, family) or is None.
KERNEL_RULES = {
    "hle": ("clears", "TSX disabled (tsx=off, the default on parts with TAA)", None),
    "rtm": ("clears", "TSX disabled (tsx=off, the default on parts with TAA)", None),
    "mpx": ("clears", "MPX support left Linux in 5.6", None),
    "la57": ("clears", "shown only while 5-level paging is in use (no5lvl, CONFIG_X86_5LEVEL)", None),
    "umip": ("clears", "CONFIG_X86_UMIP off", None),
    "pku": ("clears", "protection keys not enabled (nopku, CONFIG_X86_INTEL_MEMORY_PROTECTION_KEYS)", None),
    "ospke": ("clears", "protection keys not enabled by this kernel", None),
    "sme": ("clears", "memory encryption not enabled by the firmware", None),
    "sev": ("clears", "memory encryption not enabled by the firmware", None),
    "sev_es": ("clears", "memory encryption not enabled by the firmware", None),
    "sev_snp": ("clears", "memory encryption not enabled by the firmware", None),
    "intel_ppin": ("clears", "the PPIN register is locked off", None),
    "amd_ppin": ("clears", "the PPIN register is locked off", None),
    "vmx": ("clears", "VMX switched off by the firmware (IA32_FEAT_CTL)", None),
    "svm": ("clears", "SVM switched off by the firmware (VM_CR.SVMDIS)", None),
    "sgx": ("clears", "SGX switched off by the firmware", None),
    "sgx_lc": ("clears", "SGX launch control not enabled", None),
    "tsc_deadline_timer": ("clears", "the microcode is too old for the deadline timer (apic.c)", None),
    "monitor": ("clears", "MONITOR/MWAIT distrusted on this part (idle=, errata)", None),
    "ssbd": ("sets", "AMD: SSBD through the LS_CFG register (bugs.c)", None),
    "virt_ssbd": ("sets", "SSBD through a hypervisor's VIRT_SPEC_CTRL", None),
    "hypervisor": ("sets", "a hypervisor found by other means (Xen PV)", None),
    "constant_tsc": ("sets", "Intel: set by model on parts older than the invariant-TSC bit (intel.c)", None),
    "nonstop_tsc": ("sets", "Intel: set by model on parts older than the invariant-TSC bit (intel.c)", None),
    "vnmi": ("sets", "Intel: VMX's virtual NMIs, from its capability MSR (the same name as AMD's bit)", None),
    "aperfmperf": ("clears", "APERF/MPERF unusable under this hypervisor or firmware", None),
    "topoext": ("sets", "AMD family 15h models 60h-6Fh: enabled through an MSR (amd.c)",
                lambda vendor, family: vendor == "AuthenticAMD" and family == 0x15),
    "x2apic": ("clears", "the APIC in xAPIC mode (nox2apic, no interrupt remapping)", None),
    "xsaves": ("clears", "AMD parts whose XSAVES Linux distrusts (amd.c)", None),
}

# Boot parameters that clear a flag (Documentation/admin-guide/kernel-parameters.txt).
BOOT_PARAMETERS = {"nosmap": "smap", "nosmep": "smep", "nofsgsbase": "fsgsbase", "nopku": "pku", "nox2apic": "x2apic",
                   "noxsave": "xsave", "noxsaveopt": "xsaveopt", "noxsaves": "xsaves", "nopcid": "pcid",
                   "noinvpcid": "invpcid", "no5lvl": "la57"}


def cleared_by_command_line(cmdline):
    """{flag: parameter} of what the kernel's command line switches off."""
    cleared = {}
    for word in cmdline.split():
        name, _, value = word.partition("=")
        if name in BOOT_PARAMETERS:
            cleared[BOOT_PARAMETERS[name]] = word
        elif name == "clearcpuid":
            for flag in value.split(","):
                cleared[flag] = word
    return cleared


def classify_flags(ours, kernel, witness, rows, vendor, family, cmdline="", boot_evidence=False):
    """Every flag on one side only: [(flag, side, class, reason)], side
    "cpureport" or "kernel". `witness` is the registers another reader
    (`cpuid -r`) took now; a CPUID bit is put down to the kernel only where
    they set it as our reading does, else it is unexplained."""
    vendor_bits = VENDOR_OF.get(vendor, 32)
    cleared = cleared_by_command_line(cmdline)
    out = []
    for flag in sorted(ours ^ kernel):
        side = "cpureport" if flag in ours else "kernel"
        if flag not in rows:
            out.append((flag, side, LINUX_OWN, LINUX_OWN_FLAGS.get(flag, "no CPUID bit of its own")))
            continue
        now = bit_in(witness, flag, rows, vendor_bits)
        if now != (flag in ours):
            out.append((flag, side, UNEXPLAINED, f"cpuid -r reads it as {'set' if now else 'clear'}, unlike us"))
            continue
        rule = KERNEL_RULES.get(flag)
        direction = "clears" if side == "cpureport" else "sets"
        if flag in cleared and side == "cpureport":
            out.append((flag, side, KERNEL_RULE, f"switched off on the command line ({cleared[flag]})"))
        elif rule and rule[0] == direction and (rule[2] is None or rule[2](vendor, family)):
            out.append((flag, side, KERNEL_RULE, rule[1]))
        elif side == "kernel":
            if bit_in(witness, flag, rows):
                out.append((flag, side, UNEXPLAINED, "the bit is set, but our table does not read it on this vendor"))
            else:
                out.append((flag, side, BOOT_VIEW, "CPUID clears it now; the kernel can only have seen it at boot"))
        elif boot_evidence:
            out.append((flag, side, BOOT_VIEW, "CPUID sets it now; the kernel booted under other answers"))
        else:
            out.append((flag, side, NOT_SHOWN, "its configuration or its version (older than the flag) leaves it out"))
    return out


def boot_time_evidence(classified, cpuinfo, brand):
    """Whether the kernel evidently booted under other CPUID answers: it
    shows a CPUID bit CPUID now clears, or a model name other than the
    brand string now."""
    name = cpuinfo.get("model name", "")
    return any(c[2] == BOOT_VIEW for c in classified) or bool(brand and name and name != brand)


def flag_report(ours, cpuinfo, witness, rows, cmdline, brand):
    """classify_flags with the evidence of a stale boot-time view applied."""
    vendor = cpuinfo.get("vendor_id", "")
    family = int(cpuinfo.get("cpu family", "0"))
    first = classify_flags(ours, cpuinfo["flags"], witness, rows, vendor, family, cmdline)
    evidence = boot_time_evidence(first, cpuinfo, brand)
    return classify_flags(ours, cpuinfo["flags"], witness, rows, vendor, family, cmdline, evidence), evidence


# --- Printing -------------------------------------------------------------------

def table(rows, header, indent="  "):
    widths = [max(len(str(r[i])) for r in [header, *rows]) for i in range(len(header))]
    return "\n".join(indent + "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip() for r in [header, *rows])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cpureport", default=DEFAULT_CPUREPORT, type=Path,
                        help="the Linux cpureport (default: the one scripts/report.sh builds)")
    parser.add_argument("--cpu", type=int, help="the processor to compare registers and flags on (default: the first)")
    args = parser.parse_args()
    if not args.cpureport.exists():
        sys.exit(f"compare_with_kernel: {args.cpureport} not found: build it first (bash scripts/report.sh)")

    topology = sysfs_topology()
    report = cpureport_json(args.cpureport, clock=True)
    cpu = args.cpu if args.cpu is not None else sorted(os.sched_getaffinity(0))[0]
    print(f"cpureport {args.cpureport}; Linux {os.uname().release}; {report['vendor_id']} {report['brand']}")

    print("\n== Logical processors: cpureport, sysfs, lscpu")
    sysfs, lscpu = sysfs_counts(topology), lscpu_counts()
    rows = [(key, report[key], sysfs[key], lscpu[key]) for key in ("packages", "cores", "logical_processors")]
    print(table(rows, ("per package", "cpureport", "sysfs", "lscpu")))
    print(f"  read {report['processors_read']} of {len(topology['online'])} online; offline: "
          f"cpureport {report['offline_processors'] or 'none'}, sysfs {topology['offline'] or 'none'}")
    others = [c for c in topology["online"] if c != cpu and c in os.sched_getaffinity(0)]
    if others:
        held = cpureport_json(args.cpureport, cpu=others[0])
        same = all(held[k] == report[k] for k in ("packages", "cores", "logical_processors"))
        print(f"  taskset -c {others[0]}: read {held['processors_read']}, counts "
              f"{'the same' if same else 'DIFFERENT: ' + str({k: held[k] for k in ('packages', 'cores')})}")

    print("\n== Placement: each [cpu N] header of --raw --all-processors against sysfs topology")
    dump = parse_own_dump(run([args.cpureport, "--raw", "--all-processors"]))
    wrong = [n for n, place in topology["cpus"].items() if dump.get(n, {}).get("placement") !=
             (0, place["package"], place["die"], place["core"])]
    print(f"  {len(topology['cpus']) - len(wrong)} of {len(topology['cpus'])} agree" +
          (f"; differ: {wrong}" if wrong else ""))

    try:
        witness = parse_cpuid_raw(run(["cpuid", "-1", "-r"], cpu))
        decoded = parse_cpuid_decoded(run(["cpuid", "-1"], cpu))
    except (OSError, RuntimeError) as error:
        witness, decoded = None, None
        print(f"\n== cpuid (Todd Allen's) is not available ({error}): apt-get install cpuid")
    ours_registers = cpureport_registers(args.cpureport, cpu)
    held = cpureport_json(args.cpureport, cpu=cpu)
    ours = set(held["features"])
    if witness is not None:
        common, differ = compare_registers(ours_registers, witness)
        print(f"\n== Registers on cpu {cpu}: cpureport --raw against cpuid -1 -r")
        print(f"  {common} leaves and subleaves read by both, {len(differ)} differ (APIC ID fields aside)")
        for leaf, subleaf, a, b in differ:
            print(f"  {leaf:08x}.{subleaf:x}: " + " ".join(f"{x:08x}" for x in a) + "  cpuid: " +
                  " ".join(f"{x:08x}" for x in b))
        checked = compare_with_cpuid_decoding(ours, decoded)
        print(f"\n== Flags on cpu {cpu} against cpuid's decoding: {len(checked)} of its lines map to our flags, "
              f"{sum(1 for c in checked if not c[4])} disagree")
        for section, description, value, flags, agrees in checked:
            if not agrees:
                print(f"  ({section}) {description} = {value}; cpureport: " +
                      ", ".join(f"{f} {'set' if f in ours else 'clear'}" for f in flags))

    cpuinfo = proc_cpuinfo(cpu)
    print(f"\n== Flags on cpu {cpu} against /proc/cpuinfo")
    if witness is None:
        print("  (needs cpuid's registers as the witness)")
    else:
        feature_table = feature_rows()
        cmdline = read("/proc/cmdline") or ""
        classified, evidence = flag_report(ours, cpuinfo, witness, feature_table, cmdline, held["brand"])
        print(f"  {len(ours & cpuinfo['flags'])} on both sides, {len(classified)} on one side only")
        if cpuinfo.get("model name") != held["brand"]:
            print(f"  the kernel's model name {cpuinfo.get('model name')!r} is not the brand now {held['brand']!r}")
        for klass in (UNEXPLAINED, BOOT_VIEW, KERNEL_RULE, NOT_SHOWN, LINUX_OWN):
            group = [c for c in classified if c[2] == klass]
            if group:
                print(f"  {klass}:")
                print(table([(f, "cpureport" if s == "cpureport" else "kernel", why) for f, s, _, why in group],
                            ("flag", "only in", "why"), indent="    "))

    print("\n== Caches of one package against sysfs")
    package = [c for c, p in topology["cpus"].items() if p["package"] == topology["cpus"][cpu]["package"]]
    kernel_caches = sysfs_caches(SYSFS_CPU, package)
    if kernel_caches is None:
        print(f"  the kernel publishes no caches ({SYSFS_CPU}/cpu{cpu}/cache is absent)")
    else:
        differences = compare_caches(report["caches"], kernel_caches)
        print(f"  {len(kernel_caches)} kinds in sysfs, {len(report['caches'])} here, "
              f"{len(differences)} differences")
        for line in differences:
            print(f"  {line}")

    print("\n== TSC rate")
    source = read("/sys/devices/system/clocksource/clocksource0/current_clocksource")
    print(f"  measured:           {report['tsc_robust_mhz']} MHz +/-{report['tsc_robust_ppm']} ppm, "
          f"against {report['tsc_reference']} (clocksource {source})")
    print(f"  kernel (cpureport): {report['tsc_kernel_mhz']} MHz ({report['tsc_kernel_source']})")
    try:
        from_log = kernel_tsc_from_log(run(["dmesg"]))
    except (OSError, RuntimeError):
        from_log = None
    print(f"  kernel (dmesg):     " + (f"{from_log[0]} MHz ({from_log[1]})" if from_log else "not in the log"))
    if report["tsc_robust_mhz"] and report["tsc_kernel_mhz"]:
        offset = (report["tsc_kernel_mhz"] / report["tsc_robust_mhz"] - 1) * 1e6
        print(f"  kernel - measured:  {offset:+.3f} ppm (the kernel keeps kHz: +/-"
              f"{0.0005 / report['tsc_kernel_mhz'] * 1e6:.2f} ppm)")


if __name__ == "__main__":
    main()
