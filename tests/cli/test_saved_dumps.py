"""cpureport --input: saved dumps of other machines, in each format people
share, decoded as the live report is; bad files are named on one line each
while the good ones are still reported."""

import itertools
import shutil

import pytest

from conftest import strict_json

DUMPS = "tests/decode/dumps"
CORPUS = "tests/decode/corpus"
# One of each format: our own --raw output, the register-dump text of common
# CPU-info tools (24 logical processors of a hybrid part), libcpuid's raw format.
GOOD = [f"{DUMPS}/amd_epyc_7742.txt",
        f"{CORPUS}/intel/x86-64/golden-cove/12th-gen-intel-core-i9-12900k.txt",
        f"{CORPUS}/amd/k8/amd-athlon-processor-tf-20.txt"]


@pytest.fixture(scope="module")
def good_reports(wine, bin_dir, source_dir):
    paths = [source_dir / path for path in GOOD]
    done = wine.run(bin_dir / "cpureport.exe", "--input", *paths, "--json")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == len(paths), "one JSON Lines record per file"
    return {record["source"]: record for record in map(strict_json, lines)}


def test_every_format_is_decoded_with_its_source_named(good_reports, source_dir):
    assert list(good_reports) == [str(source_dir / path) for path in GOOD]
    epyc, alder_lake, athlon = good_reports.values()
    assert (epyc["vendor"], epyc["family"], epyc["model"]) == ("AMD", 0x17, 0x31)
    assert (alder_lake["vendor"], alder_lake["family"], alder_lake["model"]) == ("Intel", 6, 0x97)
    assert {t["type"] for t in alder_lake["core_types"]} == {"performance", "efficiency"}
    assert (athlon["vendor"], athlon["family"]) == ("AMD", 15)
    assert athlon["caches"], "K8 describes its caches in 0x80000005/6"
    for record in good_reports.values():
        assert record["tsc_mhz"] is None and record["tsc_robust_mhz"] is None, "a saved dump is never clocked"
    # What the processor declares is in its registers: Alder Lake's leaf 15h
    # gives its 38.4 MHz crystal and 166/2, leaf 16h its clocks; AMD neither.
    assert (alder_lake["tsc_nominal_mhz"], alder_lake["tsc_nominal_source"]) == (pytest.approx(3187.2), "cpuid 15h")
    assert (alder_lake["base_mhz"], alder_lake["max_mhz"], alder_lake["bus_mhz"]) == (3200, 5200, 100)
    assert (epyc["tsc_nominal_mhz"], epyc["base_mhz"]) == (None, None)


def test_a_dump_of_every_processor_gives_the_package_count(good_reports):
    alder_lake = list(good_reports.values())[1]
    assert (alder_lake["packages"], alder_lake["cores"], alder_lake["logical_processors"]) == (1, 16, 24)


def test_raw_reprints_a_dump_in_our_format_and_it_decodes_the_same(wine, bin_dir, source_dir, good_reports, tmp_path):
    for path in GOOD:
        done = wine.run(bin_dir / "cpureport.exe", "--input", source_dir / path, "--raw")
        assert done.returncode == 0, done.stderr
        copy = tmp_path / (path.replace("/", "_"))
        copy.write_text(done.stdout)
        again = wine.run(bin_dir / "cpureport.exe", "--input", copy, "--json")
        assert again.returncode == 0, again.stderr
        record = strict_json(again.stdout)
        original = good_reports[str(source_dir / path)]
        assert {**record, "source": None, "file": None} == {**original, "source": None, "file": None}, path


def test_a_path_beyond_the_ansi_code_page_is_read_and_named_in_utf8(wine, bin_dir, source_dir, tmp_path):
    dump = tmp_path / "dümp ü 日本.txt"
    shutil.copy(source_dir / GOOD[0], dump)
    done = wine.run(bin_dir / "cpureport.exe", "--input", dump)
    assert done.returncode == 0, done.stderr
    # A long path wraps after a folder separator, within 80 columns: its lines together are the path.
    lines = done.stdout.splitlines()
    at = next(i for i, line in enumerate(lines) if line.startswith("Source:              "))
    shown = [lines[at]] + list(itertools.takewhile(lambda line: line.startswith(" " * 21), lines[at + 1:]))
    assert "".join(line[21:] for line in shown) == str(dump)
    assert all(len(line) <= 80 for line in shown)


# A bad file, and what its one line must name besides the file: the line, where there is one.
BAD = [
    ("missing.txt", None, None),
    ("folder", "dir", None),
    ("empty.txt", b"", None),
    ("binary.bin", bytes(range(256)) * 4, None),
    ("malformed.txt", b"# a comment\nCPUID 00000000.0: 0000000d 68747541 444d4163\n", 2),
    ("no-leaf-0.txt", b"[cpu 0]\nCPUID 00000001.0: 00b00f21 40fe0800 fed83203 178bfbff\n", 1),
    ("two-answers.txt", b"CPUID 00000000.0: 00000001 68747541 444d4163 69746e65\n"
                        b"CPUID 00000000.0: 00000002 68747541 444d4163 69746e65\n", 2),
    ("huge.txt", "64 MiB and one byte", None),
]


@pytest.fixture
def bad_files(tmp_path):
    paths = []
    for name, content, _ in BAD:
        path = tmp_path / name
        if content == "dir":
            path.mkdir()
        elif content == "64 MiB and one byte":
            with open(path, "wb") as huge:
                huge.truncate((64 << 20) + 1)  # sparse: nothing to write
        elif content is not None:
            path.write_bytes(content)
        paths.append(path)
    return paths


def test_each_bad_file_gets_one_line_and_the_good_ones_are_still_reported(wine, bin_dir, source_dir, bad_files):
    good = source_dir / GOOD[0]
    done = wine.run(bin_dir / "cpureport.exe", "--input", bad_files[0], good, *bad_files[1:], "--json")
    assert done.returncode == 3, "some files failed"
    records = [strict_json(line) for line in done.stdout.splitlines()]
    assert [r["source"] for r in records] == [str(p) for p in [bad_files[0], good, *bad_files[1:]]]
    assert [("error" in r) for r in records] == [True, False] + [True] * (len(BAD) - 1), "one JSON line per input"
    # The decoder's warnings of what the hand-made good dump leaves out aside.
    errors = [line for line in done.stderr.splitlines() if ": warning: " not in line]
    assert len(errors) == len(BAD), done.stderr
    for error, record, path, (_, _, line) in zip(errors, records[:1] + records[2:], bad_files, BAD):
        prefix = f"cpureport: {path}:" + (f"{line}:" if line else "")
        assert error.startswith(prefix + " "), (error, prefix)
        assert error[len(prefix) + 1:] == record["error"]["reason"]
        assert (record["error"]["line"], record["file"]) == (line or None, str(path))
