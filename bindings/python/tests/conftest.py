"""The installed package beside the same build's cpureport, which is the
reference: for one input, a Machine is cpureport's JSON record, field for
key."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

import cpuprobe


def pytest_addoption(parser):
    parser.addoption("--source-dir", required=True)
    parser.addoption("--cpureport", required=True)


def pytest_sessionstart(session):
    # What is tested is what pip installed into this environment.
    assert Path(cpuprobe.__file__).is_relative_to(sys.prefix), cpuprobe.__file__


def strict_json(text):
    """The standard's JSON: Python would otherwise accept NaN and Infinity."""
    def reject(constant):
        raise ValueError(f"{constant} is not JSON")
    return json.loads(text, parse_constant=reject)


class Cpureport:
    def __init__(self, program):
        self.program = program

    def run(self, *args, check=True):
        done = subprocess.run([self.program, *map(str, args)], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)
        if check and done.returncode != 0:
            pytest.fail(f"cpureport {' '.join(map(str, args))}: {done.returncode}\n{done.stderr}")
        return done

    def records(self, *args, check=True):
        return [strict_json(line) for line in self.run("--json", *args, check=check).stdout.splitlines()]


@pytest.fixture(scope="session")
def source_dir(request):
    return Path(request.config.getoption("--source-dir"))


@pytest.fixture(scope="session")
def cpureport(request):
    return Cpureport(request.config.getoption("--cpureport"))


def read_processors(dump_text):
    """Each logical processor's {(leaf, subleaf): (eax, ebx, ecx, edx)} from a
    dump in cpureport --raw's format ("[cpu N]" headers, "CPUID LEAF.SUB: EAX
    EBX ECX EDX" lines); a dump without headers is one processor."""
    processors = []
    for line in dump_text.splitlines():
        if line.startswith("[cpu "):
            processors.append({})
        elif line.startswith("CPUID "):
            if not processors:
                processors.append({})
            where, registers = line[len("CPUID "):].split(":")
            leaf, subleaf = where.split(".")
            processors[-1][int(leaf, 16), int(subleaf, 16)] = tuple(int(r, 16) for r in registers.split())
    return processors
