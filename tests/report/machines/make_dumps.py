#!/usr/bin/python3
"""Writes the machine dumps the picture's tests draw, leaf by leaf, into
tests/decode/dumps: whole machines of several packages, dies and core types,
each logical processor's answers made from its APIC ID by the rules its
vendor documents. Run it again after changing a machine here; the dumps it
writes are checked in, so the tests need no generator at build time.

Sources: Intel SDM vol. 2A, CPUID (leaf 1 EBX, leaf 4, leaf 7 EDX bit 15,
leaf 0xB, leaf 0x1A); AMD APM vol. 3 appendix E and the family 17h model
31h and family 1Ah PPRs (0x80000001 ECX bit 22, 0x80000005/6, 0x80000008
ECX, 0x8000001D, 0x8000001E, 0x80000026). The cache sizes and core counts
are the parts' published ones; register values other than those the
topology and caches need are plausible, not copied from any machine.

Usage: make_dumps.py [OUTPUT_DIR]
"""
import os
import sys


def brand_leaves(text):
    """Leaves 0x80000002-4: 48 bytes, NUL-padded, little-endian in EAX..EDX."""
    raw = text.encode('ascii').ljust(48, b'\0')
    words = [int.from_bytes(raw[i:i + 4], 'little') for i in range(0, 48, 4)]
    return {(0x80000002 + n, 0): tuple(words[4 * n:4 * n + 4]) for n in range(3)}


def vendor_leaf(max_leaf, vendor):
    b = vendor.encode('ascii')
    ebx, edx, ecx = (int.from_bytes(b[i:i + 4], 'little') for i in (0, 4, 8))
    return (max_leaf, ebx, ecx, edx)


def leaf4(cache_type, level, ways, line, size, sharing_ids, core_ids):
    """Intel leaf 4 (AMD 0x8000001D alike, core_ids 1): EAX type [4:0],
    level [7:5], self-initializing [8], sharing IDs - 1 [25:14], core IDs - 1
    [31:26]; EBX line - 1 [11:0], partitions - 1 [21:12], ways - 1 [31:22];
    ECX sets - 1."""
    sets = size // (ways * line)
    eax = cache_type | (level << 5) | (1 << 8) | ((sharing_ids - 1) << 14) | ((core_ids - 1) << 26)
    ebx = (line - 1) | ((ways - 1) << 22)
    return (eax, ebx, sets - 1, 0)


DATA, INSTRUCTION, UNIFIED = 1, 2, 3
KIB, MIB = 1024, 1024 * 1024


