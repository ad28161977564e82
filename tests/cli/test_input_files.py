"""cpureport --input as other command-line tools take input: standard input
as "-", wildcards on Windows, devices and pipes refused at once, one JSON
line per input whatever became of it, warnings that leave the exit status
alone, a pipeline that stops at the first failed write (quietly where the
reader has gone, as filters do; as a failure on a full disk), and several
machines in one --raw output read back as the same machines. Run on
cpureport.exe under Wine and on the native build (--native-cpureport);
what only one of them has is skipped on the other."""

import os
import shutil
import signal
import subprocess
import tempfile

import pytest

from conftest import run_with_stderr_in_a_file, strict_json

DUMPS = "tests/decode/dumps"
EPYC, XEON, ATHLON = (f"{DUMPS}/amd_epyc_7742.txt", f"{DUMPS}/intel_xeon_kvm.txt", f"{DUMPS}/amd_athlon64_x2.txt")

# A register dump with one of everything a reader warns about and decodes around.
FLAWED = (b"CPUID CPU Name     : Intel(R) Xeon(R)\r\n"
          b"CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\r\n"
          b"CPUID 00000001: 000A0671-07080800-FFFA3203-1F8BFBFFh\r\n"
          b"CPUID 80000000: 80000004-00000000-00000000-00000000\r\n"
          b"CPUID 80000001: 00000000-0000" + b"\0" * 100)
# And what the decoder then says the lines it lacks leave unknown.
LEFT_UNKNOWN = [
    "leaf 0x1 is not in the dump: the family, model and stepping, the topology and its flags are unknown",
    "leaves 0x80000002-0x80000004 are not all in the dump: the brand is unknown",
    "leaf 0x80000001 is not in the dump: syscall, nx, pdpe1gb, rdtscp, lm, lahf_lm, abm and 3dnowprefetch are unknown"]


@pytest.fixture
def dumps(source_dir, tmp_path):
    """Our own small dumps, copied where the test may name them freely."""
    paths = []
    for name in (EPYC, XEON, ATHLON):
        paths.append(tmp_path / os.path.basename(name))
        shutil.copy(source_dir / name, paths[-1])
    return paths


def json_lines(done):
    return [strict_json(line) for line in done.stdout.splitlines()]


def test_standard_input_is_read_as_dash(cpureport, dumps):
    from_file = cpureport.run("--json", "--input", dumps[0])
    from_stdin = cpureport.run("--json", "--input", "-", input=dumps[0].read_bytes())
    assert from_stdin.returncode == 0, from_stdin.stderr
    assert {**strict_json(from_stdin.stdout), "source": None, "file": None} == \
        {**strict_json(from_file.stdout), "source": None, "file": None}
    assert (strict_json(from_stdin.stdout)["source"], strict_json(from_stdin.stdout)["file"]) == ("-", "-")


def test_warnings_name_file_and_line_and_leave_the_exit_status_alone(cpureport, tmp_path):
    flawed = tmp_path / "flawed.txt"
    flawed.write_bytes(FLAWED)
    done = cpureport.run("--json", "--input", flawed)
    assert done.returncode == 0, done.stderr
    assert done.stderr.splitlines() == [
        f'cpureport: {flawed}:3: warning: not a CPUID line: "CPUID 00000001: 000A0671-07080800-FFFA32..." '
        '(expected "CPUID LEAF: EAX-EBX-ECX-EDX [SL SUB]")',
        f'cpureport: {flawed}:5: warning: CPUID line cut short: "CPUID 80000001: 00000000-0000"',
        f"cpureport: {flawed}:5: warning: 100 bytes of padding (NUL or Ctrl-Z) after the dump",
        *(f"cpureport: {flawed}: warning: {w}" for w in LEFT_UNKNOWN)]
    record = strict_json(done.stdout)
    not_a_line = ('not a CPUID line: "CPUID 00000001: 000A0671-07080800-FFFA32..." (expected "CPUID LEAF: '
                  'EAX-EBX-ECX-EDX [SL SUB]")')
    assert record["warnings"] == [
        {"line": 3, "reason": not_a_line, "file": None, "decoding": False},
        {"line": 5, "reason": 'CPUID line cut short: "CPUID 80000001: 00000000-0000"', "file": None, "decoding": False},
        {"line": 5, "reason": "100 bytes of padding (NUL or Ctrl-Z) after the dump", "file": None, "decoding": False},
        *({"line": None, "reason": w, "file": None, "decoding": True} for w in LEFT_UNKNOWN)]
    assert (record["vendor"], record["max_extended_leaf"]) == ("Intel", 0x80000004), "the rest is decoded"

    strict = cpureport.run("--json", "--strict", "--input", flawed)
    assert strict.returncode == 3
    assert strict.stderr.splitlines() == [
        f'cpureport: {flawed}:3: not a CPUID line: "CPUID 00000001: 000A0671-07080800-FFFA32..." '
        '(expected "CPUID LEAF: EAX-EBX-ECX-EDX [SL SUB]")']
    assert [{**r, "decoder_version": None} for r in json_lines(strict)] == [
        {"schema_version": 2, "decoder_version": None, "source": str(flawed), "file": str(flawed), "machine": None,
         "error": {"line": 3, "reason": not_a_line, "file": None}}]


