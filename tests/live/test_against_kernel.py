"""The Linux cpureport against what this machine's kernel, lscpu and Todd
Allen's cpuid say, with scripts/compare_with_kernel.py's comparisons: what
must hold on any machine (a VM of 2 or 8 processors, as root or not),
whatever it differs in."""

import os
import shutil
import subprocess

import pytest

COUNTS = ("packages", "cores", "logical_processors")


@pytest.fixture(scope="module")
def topology(compare):
    return compare.sysfs_topology()


@pytest.fixture(scope="module")
def report(compare, cpureport):
    return compare.cpureport_json(cpureport, clock=True)


@pytest.fixture(scope="module")
def cpu():
    """The processor the register and flag comparisons are made on."""
    return min(os.sched_getaffinity(0))


@pytest.fixture(scope="module")
def witness(compare, cpu):
    """cpuid -1 -r's registers and cpuid -1's decoding, both on `cpu`."""
    assert shutil.which("cpuid"), "Todd Allen's cpuid is the witness: apt-get install cpuid (scripts/install-deps.sh)"
    return (compare.parse_cpuid_raw(compare.run(["cpuid", "-1", "-r"], cpu)),
            compare.parse_cpuid_decoded(compare.run(["cpuid", "-1"], cpu)))


@pytest.fixture(scope="module")
def ours(compare, cpureport, cpu):
    """Our registers and our report of processor `cpu` alone."""
    return compare.cpureport_registers(cpureport, cpu), compare.cpureport_json(cpureport, cpu=cpu)


def test_counts_are_the_kernels_and_lscpus(compare, report, topology):
    counts = {key: report[key] for key in COUNTS}
    assert counts == compare.sysfs_counts(topology)
    assert counts == compare.lscpu_counts()
    assert report["topology_basis"] == "os"
    assert report["processors_read"] == len(set(topology["online"]) & os.sched_getaffinity(0))
    assert report["offline_processors"] == topology["offline"]


def test_one_processor_readable_still_counts_the_whole_machine(compare, cpureport, report, topology):
    allowed = sorted(set(topology["online"]) & os.sched_getaffinity(0))
    if len(allowed) < 2:
        pytest.skip("one processor to run on: nothing to hold the process away from")
    held_to = 1 if 1 in allowed else allowed[1]
    done = subprocess.run(["taskset", "-c", str(held_to), cpureport, "--json", "--no-clock"], capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    held = compare.json.loads(done.stdout)
    assert held["processors_read"] == 1
    assert {key: held[key] for key in COUNTS} == compare.sysfs_counts(topology)
    for key in (*COUNTS, "caches", "core_types", "topology_basis"):
        assert held[key] == report[key], f"{key}: the whole machine's, as the unrestricted run says"
    unread = len(topology["online"]) - 1
    assert done.stderr.splitlines() == [
        f"cpureport: note: {unread} logical processors are outside this process's affinity and were not read"]


def test_each_processor_is_placed_as_sysfs_places_it_and_reads_back_alike(compare, cpureport, topology, tmp_path):
    text = compare.run([cpureport, "--raw", "--all-processors"])
    dump = compare.parse_own_dump(text)
    assert sorted(dump) == topology["online"]
    for number, place in topology["cpus"].items():
        assert dump[number]["placement"] == (0, place["package"], place["die"], place["core"]), f"cpu {number}"
    saved = tmp_path / "this-machine.txt"
    saved.write_text(text)
    live = compare.json.loads(compare.run([cpureport, "--json", "--no-clock"]))
    again = compare.json.loads(compare.run([cpureport, "--input", saved, "--json"]))
    origin = {"source", "file"}
    assert {k: v for k, v in again.items() if k not in origin} == {k: v for k, v in live.items() if k not in origin}


def test_registers_agree_with_cpuids_reading_of_the_same_processor(compare, witness, ours):
    common, differ = compare.compare_registers(ours[0], witness[0])
    assert differ == []
    leaves = {leaf for leaf, _ in ours[0]}
    assert {0, 1, 0x80000000} <= leaves and common >= len(ours[0]) // 2, "most leaves were read by both"


def test_every_bit_cpuid_decodes_agrees_with_our_flags(compare, witness, ours):
    checked = compare.compare_with_cpuid_decoding(set(ours[1]["features"]), witness[1])
    assert [c for c in checked if not c[4]] == []
    sections = {c[0] for c in checked}
    assert {"1/edx", "1/ecx"} <= sections, "cpuid's decoding was read"


def test_every_flag_we_decode_is_the_bit_cpuid_read(compare, source_dir, witness, ours):
    rows = compare.feature_rows(source_dir)
    vendor, vendor_bits = compare.vendor_of(witness[0])
    assert vendor == ours[1]["vendor_id"]
    features = set(ours[1]["features"])
    assert features <= set(rows)
    wrong = sorted(flag for flag in rows if compare.bit_in(witness[0], flag, rows, vendor_bits) != (flag in features))
    assert wrong == []


def test_every_difference_from_proc_cpuinfo_falls_in_a_documented_class(compare, source_dir, witness, ours, cpu):
    cpuinfo = compare.proc_cpuinfo(cpu)
    classified, _ = compare.flag_report(set(ours[1]["features"]), cpuinfo, witness[0],
                                        compare.feature_rows(source_dir), compare.read("/proc/cmdline") or "",
                                        ours[1]["brand"])
    assert [c for c in classified if c[2] == compare.UNEXPLAINED] == []
    documented = (source_dir / "docs/linux.md").read_text()
    for flag, side, klass, reason in classified:
        assert klass in documented, klass
    shown = {flag for flag, *_ in classified}
    assert shown == set(ours[1]["features"]) ^ cpuinfo["flags"], "every difference is shown, none hidden"


def test_caches_agree_with_sysfs_where_the_kernel_publishes_them(compare, report, topology, cpu):
    package = topology["cpus"][cpu]["package"]
    cpus = [n for n, place in topology["cpus"].items() if place["package"] == package]
    kernel = compare.sysfs_caches(compare.SYSFS_CPU, cpus)
    if kernel is None:
        pytest.skip("this kernel publishes no caches (no cpuN/cache in sysfs); test_comparisons.py checks the "
                    "comparison on written trees")
    assert compare.compare_caches(report["caches"], kernel) == []


def test_the_kernels_tsc_figure_is_the_one_it_gives(compare, report):
    assert report["tsc_reference"] == "CLOCK_MONOTONIC_RAW"
    assert report["tsc_robust_mhz"] > 0 and report["tsc_robust_ppm"] > 0
    assert report["tsc_mhz"] is None, "no ProcSpeedCalc on Linux"
    sysfs = compare.read("/sys/devices/system/cpu/cpu0/tsc_freq_khz")
    if sysfs:
        assert (report["tsc_kernel_mhz"], report["tsc_kernel_source"]) == (int(sysfs) / 1000, "sysfs tsc_freq_khz")
        return
    done = subprocess.run(["dmesg"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        pytest.skip(f"the kernel log cannot be read here: {done.stderr.strip()}")
    expected = compare.kernel_tsc_from_log(done.stdout)
    if expected is None:
        assert report["tsc_kernel_mhz"] is None and report["tsc_kernel_source"] is None
    else:
        assert (report["tsc_kernel_mhz"], report["tsc_kernel_source"]) == expected
