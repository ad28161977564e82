"""cpureport --input and --raw with dumps from elsewhere, as a user with a
fleet of machines meets them: --input=FILE, folders (hwloc-gather-cpuid's of
one machine, and trees of dumps in sorted order), --raw=cpuid read back by
us and by the cpuid tool itself, and a report that fits 80 columns for
every corpus dump. Run on
cpureport.exe under Wine and on the native build (--native-cpureport);
what only one of them has is skipped on the other."""

import os
import re
import shutil
import subprocess

import pytest

from conftest import strict_json

DUMPS = "tests/decode/dumps"
ONE = f"{DUMPS}/intel_xeon_kvm.txt"          # one processor
EIGHT = f"{DUMPS}/amd_family_1ah_vm_all.txt"  # eight, each under its [cpu N] header

HWLOC_HEADER = "# mask e[abcd]x => e[abcd]x\n"


def hwloc_processor(apic):
    """One processor's file of a made-up AMD machine, as hwloc-gather-cpuid writes it."""
    return (HWLOC_HEADER +
            "1 0 0 0 0 => d 68747541 444d4163 69746e65\n"
            f"1 1 0 0 0 => a20f12 {apic << 24 | 0x40800:x} 7ef8320b 178bfbff\n"
            "5 4 0 0 0 => 0 0 0 0\n"
            "1 80000000 0 0 0 => 80000008 68747541 444d4163 69746e65\n"
            "1 80000008 0 0 0 => 3030 0 1 0\n")


def make_hwloc_folder(folder, processors=2, broken=None):
    folder.mkdir(parents=True)
    (folder / "hwloc-cpuid-info").write_text("Architecture: x86\n")
    (folder / "README").write_text("notes that are not part of the dump\n")
    for n in range(processors):
        (folder / f"pu{n}").write_text(hwloc_processor(n) + (broken if n == 1 and broken else ""))
    return folder


def json_lines(done):
    return [strict_json(line) for line in done.stdout.splitlines()]


def without_source(records):
    """The records without where they came from, to compare the same machine read from two files."""
    return [{**r, "source": None, "file": None, "machine": None} for r in records]


@pytest.fixture
def dump(source_dir, tmp_path):
    def copy(name):
        path = tmp_path / os.path.basename(name)
        shutil.copy(source_dir / name, path)
        return path
    return copy


INPUT_FORMS = [
    (["--json", "--input", "{a}"], ["--json", "--input={a}"]),
    (["--json", "--input", "{a}", "{b}"], ["--json", "--input={a}", "{b}"]),
    (["--json", "--input", "{a}", "{b}"], ["--input={a}", "--json", "--input={b}"]),
    (["--raw", "--input", "{a}"], ["--raw=cpureport", "--input={a}"]),
]


@pytest.mark.parametrize("plain,with_equals", INPUT_FORMS, ids=[" ".join(f[1]) for f in INPUT_FORMS])
def test_input_equals_file_is_input_file(cpureport, dump, plain, with_equals):
    a, b = dump(ONE), dump(EIGHT)
    fill = lambda args: [x.replace("{a}", str(a)).replace("{b}", str(b)) for x in args]
    expected, got = cpureport.run(*fill(plain)), cpureport.run(*fill(with_equals))
    assert expected.returncode == 0, expected.stderr
    assert (got.returncode, got.stdout, got.stderr) == (0, expected.stdout, "")


USAGE_ERRORS = [
    (["--raw=yaml", "--input", "{a}"], "unknown --raw format 'yaml' (cpureport or cpuid)"),
    (["--json=yes", "--input", "{a}"], "option '--json' takes no value"),
    (["--input="], "--input= needs a file name"),
    (["--raw=cpuid", "--input", "{a}", "{b}"], "--raw=cpuid writes one machine, as cpuid -f reads it: give one input"),
    (["--raw=cpuid", "--input", "{folder}"], "--raw=cpuid writes one machine, as cpuid -f reads it: give one dump, "
                                             "not 2 files"),
]


