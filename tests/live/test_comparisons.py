"""scripts/compare_with_kernel.py's comparisons on what the tests write: sysfs
cache trees of machines this one is not, the reasons a flag may be on one
side only, and the readers of the witnesses' text. What holds here holds on
any machine, so it runs on every one."""

from pathlib import Path

import pytest

FIXTURES = Path(__file__).parent / "sysfs_caches"


def write_tree(fixture, root):
    """A recorded cache tree (one line per cpuN/cache/indexM folder, its files
    as name=value) written out as sysfs lays it out."""
    for line in (FIXTURES / fixture).read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        cpu, index, *files = line.split()
        folder = root / cpu / "cache" / index
        folder.mkdir(parents=True)
        for item in files:
            name, _, value = item.partition("=")
            (folder / name).write_text(value + "\n")
    return root


def cache(level, kind, size_kb, ways, shared_by, instances, line_bytes=64):
    return {"level": level, "type": kind, "size_kb": size_kb, "ways": ways, "line_bytes": line_bytes,
            "shared_by": shared_by, "instances": instances}


# What cpureport gives for each recorded machine when it reads it right.
INTEL = [cache(1, "data", 32, 8, 2, 2), cache(1, "instruction", 32, 8, 2, 2), cache(2, "unified", 256, 4, 2, 2),
         cache(3, "unified", 3072, 12, 4, 1)]
AMD = [cache(1, "data", 32, 8, 1, 8), cache(1, "instruction", 32, 8, 1, 8), cache(2, "unified", 512, 8, 1, 8),
       cache(3, "unified", 16384, 16, 4, 2)]
HYBRID = [cache(1, "data", 48, 12, 1, 2), cache(1, "data", 32, 8, 1, 4), cache(1, "instruction", 32, 8, 1, 2),
          cache(1, "instruction", 64, 8, 1, 4), cache(2, "unified", 1280, 10, 1, 2), cache(2, "unified", 2048, 16, 4, 1),
          cache(3, "unified", 12288, 12, 6, 1)]


def changed(caches, at, **fields):
    out = [dict(c) for c in caches]
    out[at].update(fields)
    return out


CACHE_CASES = [
    ("intel_2c4t.txt", range(4), INTEL, []),
    ("amd_two_l3.txt", range(8), AMD, []),
    # AMD's leaf 0x80000006 alone gives the L3 as the package's total, copies unknown.
    ("amd_two_l3.txt", range(8), changed(AMD, 3, size_kb=32768, shared_by=None, instances=None), []),
    ("amd_two_l3.txt", range(8), changed(AMD, 3, size_kb=16384, shared_by=None, instances=None),
     ["L3 unified 16384 KiB: size_kb 16384 here, 16384 in sysfs x 2 copies"]),
    # Two kinds of one level and type are paired by size; sysfs has no ways here, so none are compared.
    ("hybrid_2p4e.txt", range(6), HYBRID, []),
    ("hybrid_2p4e.txt", range(6), changed(HYBRID, 5, shared_by=2, instances=2),
     ["L2 unified 2048 KiB: shared_by 2 here, 4 in sysfs", "L2 unified 2048 KiB: instances 2 here, 1 in sysfs"]),
    ("intel_2c4t.txt", range(4), changed(INTEL, 0, ways=4), ["L1 data 32 KiB: ways 4 here, 8 in sysfs"]),
    ("intel_2c4t.txt", range(4), changed(INTEL, 3, shared_by=2, instances=2),
     ["L3 unified 3072 KiB: shared_by 2 here, 4 in sysfs", "L3 unified 3072 KiB: instances 2 here, 1 in sysfs"]),
    ("intel_2c4t.txt", range(4), changed(INTEL, 2, line_bytes=128), ["L2 unified 256 KiB: line_bytes 128 here, 64 in sysfs"]),
    ("intel_2c4t.txt", range(4), INTEL[:3], ["L3 unified 3072 KiB: sysfs only"]),
    ("intel_2c4t.txt", range(4), INTEL + [cache(4, "unified", 65536, 16, 4, 1)], ["L4 unified 65536 KiB: cpureport only"]),
    # One package of a bigger machine: only its processors count.
    ("amd_two_l3.txt", range(4), AMD, ["L1 data 32 KiB: instances 8 here, 4 in sysfs",
                                       "L1 instruction 32 KiB: instances 8 here, 4 in sysfs",
                                       "L2 unified 512 KiB: instances 8 here, 4 in sysfs",
                                       "L3 unified 16384 KiB: instances 2 here, 1 in sysfs"]),
]


@pytest.mark.parametrize("fixture,cpus,ours,differences", CACHE_CASES)
def test_caches_are_compared_field_by_field_with_a_written_tree(compare, tmp_path, fixture, cpus, ours, differences):
    kernel = compare.sysfs_caches(write_tree(fixture, tmp_path), cpus)
    assert compare.compare_caches(ours, kernel) == differences


