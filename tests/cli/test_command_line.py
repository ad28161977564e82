"""cpureport's options as a user types them: every combination means the same
whatever the order, faults are named on one line with the usage, and output
that cannot be written is a failure."""

import json
import subprocess

import pytest

# arguments, exit status, where the usage goes, a text that must appear in stderr (for errors) or stdout
ARGUMENTS = [
    (["--json", "--json", "--no-clock"], 0, None, '"source": "live"'),
    (["--no-clock", "--no-clock"], 0, None, "TSC rate:            not measured"),
    (["--help", "--bogus"], 2, "stderr", "unknown option '--bogus'"),
    (["--bogus", "--help"], 2, "stderr", "unknown option '--bogus'"),
    (["--help", "--json"], 0, "stdout", "usage: cpureport"),
    (["--json", "--help"], 0, "stdout", "usage: cpureport"),
    (["--version", "--json"], 2, "stderr", "--version takes no other options"),
    (["--json", "--version"], 2, "stderr", "--version takes no other options"),
    (["--json", "--raw"], 2, "stderr", "--json and --raw cannot be combined"),
    (["--raw", "--json"], 2, "stderr", "--json and --raw cannot be combined"),
    (["json"], 2, "stderr", "unexpected argument 'json'"),
    (["--input"], 2, "stderr", "--input needs at least one file"),
    (["--all-processors"], 2, "stderr", "--all-processors goes with --raw"),
    (["--raw", "--input", "x.txt", "--all-processors"], 2, "stderr", "cannot be combined with --input"),
    (["--", "x.txt"], 2, "stderr", "file names after -- need --input"),
    # Arguments are read as Unicode and echoed as UTF-8, like paths.
    (["--bögus-ünïcode"], 2, "stderr", "unknown option '--bögus-ünïcode'"),
]


@pytest.mark.parametrize("args,status,usage,text", ARGUMENTS, ids=[" ".join(a[0]) for a in ARGUMENTS])
def test_arguments_mean_the_same_in_any_order(wine, bin_dir, args, status, usage, text):
    done = wine.run(bin_dir / "cpureport.exe", *args)
    assert done.returncode == status, done.stderr
    if status == 0:
        assert text in done.stdout
        assert done.stderr == ""
    else:
        first, *rest = done.stderr.splitlines()
        assert first.startswith("cpureport: ") and text in first, done.stderr
        assert done.stdout == ""
    if usage == "stderr":
        assert rest[0].startswith("usage: cpureport")
    elif usage == "stdout":
        assert done.stdout.startswith("usage: cpureport")


def test_version_names_both_programs_from_their_version_resources(wine, bin_dir, project_version):
    done = wine.run(bin_dir / "cpureport.exe", "--version")
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [f"cpureport {project_version}", f"cpuprobe.dll {project_version}"]


@pytest.mark.parametrize("args", [["--raw"], ["--json", "--no-clock"], ["--no-clock"], ["--help"],
                                  ["--input", "{dump}", "--json"]])
def test_output_that_cannot_be_written_is_a_failure(wine, bin_dir, source_dir, args):
    args = [a.replace("{dump}", str(source_dir / "tests/decode/dumps/amd_epyc_7742.txt")) for a in args]
    with open("/dev/full", "wb") as full:
        done = wine.run_to(bin_dir / "cpureport.exe", args, stdout=full)
    assert done.returncode == 4
    # The decoder's warnings of what the hand-made dump leaves out aside.
    lines = [line for line in done.stderr.decode().replace("\r", "").splitlines() if ": warning: " not in line]
    assert lines == [lines[0]] and lines[0].startswith("cpureport: cannot write the output")
