"""The exports executed instruction by instruction, with CPUID, RDTSC and the
performance counter under the test's control."""

import pytest

from emulator import (DATA_BASE, STACK_BASE, FENCES, ClockModel, cpuid_answer, expected_mhz, float32)

CALLS = [("cpuid", "none"), ("rdtsc", "int64"), ("ProcSpeedCalc", "float")]
FENCE_NAMES = set(FENCES.values())


def kinds(result):
    return [e.kind for e in result.events]


def call_export(emu, name, returns):
    args = [emu.write_block((1, 0, 0, 0))] if name == "cpuid" else []
    emu.clock = ClockModel(frequency=1000, step=100)
    return emu.call(emu.exports[name], args, returns=returns)


# -- calling convention -----------------------------------------------------

@pytest.mark.parametrize("name,returns", CALLS)
def test_exports_keep_the_default_calling_convention(emu, is64, name, returns):
    result = call_export(emu, name, returns)
    # cdecl: the callee pops only the return address; the caller owns the
    # arguments. On x64 the one convention does the same.
    assert result.sp_after == result.entry_sp + (8 if is64 else 4)
    broken = [reg for reg, kept in result.saved_ok.items() if not kept]
    assert not broken, f"callee-saved registers clobbered: {broken}"
    assert result.fpu_balanced, "x87 stack left unbalanced"


@pytest.mark.parametrize("name,returns", CALLS)
def test_exports_resolve_by_ordinal_to_the_named_code(emu, name, returns):
    ordinal = {"ProcSpeedCalc": 1, "cpuid": 2, "rdtsc": 3}[name]
    assert emu.ordinals[ordinal] == emu.exports[name]


@pytest.mark.parametrize("reason", [0, 1, 2, 3], ids=["process_detach", "process_attach",
                                                       "thread_attach", "thread_detach"])
def test_dll_main_accepts_every_reason_and_touches_nothing(emu, is64, reason):
    result = emu.call(emu.entry, [0x10000000, reason, 0], returns="int")
    assert result.value == 1
    # WINAPI: on x86 the callee pops its three arguments.
    assert result.sp_after == result.entry_sp + (8 if is64 else 4 + 12)
    assert result.events == []
    assert result.writes == []
    assert all(result.saved_ok.values())


# -- cpuid --------------------------------------------------------------------

CPUID_CASES = [
    # leaf, subleaf, word 1 and word 3 on entry (must not matter)
    (0x00000000, 0x00000000, 0x00000000, 0x00000000),
    (0x00000001, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF),
    (0x00000004, 0x00000002, 0xDEADBEEF, 0x01234567),
    (0x00000007, 0x00000001, 0x00000000, 0xFFFFFFFF),
    (0x0000000B, 0x00000001, 0x12345678, 0x00000000),
    (0x40000000, 0x12345678, 0x00000000, 0x00000000),
    (0x80000000, 0x00000000, 0xAAAAAAAA, 0x55555555),
    (0x8000001D, 0x00000003, 0x00000000, 0x00000000),
    (0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF),
]


@pytest.mark.parametrize("leaf,subleaf,word1,word3", CPUID_CASES,
                         ids=[f"{c[0]:08x}.{c[1]:x}" for c in CPUID_CASES])
def test_cpuid_executes_once_and_stores_registers_in_order(emu, is64, leaf, subleaf, word1, word3):
    block = emu.write_block((leaf, word1, subleaf, word3))
    result = emu.call(emu.exports["cpuid"], [block], returns="none")

    assert [(e.kind, e.value) for e in result.events] == [("CPUID", (leaf, subleaf))]
    assert emu.read_block() == cpuid_answer(leaf, subleaf)
    # Besides its own stack frame, the block is the only memory it may write.
    frame_top = result.entry_sp + (8 + 0x20 if is64 else 8)  # x64: return address + shadow space
    stray = [(hex(a), n) for a, n in result.writes
             if not (DATA_BASE <= a and a + n <= DATA_BASE + 16)
             and not (STACK_BASE <= a and a + n <= frame_top)]
    assert stray == []


def test_cpuid_answer_is_the_same_whatever_words_one_and_three_hold(emu):
    answers = set()
    for word1, word3 in [(0, 0), (0xFFFFFFFF, 0xFFFFFFFF), (0x13579BDF, 0x2468ACE0)]:
        emu.write_block((7, word1, 1, word3))
        emu.call(emu.exports["cpuid"], [DATA_BASE], returns="none")
        answers.add(emu.read_block())
    assert answers == {cpuid_answer(7, 1)}


# -- rdtsc --------------------------------------------------------------------

@pytest.mark.parametrize("count", [0, 1, 0xFFFFFFFF, 0x1_0000_0000, 0x1234_5678_9ABC_DEF0,
                                   0x8000_0000_0000_0000, 0xFFFF_FFFF_FFFF_FFFF])
