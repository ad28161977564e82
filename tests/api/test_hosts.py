"""The public library as hosts see it: a C host's JSON equals cpureport's
on every dump of the corpus, whichever library it links; the shared
library exports the header's functions and nothing else; and each feature
constant is its place in the header's list, as the library names it."""

import re
import subprocess
from pathlib import Path

import pytest
from public_interface import elf_exports, header_functions


def corpus_dumps(source_dir):
    return sorted((source_dir / "tests/decode/corpus").rglob("*.txt"))


def run(*command):
    return subprocess.run([str(c) for c in command], capture_output=True, check=True).stdout


@pytest.mark.parametrize("kind", ["shared", "static"])
def test_a_c_hosts_json_is_cpureports_on_every_corpus_dump(option, source_dir, kind):
    dumps = corpus_dumps(source_dir)
    assert len(dumps) > 90
    host = run(option(f"--print-json-{kind}"), *dumps)
    cpureport = run(option("--cpureport"), "--json", "--input", *dumps)
    assert host.splitlines() == cpureport.splitlines()


def test_the_shared_library_exports_the_headers_functions_and_nothing_else(option, source_dir):
    assert elf_exports(option("--shared-library")) == header_functions(source_dir / "api/include/cpuprobe_decode.h")


def test_each_feature_constant_is_its_place_in_the_headers_list(option, source_dir):
    header = (source_dir / "api/include/cpuprobe_features.h").read_text()
    constants = re.findall(r"^\s*CPUPROBE_FEATURE_(\w+) = (\d+),$", header, re.M)
    assert len(constants) > 200
    known = [line.split() for line in run(option("--feature-names")).decode().splitlines()]
    assert len(known) == len(constants), "the library and the header list different numbers of constants"
    for place, ((upper, number), (library_number, name)) in enumerate(zip(constants, known), start=1):
        assert int(number) == place == int(library_number), upper
        assert name.upper() == upper


def test_a_c_hosts_live_machine_is_cpureports(option):
    # Both read this machine as it is now: every logical processor, the
    # operating system's placement of each, no clock.
    # Under some hypervisors (this build machine's) each processor's APIC ID
    # changes from one read to the next: the two reads are held equal byte
    # for byte but for those numbers, which must be there in both.
    host = run(option("--print-json-shared"), "--live")
    cpureport = run(option("--cpureport"), "--json", "--no-clock")
    apic_id = re.compile(rb'"apic_id": [0-9]+')
    assert apic_id.findall(host) and len(apic_id.findall(host)) == len(apic_id.findall(cpureport))
    assert apic_id.sub(b'"apic_id": N', host) == apic_id.sub(b'"apic_id": N', cpureport)


def test_a_c_hosts_leaves_are_cpureports_on_every_corpus_dump(option, source_dir):
    dumps = corpus_dumps(source_dir)
    host = run(option("--print-json-shared"), "--leaves", *dumps)
    cpureport = run(option("--cpureport"), "--leaves", "--input", *dumps)
    assert host == cpureport