def test_every_input_gives_one_json_line_in_order(cpureport, dumps, tmp_path):
    binary = tmp_path / "binary.bin"
    binary.write_bytes(bytes(range(256)) * 4)
    missing = tmp_path / "missing.txt"
    empty = tmp_path / "empty"
    empty.mkdir()
    done = cpureport.run("--json", "--input", dumps[0], missing, empty, binary, dumps[1])
    assert done.returncode == 3, "some inputs were refused"
    records = json_lines(done)
    assert [r["source"] for r in records] == [str(p) for p in (dumps[0], missing, empty, binary, dumps[1])]
    assert [("error" in r) for r in records] == [False, True, True, True, False]
    assert [r["file"] for r in records] == [str(p) for p in (dumps[0], missing, empty, binary, dumps[1])]
    assert records[2]["error"] == {"line": None, "reason": "cannot read: a folder with no files in it", "file": None}
    assert records[3]["error"] == {"line": None, "reason": "binary data, not a CPUID dump", "file": None}
    # None of the reader's: these dumps read cleanly (the decoder may still
    # name leaves the hand-made EPYC dump leaves out).
    assert all(w["decoding"] and w["line"] is None for r in records if "error" not in r for w in r["warnings"])
    refusals = [line for line in done.stderr.splitlines() if ": warning: " not in line]
    assert len(refusals) == 3, "and one line each on stderr"


def test_several_machines_in_one_raw_output_read_back_as_the_same_machines(cpureport, dumps, tmp_path):
    merged = tmp_path / "merged.txt"
    raw = cpureport.run("--raw", "--input", *dumps)
    assert raw.returncode == 0, raw.stderr
    merged.write_text(raw.stdout)
    apart = json_lines(cpureport.run("--json", "--input", *dumps))
    together = cpureport.run("--json", "--input", merged)
    assert together.returncode == 0, together.stderr
    records = json_lines(together)
    assert [r["source"] for r in records] == [f"{merged} ({p})" for p in dumps]
    assert [(r["file"], r["machine"]) for r in records] == [(str(merged), str(p)) for p in dumps]
    assert [(r["file"], r["machine"]) for r in apart] == [(str(p), None) for p in dumps]
    origin = {"source": None, "file": None, "machine": None}
    assert [{**r, **origin} for r in records] == [{**r, **origin} for r in apart]
    # And again: --raw of the merged file is the merged file.
    assert cpureport.run("--raw", "--input", merged).stdout == raw.stdout


def test_a_closed_pipe_ends_the_run_at_once_and_quietly(cpureport, dumps):
    # Far more output than a pipe holds, and a missing file last: had the
    # run gone on after the reader left, stderr would name it.
    args = ["--raw", "--input", *([dumps[1]] * 200), "missing-at-the-end.txt"]  # within Windows' 32K command line
    with tempfile.TemporaryFile() as stderr:  # a file, not a pipe: see run_with_stderr_in_a_file
        process = cpureport.popen(*args, stdout=subprocess.PIPE, stderr=stderr, stdin=subprocess.DEVNULL)
        first = process.stdout.readline()
        process.stdout.close()
        status = process.wait(timeout=120)
        stderr.seek(0)
        errors = stderr.read().decode().replace("\r", "").splitlines()
    assert first.startswith(b"# machine: ")
    assert errors == []
    # POSIX: the end every filter meets in `| head -1`, SIGPIPE's; Windows has no such signal.
    assert status == (0 if cpureport.windows else -signal.SIGPIPE)


