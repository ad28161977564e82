"""What cannot be read raises cpuprobe.Error with the library's own reason,
line and file, as cpureport's error record gives them; what can be read in
part comes with warnings on their lines, as cpureport's; the package itself
never prints."""

import dataclasses
import pickle

import pytest

import cpuprobe

GOOD = ("CPUID 00000000.0: 0000000d 68747541 444d4163 69746e65\n"
        "CPUID 00000001.0: 00a60f12 00100800 7ef8320b 178bfbff\n")

# Files that cannot be used, each as cpureport's error record names why.
REFUSED = {
    "missing": None,
    "garbage": b"this is no dump\nnor is this\n",
    "binary": bytes(range(256)) * 4,
    "empty": b"",
    "twice": (b"CPUID 00000000.0: 0000000d 68747541 444d4163 69746e65\n"  # refused on its line 2
              b"CPUID 00000000.0: 0000000e 68747541 444d4163 69746e65\n"),
}


@pytest.mark.parametrize("kind", REFUSED)
def test_refused_file_raises_the_reason_cpureport_gives(kind, cpureport, tmp_path, capfd):
    path = tmp_path / f"{kind}.txt"
    if REFUSED[kind] is not None:
        path.write_bytes(REFUSED[kind])
    [record] = cpureport.records("--input", path, check=False)
    with pytest.raises(cpuprobe.Error) as refused:
        cpuprobe.decode_dump(path)
    error = refused.value
    assert {"reason": error.reason, "line": error.line, "file": error.file} == \
        {k: record["error"][k] for k in ("reason", "line", "file")}
    assert error.source == str(path) and error.status == ("io" if kind == "missing" else "dump")
    # The row a fleet's table keeps for it is cpureport's whole record.
    assert cpuprobe.error_record(error) == record
    assert str(error).endswith(error.reason) and error.reason
    # Sent from a worker process to its client, it keeps its parts.
    travelled = pickle.loads(pickle.dumps(error))
    assert (str(travelled), travelled.reason, travelled.line, travelled.file, travelled.status, travelled.source) == \
        (str(error), error.reason, error.line, error.file, error.status, error.source)
    if REFUSED[kind] is not None:  # the same bytes as text: the same reason
        with pytest.raises(cpuprobe.Error) as as_text:
            cpuprobe.decode_dump(REFUSED[kind] + b"\n")
        assert (as_text.value.reason, as_text.value.status) == (error.reason, "dump")
    assert capfd.readouterr() == ("", "")


def test_lines_it_cannot_use_are_warnings_on_their_lines(cpureport, tmp_path):
    path = tmp_path / "cut.txt"
    path.write_text(GOOD + "CPUID 00000007.0: 00000000 f1bf97a9\n")  # line 3 cut short
    machine = cpuprobe.decode_dump(path)
    assert [dataclasses.asdict(machine)] == cpureport.records("--input", path)
    reading = [w for w in machine.warnings if not w.decoding]
    assert [(w.line, w.file) for w in reading] == [(3, None)] and reading[0].reason


def test_an_unknown_feature_name_is_an_error_and_a_known_one_an_answer():
    machine = cpuprobe.decode_dump(GOOD)
    assert machine.has("sse2") and not machine.has("avx512f")
    with pytest.raises(cpuprobe.Error) as unknown:
        machine.has("no-such-flag")
    assert unknown.value.status == "not_found"


def test_what_is_neither_path_nor_text_is_a_type_error():
    with pytest.raises(TypeError):
        cpuprobe.decode_dump(12)