def test_a_kernel_that_publishes_no_caches_is_said_to(compare, tmp_path):
    (tmp_path / "cpu0" / "topology").mkdir(parents=True)
    assert compare.sysfs_caches(tmp_path, [0]) is None


# Registers for classify_flags: an AMD family 1Ah part whose leaf 1 sets
# SSE4.2 and nothing of x2APIC, leaf 7 AVX2, SMEP and SMAP, and 0x80000001
# SSE4A; the kernel's view and our reading vary by case.
AMD_VENDOR = (0x10, 0x68747541, 0x444D4163, 0x69746E65)  # "AuthenticAMD" in EBX, EDX, ECX


def registers(changes=None):
    regs = {(0, 0): AMD_VENDOR, (1, 0): (0x00B00F21, 0, 1 << 20, 0), (7, 0): (0, (1 << 5) | (1 << 7) | (1 << 20), 0, 0),
            (0x80000000, 0): (0x80000021, 0, 0, 0), (0x80000001, 0): (0, 0, 1 << 6, 0)}
    regs.update(changes or {})
    return regs


BASE = {"sse4_2", "avx2", "smep", "smap", "sse4a"}
NAME = "AMD EPYC"  # the brand string now, and the kernel's model name unless a case says otherwise
INTEL = (0x16, 0x756E6547, 0x6C65746E, 0x49656E69)  # "GenuineIntel"
FLAG_CASES = [
    # what, our flags, the kernel's, the witness's registers, command line, family, the kernel's model name, expected
    ("the kernel shows a bit CPUID now clears", BASE, BASE | {"x2apic"}, registers(), "", 0x1A, NAME,
     [("x2apic", "kernel", "BOOT_VIEW")]),
    ("CPUID sets a bit the kernel hides, and nothing says why", BASE, BASE - {"smep"}, registers(), "", 0x1A, NAME,
     [("smep", "cpureport", "NOT_SHOWN")]),
    ("the same beside a bit only the boot-time answers can have given", BASE, (BASE - {"smep"}) | {"x2apic"},
     registers(), "", 0x1A, NAME, [("smep", "cpureport", "BOOT_VIEW"), ("x2apic", "kernel", "BOOT_VIEW")]),
    ("the same where the kernel's model name is not the brand now", BASE, BASE - {"smep"}, registers(), "", 0x1A,
     "AMD EPYC Processor (with IBPB)", [("smep", "cpureport", "BOOT_VIEW")]),
    ("a boot parameter switched it off", BASE, BASE - {"smap"}, registers(), "quiet nosmap", 0x1A, NAME,
     [("smap", "cpureport", "KERNEL_RULE")]),
    ("clearcpuid names it", BASE, BASE - {"avx2"}, registers(), "clearcpuid=avx2,sse4a", 0x1A, NAME,
     [("avx2", "cpureport", "KERNEL_RULE")]),
    ("Linux's own flags", BASE, BASE | {"rep_good", "some_future_flag"}, registers(), "", 0x1A, NAME,
     [("rep_good", "kernel", "LINUX_OWN"), ("some_future_flag", "kernel", "LINUX_OWN")]),
    ("a rule for one family only", BASE, BASE | {"topoext"}, registers(), "", 0x15, NAME,
     [("topoext", "kernel", "KERNEL_RULE")]),
    ("the rule's family is not this one", BASE, BASE | {"topoext"}, registers(), "", 0x1A, NAME,
     [("topoext", "kernel", "BOOT_VIEW")]),
    ("our reading disagrees with the witness", BASE, BASE - {"avx2"}, registers({(7, 0): (0, 1 << 7 | 1 << 20, 0, 0)}),
     "", 0x1A, NAME, [("avx2", "cpureport", "UNEXPLAINED")]),
    # SSE4A is AMD's: on an Intel part the bit is reserved, we do not read it, and a kernel that shows it is a puzzle.
    ("the bit is set where our table does not read it on this vendor", BASE - {"sse4a"}, BASE,
     registers({(0, 0): INTEL}), "", 6, NAME, [("sse4a", "kernel", "UNEXPLAINED")]),
]


@pytest.mark.parametrize("what,ours,kernel,witness,cmdline,family,model_name,expected", FLAG_CASES,
                         ids=[c[0] for c in FLAG_CASES])