def test_a_full_disk_stops_the_run_as_a_failure(cpureport, dumps):
    with open("/dev/full", "wb") as full:
        done = run_with_stderr_in_a_file([*cpureport.command, "--raw", "--input", str(dumps[1]),
                                          "missing-at-the-end.txt"],
                                         stdout=full, stdin=subprocess.DEVNULL, env=cpureport.env, timeout=120)
    assert done.returncode == 4
    lines = done.stderr.decode().replace("\r", "").splitlines()
    assert len(lines) == 1 and lines[0].startswith("cpureport: cannot write the output"), lines


@pytest.mark.parametrize("name", ["CON", "aux", "NUL", "COM1", "lpt9", "aux.txt", "Com1.log", "con .txt",
                                  "sub/prn.dat", "\\\\.\\pipe\\cpureport-test"])
def test_windows_device_names_are_refused_at_once(cpureport, tmp_path, name):
    if not cpureport.windows:
        pytest.skip("reserved device names are Windows'")
    (tmp_path / "sub").mkdir()
    # A wait for a device would run into the timeout, and fail the test.
    done = cpureport.run("--input", name, timeout=60, cwd=tmp_path)
    assert done.returncode == 3
    assert done.stderr.splitlines() == [
        f'cpureport: {name}: cannot read: "{name.replace(chr(92), "/").split("/")[-1]}" names a device on Windows, '
        "not a file"]


def test_pipes_and_devices_that_are_not_standard_input_are_refused_at_once(cpureport, tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)  # no one will ever write to it
    # A wait for a writer, or a read of an endless device, would run into the timeout.
    done = cpureport.run("--input", fifo, "/dev/zero", timeout=60)
    assert done.returncode == 3
    # Under Wine too: Wine opens a FIFO as a pipe and /dev/zero as a character device.
    assert done.stderr.splitlines() == [
        f"cpureport: {fifo}: cannot read: a pipe, not a file (give standard input as -)",
        "cpureport: /dev/zero: cannot read: a device, not a file"]


def test_windows_wildcards_expand_sorted_and_say_when_nothing_matches(cpureport, dumps, tmp_path):
    if not cpureport.windows:
        pytest.skip("Windows shells leave wildcards to the program; elsewhere the shell expands them")
    folder = tmp_path / "many"
    folder.mkdir()
    for name, dump in (("b.txt", dumps[0]), ("A.txt", dumps[1]), ("c.txt", dumps[2]), ("c.txtx", dumps[2]),
                       ("notes.log", dumps[0])):
        shutil.copy(dump, folder / name)
    (folder / "d.txt").mkdir()  # a folder is no match
    done = cpureport.run("--json", "--input", "many\\*.txt", "many/*.log", "many\\?.txtx", "many\\*.none",
                         "many*\\a.txt", cwd=tmp_path)
    assert done.returncode == 3, done.stderr
    assert [r["source"] for r in json_lines(done)] == [
        "many\\A.txt", "many\\b.txt", "many\\c.txt", "many/notes.log", "many\\c.txtx", "many\\*.none",
        "many*\\a.txt"]
    assert [line for line in done.stderr.splitlines() if ": warning: " not in line] == [
        "cpureport: many\\*.none: no file matches",
        "cpureport: many*\\a.txt: wildcards are expanded in the file name only, not in folders"]


def test_a_live_dump_lists_the_processors_it_could_not_read_and_reads_back_as_the_live_report(cpureport, tmp_path):
    if not cpureport.windows:
        pytest.skip("the live machine is read on Windows only")
    allowed = str(min(os.sched_getaffinity(0)))

    def restricted(*args):
        return subprocess.run(["taskset", "-c", allowed, *cpureport.command, *args], capture_output=True,
                              env=cpureport.env, stdin=subprocess.DEVNULL, timeout=120)

    live = restricted("--json", "--no-clock")
    raw = restricted("--raw", "--all-processors")
    assert live.returncode == 0 and raw.returncode == 0, raw.stderr
    dump = tmp_path / "restricted.txt"
    dump.write_bytes(raw.stdout)
    headers = [line for line in raw.stdout.decode().splitlines() if line.startswith("[cpu ")]
    assert len(headers) == os.cpu_count(), "every processor Windows lists, read or not"
    assert raw.stdout.decode().count("# not read") == os.cpu_count() - 1
    back = cpureport.run("--json", "--input", dump)
    assert back.returncode == 0 and back.stderr == "", back.stderr
    saved, report = strict_json(back.stdout), strict_json(live.stdout.decode())
    assert {**saved, "source": None, "file": None} == {**report, "source": None, "file": None}
