"""The other ways in: an hwloc-gather-cpuid folder by path, answers a
program collected (from_registers), and this machine read live, each held
to cpureport's record of the same machine."""

import dataclasses

import pytest

import cpuprobe
from conftest import read_processors

EIGHT = "tests/decode/dumps/amd_family_1ah_vm_all.txt"  # eight processors, no placement
ONE = "tests/decode/dumps/intel_xeon_kvm.txt"
HYBRID = "tests/decode/corpus/intel/x86-64/raptor-cove/intel-core-i5-14600k.txt"  # two core types, 20 processors


def hwloc_folder(folder, processors, broken_line=""):
    """The processors as hwloc-gather-cpuid writes a machine: a file per
    logical processor, each line the inputs (a mask of the registers given:
    1 EAX, 4 ECX) and the answer; `broken_line` ends processor 1's file."""
    folder.mkdir()
    (folder / "hwloc-cpuid-info").write_text("Architecture: x86\n")
    for number, answers in enumerate(processors):
        lines = [f"5 {leaf:x} 0 {subleaf:x} 0 => {eax:x} {ebx:x} {ecx:x} {edx:x}\n"
                 for (leaf, subleaf), (eax, ebx, ecx, edx) in sorted(answers.items())]
        lines += [broken_line] if number == 1 else []
        (folder / f"pu{number}").write_text("# mask e[abcd]x => e[abcd]x\n" + "".join(lines))
    return folder


def test_hwloc_folder_by_path_is_cpureports_record(source_dir, cpureport, tmp_path):
    original = cpuprobe.decode_dump(source_dir / EIGHT)
    processors = read_processors(original.raw())
    folder = hwloc_folder(tmp_path / "node17", processors, broken_line="5 4 0 1 0 => 1c004122 1c0003f\n")
    machine = cpuprobe.decode_dump(str(folder))
    assert [dataclasses.asdict(machine)] == cpureport.records("--input", folder)
    # The line cut short is a warning on its line of its file.
    line = len(processors[1]) + 2
    assert [(w.file, w.line) for w in machine.warnings if not w.decoding] == [("pu1", line)]
    assert (machine.processors_read, machine.features, machine.caches) == \
        (8, original.features, original.caches)


def test_from_registers_is_the_dump_they_were_read_from(source_dir):
    for dump in (source_dir / EIGHT, source_dir / ONE, source_dir / HYBRID):
        machine = cpuprobe.decode_dump(dump)
        built = cpuprobe.from_registers(read_processors(machine.raw()))
        expected = dataclasses.asdict(machine)
        # Answers carry no text: no source, no name, no warnings about lines.
        expected.update(source="", file=None, machine=None, warnings=[w for w in expected["warnings"]
                                                                       if w["decoding"]])
        assert dataclasses.asdict(built) == expected, dump
        assert built.raw() == machine.raw()


def test_from_registers_refuses_what_is_no_machine():
    with pytest.raises(cpuprobe.Error) as refused:
        cpuprobe.from_registers([{(1, 0): (0, 0, 0, 0)}])  # no leaf 0
    assert refused.value.status == "dump" and refused.value.reason
    with pytest.raises(ValueError):
        cpuprobe.from_registers([{(0, 0): (1 << 32, 0, 0, 0)}])
    with pytest.raises(TypeError):
        cpuprobe.from_registers({(0, 0): (0, 0, 0, 0)})


# What a live record says of the machine that does not move from run to
# run (the clock and the order processors are visited in are left out).
STEADY = ["vendor", "vendor_id", "brand", "uarch", "codename", "family", "model", "stepping", "hypervisor_present",
          "max_leaf", "max_extended_leaf", "packages", "cores", "logical_processors", "topology_basis",
          "processors_read", "offline_processors", "core_types", "caches", "features", "invariant_tsc"]


def test_live_is_cpureports_live_record(cpureport):
    machine = cpuprobe.live()
    [record] = cpureport.records("--no-clock")
    fields = dataclasses.asdict(machine)
    assert {k: fields[k] for k in STEADY} == {k: record[k] for k in STEADY}
    assert machine.source == record["source"] == "live"
    assert machine.tsc_mhz is None and machine.tsc_robust_mhz is None  # no clock is measured
    # Its answers, as a dump, are the same machine.
    again = cpuprobe.decode_dump(machine.raw())
    assert {k: getattr(again, k) for k in STEADY} == {k: getattr(machine, k) for k in STEADY}