def test_rdtsc_returns_the_full_count_from_one_unfenced_read(emu, count):
    emu.tsc_values = [count]
    result = emu.call(emu.exports["rdtsc"], [], returns="int64")
    assert result.value == count
    assert kinds(result) == ["RDTSC"], "exactly one RDTSC, with no fence or CPUID around it"


def test_rdtsc_reads_afresh_on_every_call(emu):
    emu.tsc_values = [100, 200, 150]
    values = [emu.call(emu.exports["rdtsc"], [], returns="int64").value for _ in range(3)]
    assert values == [100, 200, 150]


# -- ProcSpeedCalc ----------------------------------------------------------

def test_missing_performance_counter_gives_zero_at_once(emu):
    emu.clock = ClockModel(frequency_ok=False)
    result = emu.call(emu.exports["ProcSpeedCalc"], [], returns="float")
    assert result.value == 0.0
    assert kinds(result) == ["QueryPerformanceFrequency"], "no counter or TSC read after the failure"
    assert result.instructions < 100, "returned without spinning"


def _measure(emu, clock):
    emu.clock = clock
    result = emu.call(emu.exports["ProcSpeedCalc"], [], returns="float")
    counter_reads = [e.value for e in result.events if e.kind == "QueryPerformanceCounter"]
    tsc_reads = [e.value for e in result.events if e.kind == "RDTSC"]
    return result, counter_reads, tsc_reads


def test_steps_run_in_order_and_the_second_count_follows_the_last_counter_read(emu):
    result, counter_reads, _ = _measure(emu, ClockModel(frequency=1000, step=50))
    sequence = kinds(result)
    spins = len(counter_reads) - 1
    assert sequence == (["QueryPerformanceFrequency", "QueryPerformanceCounter", "RDTSC"]
                        + ["QueryPerformanceCounter"] * spins + ["RDTSC"])
    assert spins == 1000 // 50
    last_read, second_count = result.events[-2], result.events[-1]
    assert second_count.instruction - last_read.instruction < 12, "the window closes at once"
    assert not FENCE_NAMES & set(sequence)


@pytest.mark.parametrize("first_reading,step", [(5, 1), (5, 1_000_000)],
                         ids=["one_count_per_read", "one_read_overshoots"])
def test_spin_reads_the_counter_at_least_once(emu, first_reading, step):
    result, counter_reads, _ = _measure(emu, ClockModel(frequency=1, first_reading=first_reading, step=step))
    assert len(counter_reads) == 2, "one reading for the deadline and one in the spin"
    assert counter_reads[-1] >= first_reading + 1


def test_deadline_comparison_is_unsigned_across_two_to_the_63(emu):
    # Read as signed, the deadline past 2^63 would be negative and the spin
    # would end on its first reading.
    first = (1 << 63) - 10
    result, counter_reads, tsc_reads = _measure(
        emu, ClockModel(frequency=1000, first_reading=first, step=1, tsc_hz=3_000_000_000))
    assert len(counter_reads) == 1 + 1000
    assert counter_reads[-1] == first + 1000
    assert result.value == pytest.approx(3000.0, rel=1e-6)


RATES = [
    # counter frequency, reading step, TSC rate in counts per second
    (1, 1, 2_599_998_123),
    (1_000, 10, 3_579_545),
    (3_579_545, 715_909, 2_400_012_345),
    (10_000_000, 100_000, 1_999_987_500),
    (1_000_000_000, 5_000_000, 3_141_592_653),
    (24_000_000, 240_000, 123_456_789),
]


@pytest.mark.parametrize("frequency,step,tsc_hz", RATES, ids=[f"{r[0]}Hz-{r[2]}" for r in RATES])
def test_result_is_the_tsc_rate_in_mhz_with_its_fraction(emu, frequency, step, tsc_hz):
    result, counter_reads, tsc_reads = _measure(
        emu, ClockModel(frequency=frequency, step=step, tsc_hz=tsc_hz))
    assert counter_reads[-1] - counter_reads[0] >= frequency, "at least one second by the counter"
    assert result.value == expected_mhz(tsc_reads[0], tsc_reads[-1])
    assert result.value == float32(tsc_hz / 1e6), "rate kept to float precision, fraction included"
    assert result.value != int(result.value)


@pytest.mark.parametrize("tsc_start", [0, (1 << 53) + 1, 0x7FFF_FF00_0000_0000],
                         ids=["zero", "beyond_double_precision", "near_2_to_63"])
def test_counts_convert_as_signed_64_bit_integers(emu, tsc_start):
    result, _, tsc_reads = _measure(emu, ClockModel(frequency=1000, step=100, tsc_start=tsc_start))
    assert tsc_reads[0] == tsc_start
    assert result.value == expected_mhz(tsc_reads[0], tsc_reads[-1])