@pytest.mark.parametrize("args,message", USAGE_ERRORS, ids=[" ".join(e[0]) for e in USAGE_ERRORS])
def test_option_values_that_cannot_be_used_are_usage_errors(cpureport, dump, tmp_path, args, message):
    a, b = dump(ONE), dump(EIGHT)
    folder = tmp_path / "two"
    folder.mkdir()
    shutil.copy(a, folder / "a.txt")
    shutil.copy(b, folder / "b.txt")
    args = [x.replace("{a}", str(a)).replace("{b}", str(b)).replace("{folder}", str(folder)) for x in args]
    done = cpureport.run(*args)
    assert done.returncode == 2
    assert done.stderr.splitlines()[0] == f"cpureport: {message}"
    assert done.stdout == ""


def answers_by_processor(raw_text):
    """Our --raw text as {processor number: its CPUID lines}, the placement left out."""
    processors, current = {}, 0
    for line in raw_text.splitlines():
        header = re.match(r"\[cpu (\d+)", line)
        if header:
            current = int(header.group(1))
        elif line.startswith("CPUID "):
            processors.setdefault(current, []).append(line)
    return processors


@pytest.mark.parametrize("name", [ONE, EIGHT, f"{DUMPS}/amd_epyc_7742.txt"])
def test_raw_cpuid_reads_back_with_the_same_answers(cpureport, dump, tmp_path, name):
    original = dump(name)
    written = cpureport.run("--raw=cpuid", "--input", original)
    assert written.returncode == 0 and written.stderr == "", written.stderr
    assert re.match(r"CPU( \d+)?:\n   0x00000000 0x00: eax=0x[0-9a-f]{8} ebx=", written.stdout), written.stdout[:200]
    converted = tmp_path / "converted.txt"
    converted.write_text(written.stdout)

    back = cpureport.run("--raw", "--input", converted)
    assert back.returncode == 0 and back.stderr == "", back.stderr
    assert answers_by_processor(back.stdout) == answers_by_processor(cpureport.run("--raw", "--input", original).stdout)
    again = cpureport.run("--raw=cpuid", "--input", converted)
    assert again.stdout == written.stdout, "and written again, the same text"
    # The reports agree but for what the format cannot hold: the operating system's placement.
    reports = [strict_json(cpureport.run("--json", "--input", p).stdout) for p in (original, converted)]
    if reports[0]["topology_basis"] != "os":
        assert without_source(reports[1:]) == without_source(reports[:1])


def test_the_cpuid_tool_decodes_what_raw_cpuid_writes(cpureport, dump, tmp_path):
    cpuid = shutil.which("cpuid")
    if cpureport.windows or cpuid is None:
        pytest.skip("needs the cpuid tool (Debian's cpuid package) beside the native cpureport")
    for name, processors in ((ONE, 1), (EIGHT, 8)):
        converted = tmp_path / f"{processors}.txt"
        converted.write_text(cpureport.run("--raw=cpuid", "--input", dump(name)).stdout)
        report = strict_json(cpureport.run("--json", "--input", dump(name)).stdout)
        done = subprocess.run([cpuid, "-f", str(converted)], capture_output=True, text=True, timeout=60)
        assert done.returncode == 0 and done.stderr == "", done.stderr
        assert done.stdout.count(f'vendor_id = "{report["vendor_id"]}"') == processors
        assert done.stdout.count(f'brand = "{report["brand"]}') == processors
        assert "unexpected input" not in done.stdout


def test_raw_cpuid_refuses_a_file_of_several_machines(cpureport, dump, tmp_path):
    merged = tmp_path / "merged.txt"
    merged.write_text(cpureport.run("--raw", "--input", dump(ONE), dump(EIGHT)).stdout)
    done = cpureport.run("--raw=cpuid", "--input", merged)
    assert done.returncode == 3
    assert done.stderr.splitlines() == [
        f"cpureport: {merged}: holds 2 machines, and cpuid's raw format (--raw=cpuid) one"]


