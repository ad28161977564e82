"""A Machine is cpureport's JSON record of the same input, field for key
(the per-processor map included), for our own dumps and the corpus: as read
by path and as text, its json(), text(), svg() and raw() as cpureport gives
them, its fields of the types declared,
and the same after travelling to another process (pickled)."""

import dataclasses
import pickle
import subprocess
import sys
import typing

import pytest

import cpuprobe

DUMPS = "tests/decode/dumps"
CORPUS = "tests/decode/corpus"
# What names where a machine came from, and the warnings about the text,
# which its text read alone or its answers written again do not carry.
ORIGIN = {"source", "file"}


def table(source_dir):
    own = sorted((source_dir / DUMPS).glob("*.txt"))
    corpus = sorted((source_dir / CORPUS).rglob("*.txt"))
    assert own and corpus
    return own + corpus


def pytest_generate_tests(metafunc):
    if "dump" in metafunc.fixturenames:
        source_dir = metafunc.config.getoption("--source-dir")
        from pathlib import Path
        found = table(Path(source_dir))
        metafunc.parametrize("dump", found, ids=[p.relative_to(source_dir).as_posix() for p in found])


def without(record, keys):
    return {k: v for k, v in record.items() if k not in keys}


def test_machine_is_cpureports_record_by_path_and_by_text(dump, cpureport):
    expected = cpureport.records("--input", dump)
    by_path = cpuprobe.decode_machines(dump)
    assert [dataclasses.asdict(m) for m in by_path] == expected
    assert [m.json() for m in by_path] == cpureport.run("--json", "--input", dump).stdout.splitlines(keepends=True)
    # The same bytes given as text, as str and as bytes: the same machines but for where they came from.
    for text in (dump.read_bytes(), dump.read_text()):
        assert [without(dataclasses.asdict(m), ORIGIN) for m in cpuprobe.decode_machines(text)] == \
            [without(r, ORIGIN) for r in expected]


def svg_files(picture, count):
    """The files `cpureport --svg PICTURE` draws `count` machines into: PICTURE, then PICTURE with -2, -3, ..."""
    return [picture] + [picture.with_name(f"{picture.stem}-{n}{picture.suffix}") for n in range(2, count + 1)]


def test_text_svg_and_raw_are_cpureports(dump, cpureport, tmp_path):
    machines = cpuprobe.decode_machines(dump)
    assert "".join(m.raw() for m in machines) == cpureport.run("--raw", "--input", dump).stdout
    picture = tmp_path / "machine.svg"
    text = cpureport.run("--input", dump, "--svg", picture).stdout
    if len(machines) == 1:
        assert machines[0].text() == text
    assert [m.svg() for m in machines] == [p.read_text() for p in svg_files(picture, len(machines))]


def test_features_answer_has(dump):
    for machine in cpuprobe.decode_machines(dump):
        for name in ("sse2", "avx2", "avx512f", "hypervisor", "lm", "pni"):
            assert machine.has(name) == (name in machine.features), name


def conforms(value, kind, where):
    """Whether `value` is of the declared type `kind`, all the way down; a
    float field holds a float, never an int."""
    origin = typing.get_origin(kind)
    if origin is typing.Union:
        if value is None:
            assert type(None) in typing.get_args(kind), f"{where} is None"
            return
        (kind,) = [k for k in typing.get_args(kind) if k is not type(None)]
        origin = typing.get_origin(kind)
    if origin is list:
        assert type(value) is list, where
        for i, item in enumerate(value):
            conforms(item, typing.get_args(kind)[0], f"{where}[{i}]")
    elif dataclasses.is_dataclass(kind):
        assert type(value) is kind, where
        hints = typing.get_type_hints(kind)
        for field in dataclasses.fields(kind):
            conforms(getattr(value, field.name), hints[field.name], f"{where}.{field.name}")
    else:
        assert type(value) is kind, f"{where}: {value!r} is not {kind.__name__}"


def test_fields_hold_their_declared_types(dump):
    for machine in cpuprobe.decode_machines(dump):
        conforms(machine, cpuprobe.Machine, "machine")


def test_answers_read_again_are_the_same_machine(dump):
    for machine in cpuprobe.decode_machines(dump):
        again = cpuprobe.decode_dump(machine.raw())
        decoding = [w for w in machine.warnings if w.decoding]
        assert without(dataclasses.asdict(again), ORIGIN | {"warnings"}) == \
            without(dataclasses.asdict(machine), ORIGIN | {"warnings"})
        assert again.warnings == decoding
        assert again.machine == machine.machine


def test_a_file_of_several_machines_gives_each_by_its_name(source_dir, cpureport, tmp_path):
    # Our own format holds several machines, each under its "# machine: NAME" line.
    first = cpuprobe.decode_dump(source_dir / DUMPS / "intel_xeon_kvm.txt")
    second = cpuprobe.decode_dump(source_dir / DUMPS / "amd_athlon64_x2.txt")
    path = tmp_path / "fleet.txt"
    path.write_text("# machine: web (1)\n" + first.raw() + "# machine: db\n" + second.raw())
    machines = cpuprobe.decode_machines(path)
    assert [dataclasses.asdict(m) for m in machines] == cpureport.records("--input", path)
    assert [(m.machine, m.file, m.vendor) for m in machines] == [("web (1)", str(path), "Intel"),
                                                                  ("db", str(path), "AMD")]
    assert [m.json() for m in machines] == cpureport.run("--json", "--input", path).stdout.splitlines(keepends=True)
    # decode_dump gives one machine: a dump of several is refused, by path and as text, pointing to decode_machines.
    for source, named in ((path, str(path)), (path.read_bytes(), None)):
        with pytest.raises(cpuprobe.Error) as several:
            cpuprobe.decode_dump(source)
        assert (several.value.status, several.value.source) == ("argument", named)
        assert "decode_machines" in str(several.value) and "2 machines" in str(several.value)


def test_the_one_liner_prints_the_uarch(source_dir, cpureport, tmp_path):
    # As a user types it, with this environment's python, from a folder of its own.
    dump = source_dir / "tests/decode/corpus/intel/x86-64/raptor-cove/intel-core-i5-14600k.txt"
    [record] = cpureport.records("--input", dump)
    assert record["uarch"]
    done = subprocess.run([sys.executable, "-c", f"import cpuprobe; print(cpuprobe.decode_dump({str(dump)!r}).uarch)"],
                          capture_output=True, text=True, cwd=tmp_path)
    assert (done.returncode, done.stdout, done.stderr) == (0, record["uarch"] + "\n", "")


def test_a_pickled_machine_is_the_same_and_answers_as_before(source_dir):
    machines = cpuprobe.decode_machines(source_dir / DUMPS / "amd_family_1ah_vm_all.txt")
    travelled = pickle.loads(pickle.dumps(machines))
    assert travelled == machines
    for before, after in zip(machines, travelled):
        assert after.json() == before.json()
        assert after.has("avx2") == before.has("avx2")
        assert after.raw() == before.raw()
