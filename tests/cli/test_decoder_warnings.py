"""What decoding a dump could not tell, as cpureport --input says it: on
stderr as "cpureport: FILE: warning: reason" after the reader's own
warnings, in the JSON "warnings" after the reader's entries (each with
"decoding": true and no line),
at the end of the text report within 80 columns, and as a reason for
--strict to refuse the file. Run on cpureport.exe under Wine and on the
native build (--native-cpureport)."""

from conftest import strict_json

# One Alder Lake processor under a hypervisor: leaf 7 announces subleaf 1 and
# the dump lacks it, and the hypervisor's leaf 0x40000000 too.
LACKING = ("CPUID 00000000.0: 00000007 756e6547 6c65746e 49656e69\n"
           "CPUID 00000001.0: 00090675 00000800 80000000 178bfbff\n"
           + "".join(f"CPUID {leaf:08x}.0: 00000000 00000000 00000000 00000000\n" for leaf in range(2, 7))
           + "CPUID 00000007.0: 00000001 00000000 00000000 00000000\n")
HYPERVISOR = "leaf 0x40000000 is not in the dump: the hypervisor's name and leaves are unknown"
LEAF_7_1 = "leaf 0x7 subleaf 1 is not in the dump: avx_vnni, avx512_bf16, lass, fred, lam and intel_ppin are unknown"


def test_decoder_warnings_follow_the_readers_everywhere_a_warning_goes(cpureport, tmp_path):
    dump = tmp_path / "lacking.txt"
    dump.write_text(LACKING + "CPUID 00000008.0: 00000000 0000\n")  # and a line cut short
    done = cpureport.run("--json", "--input", dump)
    assert done.returncode == 0, done.stderr
    assert done.stderr.splitlines() == [
        f'cpureport: {dump}:9: warning: CPUID line cut short: "CPUID 00000008.0: 00000000 0000"',
        f"cpureport: {dump}: warning: {HYPERVISOR}",
        f"cpureport: {dump}: warning: {LEAF_7_1}"]
    record = strict_json(done.stdout)
    assert record["warnings"] == [
        {"line": 9, "reason": 'CPUID line cut short: "CPUID 00000008.0: 00000000 0000"', "file": None,
         "decoding": False},
        {"line": None, "reason": HYPERVISOR, "file": None, "decoding": True},
        {"line": None, "reason": LEAF_7_1, "file": None, "decoding": True}]
    assert (record["hypervisor_present"], record["hypervisor"]) == (True, None)

    text = cpureport.run("--input", dump)
    assert text.returncode == 0, text.stderr
    lines = text.stdout.splitlines()
    assert "Hypervisor:          present (leaf 0x40000000 is not in the dump)" in lines
    warnings = lines[next(i for i, line in enumerate(lines) if line.startswith("Warnings:")):]
    assert all(len(line) <= 80 for line in warnings), max(warnings, key=len)
    assert " ".join(line[21:].strip() for line in warnings) == f"{HYPERVISOR} {LEAF_7_1}"


def test_strict_refuses_a_file_for_its_first_decoder_warning(cpureport, tmp_path):
    dump = tmp_path / "lacking.txt"
    dump.write_text(LACKING)
    done = cpureport.run("--json", "--strict", "--input", dump)
    assert done.returncode == 3
    assert done.stderr.splitlines() == [f"cpureport: {dump}: {HYPERVISOR}"]
    assert [{**strict_json(line), "decoder_version": None} for line in done.stdout.splitlines()] == [
        {"schema_version": 2, "decoder_version": None, "source": str(dump), "file": str(dump), "machine": None,
         "error": {"line": None, "reason": HYPERVISOR, "file": None}}]
