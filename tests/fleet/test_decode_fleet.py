"""decode_fleet.py over a fleet folder of our own dumps on a local Dask
cluster of two workers: its JSON Lines are cpureport --json --input's
records for the same folder, record for record in any order, refused files
included; its summary counts the machines per vendor and uarch."""

import collections
import csv
import json
import shutil
import subprocess

import pytest

REFUSED = {"broken/leaf-twice.txt": "CPUID 00000000.0: 0000000d 68747541 444d4163 69746e65\n"
                                    "CPUID 00000000.0: 0000000e 68747541 444d4163 69746e65\n",
           "broken/empty.txt": "",
           "broken/prose.txt": "Nothing here is a dump.\n"}


def hwloc_processor(apic):
    """One processor's file of a made-up AMD machine, as hwloc-gather-cpuid writes it."""
    return ("# mask e[abcd]x => e[abcd]x\n"
            "1 0 0 0 0 => d 68747541 444d4163 69746e65\n"
            f"1 1 0 0 0 => a20f12 {apic << 24 | 0x40800:x} 7ef8320b 178bfbff\n"
            "1 80000000 0 0 0 => 80000008 68747541 444d4163 69746e65\n"
            "1 80000008 0 0 0 => 3030 0 1 0\n")


@pytest.fixture(scope="session")
def fleet(source_dir, cpureport, tmp_path_factory):
    """A fleet's folder: the decode tests' dumps, the corpus in its vendor
    folders, an hwloc folder (one machine), a file of two machines, files
    that are refused, and hidden ones that both leave out."""
    root = tmp_path_factory.mktemp("fleet") / "fleet"
    shutil.copytree(source_dir / "tests/decode/dumps", root / "dumps")
    shutil.copytree(source_dir / "tests/decode/corpus", root / "corpus",
                    ignore=shutil.ignore_patterns("*.json", "*.md", "COPYING"))
    node = root / "racks/a/node7"
    node.mkdir(parents=True)
    (node / "hwloc-cpuid-info").write_text("Architecture: x86\n")
    for n in range(4):
        (node / f"pu{n}").write_text(hwloc_processor(n))
    (root / "racks/a/two machines.txt").write_text(
        cpureport("--raw", "--input", source_dir / "tests/decode/dumps/intel_xeon_kvm.txt",
                  source_dir / "tests/decode/dumps/amd_epyc_7742.txt"))
    for name, text in REFUSED.items():
        (root / name).parent.mkdir(exist_ok=True)
        (root / name).write_text(text)
    (root / ".git").mkdir()
    (root / ".git/config").write_text("[core]\n")
    shutil.copy(source_dir / "tests/decode/dumps/amd_epyc_7742.txt", root / "racks/.old.txt")
    return root


def canonical(records):
    return sorted(json.dumps(r, sort_keys=True) for r in records)


def test_fleet_records_are_cpureports_and_none_is_lost(python, source_dir, fleet, cpureport, tmp_path):
    output, summary = tmp_path / "fleet.jsonl", tmp_path / "per_uarch.csv"
    done = subprocess.run([python, "-P", source_dir / "examples/fleet/decode_fleet.py", "--workers", "2",
                           "--batch", "5", "--output", output, "--summary", summary, fleet],
                          capture_output=True, text=True, timeout=300, cwd=tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    written = [json.loads(line) for line in output.read_text().splitlines()]
    expected = [json.loads(line) for line in cpureport("--json", "--input", fleet).splitlines()]
    assert len(expected) > 100
    assert {r["source"] for r in expected if "error" in r} == {str(fleet / name) for name in REFUSED}
    assert canonical(written) == canonical(expected)
    # The file of two machines is two rows (the workers read every dump with decode_machines).
    two = str(fleet / "racks/a/two machines.txt")
    assert sorted(r["vendor"] for r in written if r["file"] == two and "error" not in r) == ["AMD", "Intel"]

    machines = [r for r in expected if "error" not in r]
    counted = collections.Counter((r["vendor"], r["uarch"] or "unknown") for r in machines)
    with open(summary, newline="") as table:
        rows = list(csv.DictReader(table))
    assert {(row["vendor"], row["uarch"]): int(row["machines"]) for row in rows} == counted
    assert done.stdout.startswith(f"{len(machines)} machines from {len(machines) - 1 + len(REFUSED)} dumps, "
                                  f"{len(REFUSED)} refused")