def test_a_hwloc_folder_is_one_machine_and_its_warnings_name_the_file(cpureport, tmp_path):
    folder = make_hwloc_folder(tmp_path / "node17", processors=4, broken="5 4 0 1 0 => 1c004122 1c0003f\n")
    done = cpureport.run("--json", "--input", folder)
    assert done.returncode == 0, done.stderr
    [record] = json_lines(done)
    assert (record["source"], record["processors_read"], record["vendor"]) == (str(folder), 4, "AMD")
    # The reader's warning first, naming its file; then the decoder's, about
    # what these few leaves leave unknown, which are on no one file.
    assert record["warnings"][0] == {"line": 7, "reason": 'CPUID line cut short: "5 4 0 1 0 => 1c004122 1c0003f"',
                                     "file": "pu1", "decoding": False}
    assert all(w["file"] is None and w["decoding"] for w in record["warnings"][1:]), record["warnings"]
    separator = "\\" if cpureport.windows else "/"
    assert [line for line in done.stderr.splitlines() if "pu1" in line] == [
        f'cpureport: {folder}{separator}pu1:7: warning: CPUID line cut short: "5 4 0 1 0 => 1c004122 1c0003f"']
    # Given alone, a processor's file is that processor.
    single = json_lines(cpureport.run("--json", "--input", folder / "pu2"))
    assert single[0]["processors_read"] == 1
    # And --raw of the folder reads back as the same machine: the line
    # left out is gone, what the decoder says of the answers stays.
    saved = tmp_path / "node17.txt"
    saved.write_text(cpureport.run("--raw", "--input", folder).stdout)
    assert without_source(json_lines(cpureport.run("--json", "--input", saved))) == \
        without_source([{**record, "warnings": record["warnings"][1:]}])


def test_a_folder_stands_for_the_dumps_under_it_in_sorted_order(cpureport, dump, tmp_path):
    one, eight = dump(ONE), dump(EIGHT)
    root = tmp_path / "fleet"
    (root / "rack a").mkdir(parents=True)
    (root / "empty").mkdir()
    (root / ".git").mkdir()
    for name, source in (("b.txt", one), ("Z.txt", eight), ("rack a/host1.txt", one), ("rack a/.notes.txt", one),
                         (".git/config", one)):
        shutil.copy(source, root / name)
    make_hwloc_folder(root / "rack a" / "host2")
    done = cpureport.run("--json", "--input", root)
    assert done.returncode == 0, done.stderr
    sep = "\\" if cpureport.windows else "/"
    # Each folder's names in the order the platform sorts them: bytes, or on Windows without regard to case.
    names = ["Z.txt", "b.txt", f"rack a{sep}host1.txt", f"rack a{sep}host2"]
    if cpureport.windows:
        names = ["b.txt", f"rack a{sep}host1.txt", f"rack a{sep}host2", "Z.txt"]
    assert [r["source"] for r in json_lines(done)] == [f"{root}{sep}{n}" for n in names]

    empty = cpureport.run("--json", "--input", root / "empty")
    assert empty.returncode == 3
    assert [(r["source"], r["file"], r["error"]) for r in json_lines(empty)] == [
        (str(root / "empty"), str(root / "empty"),
         {"line": None, "reason": "cannot read: a folder with no files in it", "file": None})]


def test_folders_linked_from_inside_a_tree_are_not_followed(cpureport, dump, tmp_path):
    if cpureport.windows:
        pytest.skip("Wine shows a Unix link to a folder as the folder itself")
    root = tmp_path / "tree"
    root.mkdir()
    shutil.copy(dump(ONE), root / "a.txt")
    (root / "loop").symlink_to(root)
    (root / "b.txt").symlink_to(root / "a.txt")
    done = cpureport.run("--json", "--input", root)
    assert done.returncode == 0, done.stderr
    assert [r["source"] for r in json_lines(done)] == [str(root / "a.txt"), str(root / "b.txt")]


def test_every_corpus_report_fits_80_columns(cpureport, source_dir):
    dumps = sorted({*source_dir.glob("tests/**/corpus/**/*.txt"), *source_dir.glob(f"{DUMPS}/*.txt")})
    assert len(dumps) > 90
    done = cpureport.run("--input", *dumps, timeout=300)
    assert done.returncode == 0, done.stderr
    reports = done.stdout.count("Source:")
    assert reports >= len(dumps)
    too_wide = [line for line in done.stdout.splitlines() if len(line) > 80]
    assert too_wide == []