def test_every_flag_on_one_side_gets_its_reason(compare, source_dir, what, ours, kernel, witness, cmdline, family,
                                                 model_name, expected):
    rows = compare.feature_rows(source_dir)
    vendor, _ = compare.vendor_of(witness)
    cpuinfo = {"vendor_id": vendor, "cpu family": str(family), "flags": kernel, "model name": model_name}
    classified, _ = compare.flag_report(ours, cpuinfo, witness, rows, cmdline, NAME)
    assert [(flag, side, klass) for flag, side, klass, _ in classified] == \
        [(flag, side, getattr(compare, klass)) for flag, side, klass in expected]


def test_the_docs_name_every_reason_the_tool_gives(compare, source_dir):
    text = (source_dir / "docs/linux.md").read_text()
    for klass in (compare.LINUX_OWN, compare.KERNEL_RULE, compare.BOOT_VIEW, compare.NOT_SHOWN, compare.UNEXPLAINED):
        assert klass in text, klass
    for flag in [*compare.LINUX_OWN_FLAGS, *compare.KERNEL_RULES, *compare.BOOT_PARAMETERS]:
        assert f"`{flag}`" in text, flag


def test_cpuids_names_map_to_flags_our_table_decodes(compare, source_dir):
    rows = compare.feature_rows(source_dir)
    assert len(rows) == 256 and sum(len(r) for r in rows.values()) == 262, "every row of feature_table.cpp is read"
    named = {flag for flags in compare.CPUID_NAMES.values() for flag in flags if flag != compare.SEVERAL}
    assert named <= set(rows), sorted(named - set(rows))
    assert not set(compare.LINUX_OWN_FLAGS) & set(rows), "a flag our table decodes is no Linux-own flag"


CPUID_TEXT = """CPU:
   feature information (1/ecx):
      SSE4.2 extensions                       = true
      x2APIC: extended xAPIC support          = false
   miscellaneous (1/ebx):
      process local APIC physical ID = 0x11 (17)
   extended feature flags (7):
      IBRS/IBPB: indirect branch restrictions  = false
      STIBP: 1 thr indirect branch predictor   = true
   XSAVE features (0xd/0):
      XCR0 valid bit field mask               = 0x00000000000000e7
         x87 state                            = true
      XSAVEOPT instruction                    = true
   hypervisor_id (0x40000000) = "bhyve bhyve "
      looks like a flag  = true
"""


def test_cpuids_decoding_is_read_by_section_and_compared_by_its_rules(compare):
    decoded = compare.parse_cpuid_decoded(CPUID_TEXT)
    assert decoded == {("1/ecx", "SSE4.2 extensions"): True, ("1/ecx", "x2APIC: extended xAPIC support"): False,
                       ("7", "IBRS/IBPB: indirect branch restrictions"): False,
                       ("7", "STIBP: 1 thr indirect branch predictor"): True, ("0xd/0", "XSAVEOPT instruction"): True}
    # ibpb and ibrs come from AMD's bits too: cpuid's false for Intel's proves nothing.
    checked = compare.compare_with_cpuid_decoding({"sse4_2", "ibpb", "ibrs", "stibp", "xsaveopt"}, decoded)
    assert all(row[4] for row in checked), checked
    checked = compare.compare_with_cpuid_decoding({"sse4_2", "x2apic", "xsaveopt"}, decoded)
    assert [(row[1], row[4]) for row in checked if not row[4]] == [
        ("x2APIC: extended xAPIC support", False), ("STIBP: 1 thr indirect branch predictor", False)]


def test_registers_are_compared_apic_ids_aside(compare):
    raw = compare.parse_cpuid_raw("CPU:\n   0x00000001 0x00: eax=0x00b00f21 ebx=0x11fe0800 ecx=0xfed83203 edx=0x178bfbff\n"
                                  "   0x0000000b 0x00: eax=0x00000000 ebx=0x00000001 ecx=0x00000100 edx=0x00000011\n")
    ours = {(1, 0): (0x00B00F21, 0xB4FE0800, 0xFED83203, 0x178BFBFF), (0xB, 0): (0, 1, 0x100, 0xB4)}
    assert compare.compare_registers(ours, raw) == (2, [])
    ours[(1, 0)] = (0x00B00F21, 0xB4FE0801, 0xFED83203, 0x178BFBFF)
    assert compare.compare_registers(ours, raw)[1] == [(1, 0, ours[(1, 0)], raw[(1, 0)])]


def test_the_kernels_tsc_line_is_found_in_dmesg_text(compare):
    text = ("[    0.000000] Linux version 6.1.0\n[    0.000519] tsc: Detected 2096.012 MHz processor\n"
            "[    1.500000] tsc: Refined TSC clocksource calibration: 2095.998 MHz\n")
    assert compare.kernel_tsc_from_log(text) == (2095.998, "kernel log: refined calibration")
    assert compare.kernel_tsc_from_log(text.splitlines()[1]) == (2096.012, "kernel log: detected processor")
    assert compare.kernel_tsc_from_log("[    0.1] nothing of the TSC\n") is None