def intel_processor(p, m):
    """One Intel logical processor: `p` its place (apic, kind), `m` the machine."""
    apic, kind = p['apic'], p['kind']
    leaves = {}
    leaves[(0, 0)] = vendor_leaf(m['max_leaf'], 'GenuineIntel')
    # Leaf 1 EBX: initial APIC ID [31:24], logical processor IDs [23:16], CLFLUSH 8 qwords [15:8].
    ebx1 = ((apic & 0xFF) << 24) | (min(m['package_ids'], 255) << 16) | (8 << 8)
    leaves[(1, 0)] = (m['signature'], ebx1, 0x7FFAFBBF, 0xBFEBFBFF)  # EDX bit 28: HTT
    for n, c in enumerate(kind['caches']):
        leaves[(4, n)] = leaf4(*c, m['package_ids'] // 2)
    leaves[(4, len(kind['caches']))] = (0, 0, 0, 0)
    hybrid = 1 << 15 if m.get('hybrid') else 0
    leaves[(7, 0)] = (0, 0x029C6FBF, 0x00400004, 0xBC000400 | hybrid)
    # Leaf 0xB: SMT level (shift 1), core level (shift to the package), end.
    threads = kind['threads']
    leaves[(0xB, 0)] = (1, 2, 0x100, apic)
    leaves[(0xB, 1)] = (m['package_shift'], m['logical_per_package'], 0x201, apic)
    leaves[(0xB, 2)] = (0, 0, 0x2, apic)
    if m.get('hybrid'):
        leaves[(0x1A, 0)] = (kind['core_type'] << 24, 0, 0, 0)  # 0x40 Core, 0x20 Atom
    leaves[(0x80000000, 0)] = (0x80000008, 0, 0, 0)
    leaves[(0x80000001, 0)] = (0, 0, 0x121, 0x2C100800)
    leaves.update(brand_leaves(m['brand']))
    leaves[(0x80000006, 0)] = (0, 0, kind['l2_ext'], 0)
    leaves[(0x80000008, 0)] = (0x3027, 0, 0, 0)
    del threads
    return leaves


def amd_processor(p, m):
    """One AMD logical processor: `p` its place (apic, core, node, kind)."""
    apic, kind = p['apic'], p['kind']
    leaves = {}
    leaves[(0, 0)] = vendor_leaf(m['max_leaf'], 'AuthenticAMD')
    ebx1 = ((apic & 0xFF) << 24) | (m['logical_per_package'] << 16) | (8 << 8)
    leaves[(1, 0)] = (m['signature'], ebx1, 0x7ED8320B, 0x178BFBFF)  # EDX bit 28: HTT
    leaves[(7, 0)] = (0, 0x219C91A9, 0x00400004, 0)
    if m.get('leaf_b'):
        leaves[(0xB, 0)] = (1, 2, 0x100, apic)
        leaves[(0xB, 1)] = (m['package_shift'], m['logical_per_package'], 0x201, apic)
        leaves[(0xB, 2)] = (0, 0, 0x2, apic)
    leaves[(0x80000000, 0)] = (m['max_extended'], 0, 0, 0)
    # 0x80000001 ECX bit 22: TopologyExtensions (0x8000001D/E); bit 1 CmpLegacy.
    leaves[(0x80000001, 0)] = (m['signature'], 0, 0x75C237FF, 0x2FD3FBFF)
    leaves.update(brand_leaves(m['brand']))
    l1d, l1i = kind['caches'][0], kind['caches'][1]
    # 0x80000005 ECX/EDX: size KiB [31:24], ways [23:16], lines per tag [15:8], line [7:0].
    leaves[(0x80000005, 0)] = (0xFF40FF40, 0xFF40FF40, ((l1d[4] // KIB) << 24) | (l1d[2] << 16) | 0x140,
                               ((l1i[4] // KIB) << 24) | (l1i[2] << 16) | 0x140)
    # 0x80000006 ECX: L2 KiB [31:16], ways code [15:12] (8: 16 ways, 6: 8 ways), line; EDX: L3 total in 512 KiB.
    l2 = kind['caches'][2]
    leaves[(0x80000006, 0)] = (0, 0, ((l2[4] // KIB) << 16) | (kind['l2_code'] << 12) | 0x40,
                               ((m['l3_total'] // (512 * KIB)) << 18) | 0x9040)
    # 0x80000008 ECX: APIC ID size [15:12], threads in the package - 1 [7:0].
    leaves[(0x80000008, 0)] = (0x3030, 0, (m['package_shift'] << 12) | (m['logical_per_package'] - 1), 0)
    for n, c in enumerate(kind['caches']):
        leaves[(0x8000001D, n)] = leaf4(*c, 1)
    leaves[(0x8000001D, len(kind['caches']))] = (0, 0, 0, 0)
    # 0x8000001E: extended APIC ID; EBX core ID [7:0], threads per core - 1 [15:8]; ECX node ID [7:0].
    leaves[(0x8000001E, 0)] = (apic, (1 << 8) | p['core'], p['node'], 0)
    if m.get('hybrid'):
        # 0x80000026 subleaf 0, the SMT level: EAX heterogeneous cores [30], shift [4:0];
        # EBX core type [31:28] (0 performance, 1 efficiency), logical processors [15:0];
        # ECX level type [15:8] (1: core); EDX the extended APIC ID.
        leaves[(0x80000026, 0)] = ((1 << 30) | 1, (kind['core_type'] << 28) | 2, 0x100, apic)
    return leaves


def xeon_2s():
    """Two Xeon E5-2620 v4 (Broadwell-EP, family 6 model 4Fh): 8 cores and 16
    threads each; leaf 0xB: SMT shift 1, package shift 5; APIC ID =
    package << 5 | core << 1 | thread. Numbered as Linux does: every core's
    first thread, package by package, then the second threads."""
    kind = {'threads': 2, 'l2_ext': 0x01006040,
            'caches': [(DATA, 1, 8, 64, 32 * KIB, 2), (INSTRUCTION, 1, 8, 64, 32 * KIB, 2),
                       (UNIFIED, 2, 8, 64, 256 * KIB, 2), (UNIFIED, 3, 20, 64, 20 * MIB, 32)]}
    m = {'max_leaf': 0xB, 'signature': 0x000406F1, 'package_ids': 32, 'package_shift': 5,
         'logical_per_package': 16, 'brand': 'Intel(R) Xeon(R) CPU E5-2620 v4 @ 2.10GHz'}
    places = [{'apic': (s << 5) | (c << 1) | t, 'kind': kind} for t in range(2) for s in range(2) for c in range(8)]
    return m, places, intel_processor, 'Two Xeon E5-2620 v4 (Broadwell-EP): 2 packages of 8 cores, 2 threads each'


def epyc_2s():
    """Two EPYC 7262 (Rome, family 17h model 31h): 8 cores with 2 threads
    each, on 4 CCDs of 2 CCXs with one core enabled, each CCX its own 16 MiB
    L3 (0x8000001D L3: 8 sharing IDs); APIC ID = package << 7 | CCD << 4 |
    CCX << 3 | thread (0x80000008 ECX APIC ID size 7)."""
    l1d, l1i = (DATA, 1, 8, 64, 32 * KIB, 2), (INSTRUCTION, 1, 8, 64, 32 * KIB, 2)
    kind = {'l2_code': 6, 'caches': [l1d, l1i, (UNIFIED, 2, 8, 64, 512 * KIB, 2), (UNIFIED, 3, 16, 64, 16 * MIB, 8)]}
    m = {'max_leaf': 0x10, 'max_extended': 0x8000001E, 'signature': 0x00830F10, 'package_shift': 7,
         'logical_per_package': 16, 'l3_total': 128 * MIB, 'brand': 'AMD EPYC 7262 8-Core Processor'}
    places = []
    for s in range(2):
        for ccd in range(4):
            for ccx in range(2):
                for t in range(2):
                    core = ccd * 2 + ccx
                    places.append({'apic': (s << 7) | (ccd << 4) | (ccx << 3) | t, 'core': core, 'node': s,
                                   'kind': kind})
    return m, places, amd_processor, 'Two EPYC 7262 (Rome): 2 packages of 8 CCXs with one core each, 2 threads per core'


def raptor_lake():
    """Core i5-13600K (Raptor Lake-S, family 6 model B7h): 6 performance
    cores (Raptor Cove, 2 threads, 2 MiB L2 each) and 8 efficiency cores
    (Gracemont, 2 modules of 4 sharing a 4 MiB L2), one 24 MiB L3. APIC IDs:
    performance core c at 8c + thread, efficiency module m's cores at
    64 + 8m + 2k; leaf 0xB package shift 7."""
    p_kind = {'threads': 2, 'core_type': 0x40, 'l2_ext': 0x08007040,
              'caches': [(DATA, 1, 12, 64, 48 * KIB, 2), (INSTRUCTION, 1, 8, 64, 32 * KIB, 2),
                         (UNIFIED, 2, 16, 64, 2 * MIB, 2), (UNIFIED, 3, 12, 64, 24 * MIB, 128)]}
    e_kind = {'threads': 1, 'core_type': 0x20, 'l2_ext': 0x10008040,
              'caches': [(DATA, 1, 8, 64, 32 * KIB, 2), (INSTRUCTION, 1, 8, 64, 64 * KIB, 2),
                         (UNIFIED, 2, 16, 64, 4 * MIB, 8), (UNIFIED, 3, 12, 64, 24 * MIB, 128)]}
    m = {'max_leaf': 0x1A, 'signature': 0x000B0671, 'package_ids': 128, 'package_shift': 7, 'hybrid': True,
         'logical_per_package': 20, 'brand': '13th Gen Intel(R) Core(TM) i5-13600K'}
    places = [{'apic': 8 * c + t, 'kind': p_kind} for c in range(6) for t in range(2)]
    places += [{'apic': 64 + 8 * mod + 2 * k, 'kind': e_kind} for mod in range(2) for k in range(4)]
    return m, places, intel_processor, 'Core i5-13600K (Raptor Lake-S): 6 performance cores with 2 threads, 8 efficiency cores'


def meteor_lake():
    """Core Ultra 7 155H (Meteor Lake, family 6 model AAh): 6 performance
    cores (Redwood Cove, 2 threads, 2 MiB L2), 8 efficiency cores (Crestmont,
    2 modules of 4 sharing 2 MiB) on the compute tile's 24 MiB L3, and 2
    low-power efficiency cores on the SoC tile sharing a 2 MiB L2 with no
    share in the L3 (their leaf 4 lists no L3). APIC IDs: performance core
    c at 8c + thread, efficiency module m at 64 + 8m + 2k, the low-power
    module at 96 + 2k."""
    l3 = (UNIFIED, 3, 12, 64, 24 * MIB, 128)
    p_kind = {'threads': 2, 'core_type': 0x40, 'l2_ext': 0x08007040,
              'caches': [(DATA, 1, 12, 64, 48 * KIB, 2), (INSTRUCTION, 1, 16, 64, 64 * KIB, 2),
                         (UNIFIED, 2, 16, 64, 2 * MIB, 2), l3]}
    e_caches = [(DATA, 1, 8, 64, 32 * KIB, 2), (INSTRUCTION, 1, 8, 64, 64 * KIB, 2), (UNIFIED, 2, 16, 64, 2 * MIB, 8)]
    e_kind = {'threads': 1, 'core_type': 0x20, 'l2_ext': 0x08008040, 'caches': e_caches + [l3]}
    lp_kind = {'threads': 1, 'core_type': 0x20, 'l2_ext': 0x08008040, 'caches': e_caches}
    m = {'max_leaf': 0x1A, 'signature': 0x000A06A4, 'package_ids': 128, 'package_shift': 7, 'hybrid': True,
         'logical_per_package': 22, 'brand': 'Intel(R) Core(TM) Ultra 7 155H'}
    places = [{'apic': 8 * c + t, 'kind': p_kind} for c in range(6) for t in range(2)]
    places += [{'apic': 64 + 8 * mod + 2 * k, 'kind': e_kind} for mod in range(2) for k in range(4)]
    places += [{'apic': 96 + 2 * k, 'kind': lp_kind} for k in range(2)]
    return m, places, intel_processor, ('Core Ultra 7 155H (Meteor Lake): 6 performance, 8 efficiency and '
                                        '2 low-power efficiency cores')


def strix_point():
    """Ryzen AI 9 HX 370 (Strix Point, family 1Ah model 24h): 4 Zen 5 cores
    on a 16 MiB L3 and 8 Zen 5c cores on an 8 MiB L3, 2 threads each, 1 MiB
    L2 per core. 0x80000026 types the cores (0 performance, 1 efficiency);
    APIC IDs: Zen 5 core c at 2c + thread (the L3 shares 8 IDs), Zen 5c core
    c at 16 + 2c + thread (16 IDs); package shift 5."""
    l1 = [(DATA, 1, 12, 64, 48 * KIB, 2), (INSTRUCTION, 1, 8, 64, 32 * KIB, 2), (UNIFIED, 2, 16, 64, 1 * MIB, 2)]
    p_kind = {'core_type': 0, 'l2_code': 8, 'caches': l1 + [(UNIFIED, 3, 16, 64, 16 * MIB, 8)]}
    e_kind = {'core_type': 1, 'l2_code': 8, 'caches': l1 + [(UNIFIED, 3, 16, 64, 8 * MIB, 16)]}
    m = {'max_leaf': 0x10, 'max_extended': 0x80000026, 'signature': 0x00B20F40, 'package_shift': 5, 'hybrid': True,
         'leaf_b': True, 'logical_per_package': 24, 'l3_total': 24 * MIB,
         'brand': 'AMD Ryzen AI 9 HX 370 w/ Radeon 890M'}
    places = [{'apic': 2 * c + t, 'core': c, 'node': 0, 'kind': p_kind} for c in range(4) for t in range(2)]
    places += [{'apic': 16 + 2 * c + t, 'core': 8 + c, 'node': 0, 'kind': e_kind} for c in range(8) for t in range(2)]
    return m, places, amd_processor, 'Ryzen AI 9 HX 370 (Strix Point): 4 Zen 5 and 8 Zen 5c cores, 2 threads each'


def epyc_2s_large():
    """Two EPYC 7302 (Rome): 16 cores with 2 threads each, on 4 CCDs of 2
    CCXs with 2 cores enabled, each CCX a 16 MiB L3: 64 logical processors,
    more than the picture draws one by one. APIC ID = package << 7 | CCD << 4
    | CCX << 3 | core << 1 | thread."""
    l1d, l1i = (DATA, 1, 8, 64, 32 * KIB, 2), (INSTRUCTION, 1, 8, 64, 32 * KIB, 2)
    kind = {'l2_code': 6, 'caches': [l1d, l1i, (UNIFIED, 2, 8, 64, 512 * KIB, 2), (UNIFIED, 3, 16, 64, 16 * MIB, 8)]}
    m = {'max_leaf': 0x10, 'max_extended': 0x8000001E, 'signature': 0x00830F10, 'package_shift': 7,
         'logical_per_package': 32, 'l3_total': 128 * MIB, 'brand': 'AMD EPYC 7302 16-Core Processor'}
    places = []
    for s in range(2):
        for ccd in range(4):
            for ccx in range(2):
                for c in range(2):
                    for t in range(2):
                        places.append({'apic': (s << 7) | (ccd << 4) | (ccx << 3) | (c << 1) | t,
                                       'core': ccd * 4 + ccx * 2 + c, 'node': s, 'kind': kind})
    return m, places, amd_processor, 'Two EPYC 7302 (Rome): 2 packages of 8 CCXs with 2 cores each, 2 threads per core'


# Too large to compile into the tests (tests/decode/support/embed_dumps.py):
# the picture's tests write these where they run.
LARGE = {'epyc_7302_2s': epyc_2s_large}

MACHINES = {
    'xeon_e5_2620v4_2s': xeon_2s,
    'epyc_7262_2s': epyc_2s,
    'core_i5_13600k': raptor_lake,
    'core_ultra_7_155h': meteor_lake,
    'ryzen_ai_9_hx_370': strix_point,
}


# Leaves the processors announce (within their maximum leaves) that the
# picture does not need: answered with zeros, as a part without those
# features answers, so that reading the dump warns of nothing missing.
QUIET = [(6, 0), (0xD, 0), (0xD, 1), (0xF, 0), (0x10, 0), (0x80000007, 0), (0x8000000A, 0), (0x8000001F, 0),
         (0x80000022, 0)]


def dump_text(name, make):
    m, places, processor, summary = make()
    lines = ['# %s: a whole machine made leaf by leaf by tests/report/machines/make_dumps.py' % name,
             '# (see its sources); not a recording. %s.' % summary]
    for number, p in enumerate(places):
        lines.append('[cpu %d]' % number)
        leaves = processor(p, m)
        top = {0: leaves[(0, 0)][0], 0x80000000: leaves[(0x80000000, 0)][0]}
        for leaf, sub in QUIET:
            if leaf <= top[leaf & 0x80000000]:
                leaves.setdefault((leaf, sub), (0, 0, 0, 0))
        for (leaf, sub), regs in sorted(leaves.items()):
            lines.append('CPUID %08x.%x: %08x %08x %08x %08x' % ((leaf, sub) + tuple(regs)))
    return '\n'.join(lines) + '\n'


def main(out=None):
    out = out or os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'decode', 'dumps')
    for name, make in MACHINES.items():
        with open(os.path.join(out, name + '.txt'), 'w') as f:
            f.write(dump_text(name, make))


if __name__ == '__main__':
    main(*sys.argv[1:])
