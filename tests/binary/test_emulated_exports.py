"""The exports executed instruction by instruction, with CPUID, RDTSC and the
performance counter under the test's control."""

import pefile
import pytest
from unicorn import UcError

from emulator import (DATA_BASE, STACK_BASE, FENCES, ClockModel, DllEmulator, ImageCannotMove, cpuid_answer,
                      expected_mhz, float32)

CALLS = [("cpuid", "none"), ("rdtsc", "int64"), ("ProcSpeedCalc", "float")]
FENCE_NAMES = set(FENCES.values())


def kinds(result):
    return [e.kind for e in result.events]


def stray_writes(result, is64, allowed=()):
    """Stores outside the callee's own stack frame and the (start, end) ranges
    the caller handed it: anything else is state kept in the image or a write
    through a wild pointer."""
    frame_top = result.entry_sp + (8 + 0x20 if is64 else 8)  # x64: return address + shadow space
    regions = [(STACK_BASE, frame_top), *allowed]
    return [(hex(a), n) for a, n in result.writes if not any(lo <= a and a + n <= hi for lo, hi in regions)]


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
    result = emu.call(emu.entry, [emu.base, reason, 0], returns="int")
    assert result.value == 1
    # WINAPI: on x86 the callee pops its three arguments.
    assert result.sp_after == result.entry_sp + (8 if is64 else 4 + 12)
    assert result.events == []
    assert result.writes == []
    assert all(result.saved_ok.values())


def _without_relocations(dll_path, tmp_path, flag_stripped=False):
    """The shipped image with its relocation table cut off. The linker always
    writes one for a DLL (--disable-reloc-section only drops DYNAMICBASE), so
    no build of the sources gives this image: the test makes it."""
    pe = pefile.PE(dll_path)
    relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    relocations.VirtualAddress = relocations.Size = 0
    if flag_stripped:
        pe.FILE_HEADER.Characteristics |= pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]
    stripped = tmp_path / "cpuprobe.dll"
    pe.write(str(stripped))
    return stripped, pe


def test_32_bit_image_runs_moved_only_through_its_relocations(dll_path, is64, tmp_path):
    # The emulator maps the image away from its preferred base, as ASLR does,
    # and applies its relocations. Without them the 32-bit code still calls
    # its imports through the preferred base's import table, which is not
    # there: the first absolute address it uses faults.
    if is64:
        pytest.skip("x64 code addresses its data RIP-relative: it has nothing to relocate")
    stripped, pe = _without_relocations(dll_path, tmp_path)
    emu = DllEmulator(stripped)
    assert emu.base != emu.preferred_base
    emu.clock = ClockModel(frequency=1000, step=100)
    with pytest.raises(UcError):
        emu.call(emu.exports["ProcSpeedCalc"], [], returns="float")
    image_size = pe.OPTIONAL_HEADER.SizeOfImage
    assert emu.unmapped_access is not None
    assert emu.preferred_base <= emu.unmapped_access < emu.preferred_base + image_size, \
        f"faulted at {emu.unmapped_access:#x}, not inside the image at its preferred base"


def test_image_flagged_without_relocations_is_not_moved(dll_path, tmp_path):
    # Windows will not load such an image anywhere but its preferred base.
    stripped, _ = _without_relocations(dll_path, tmp_path, flag_stripped=True)
    with pytest.raises(ImageCannotMove):
        DllEmulator(stripped)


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
    assert stray_writes(result, is64, allowed=[(DATA_BASE, DATA_BASE + 16)]) == []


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


DEADLINES = [
    # first counter reading, how many readings in all, the result in MHz
    # Read as signed, a deadline past 2^63 would be negative and the spin
    # would end on its first reading.
    pytest.param((1 << 63) - 10, 1 + 1000, 3000.0, id="across_2_to_63"),
    # first + frequency wraps to 990. Compared unsigned, the first spin
    # reading is already past it: the window is one count, not a second. A
    # wrap-aware comparison (now - deadline < 0) would spin on. No counter
    # comes near 2^64, but this is what the library does.
    pytest.param((1 << 64) - 10, 1 + 1, 3.0, id="wrapping_past_2_to_64"),
]


@pytest.mark.parametrize("first,readings,mhz", DEADLINES)
def test_deadline_is_first_reading_plus_frequency_wrapped_and_compared_unsigned(emu, first, readings, mhz):
    result, counter_reads, tsc_reads = _measure(
        emu, ClockModel(frequency=1000, first_reading=first, step=1, tsc_hz=3_000_000_000))
    assert len(counter_reads) == readings
    assert counter_reads[-1] == (first + readings - 1) & 0xFFFF_FFFF_FFFF_FFFF
    assert result.value == expected_mhz(tsc_reads[0], tsc_reads[-1])
    assert result.value == pytest.approx(mhz, rel=1e-6)


WINDOWS = [
    # counter frequency, reading step. No step divides its frequency, so
    # the last reading lands past the deadline; the first three frequencies
    # are not whole thousands, and their steps are small enough to show it.
    (1_001, 2),
    (2_999, 7),
    (3_579_545, 1_000),  # the ACPI PM timer: 3,580 readings
    (10_000_000, 3_000_001),
]


@pytest.mark.parametrize("frequency,step", WINDOWS, ids=[f"{w[0]}Hz-step{w[1]}" for w in WINDOWS])
def test_spin_ends_on_the_first_reading_at_or_past_one_frequency_of_counts(emu, frequency, step):
    _, counter_reads, _ = _measure(emu, ClockModel(frequency=frequency, step=step))
    deadline = counter_reads[0] + frequency
    assert counter_reads[-1] >= deadline
    assert counter_reads[-2] < deadline, "spun past a reading that had reached the deadline"


@pytest.mark.parametrize("frequency,step", WINDOWS, ids=[f"{w[0]}Hz-step{w[1]}" for w in WINDOWS])
def test_result_counts_the_whole_window_however_far_the_last_reading_overshot(emu, frequency, step):
    tsc_hz = 2_600_000_000
    result, counter_reads, tsc_reads = _measure(emu, ClockModel(frequency=frequency, step=step, tsc_hz=tsc_hz))
    waited = counter_reads[-1] - counter_reads[0]
    assert waited > frequency, "the case must overshoot the second"
    # The TSC counts over the window as it was, not scaled back to one second.
    assert result.value == expected_mhz(tsc_reads[0], tsc_reads[-1])
    assert result.value == pytest.approx(tsc_hz / 1e6 * waited / frequency, rel=1e-6)


def test_calls_share_nothing_within_one_loaded_image(emu, is64):
    # One image, several calls, each under a different counter: every call
    # queries the frequency afresh and measures by its own.
    clocks = [ClockModel(frequency=1_000, step=100, tsc_hz=2_000_000_000),
              ClockModel(frequency=3_000, step=100, tsc_hz=3_100_000_000),
              ClockModel(frequency_ok=False),
              ClockModel(frequency=1_000, step=250, tsc_hz=2_000_000_000)]
    for number, clock in enumerate(clocks):
        result, counter_reads, _ = _measure(emu, clock)
        assert kinds(result)[0] == "QueryPerformanceFrequency", f"call {number}"
        if clock.frequency_ok:
            assert len(counter_reads) == 1 + clock.frequency // clock.step, f"call {number}"
            assert result.value == float32(clock.tsc_hz / 1e6), f"call {number}"
        else:
            assert (kinds(result), result.value) == (["QueryPerformanceFrequency"], 0.0), f"call {number}"
        assert stray_writes(result, is64) == [], f"call {number} wrote outside its stack frame"


@pytest.mark.parametrize("name,returns", [c for c in CALLS if c[0] != "cpuid"])
def test_exports_write_only_their_own_stack_frame(emu, is64, name, returns):
    # The library keeps no state: no store lands in the image, initialised
    # or not, nor anywhere else outside the call's own frame.
    result = call_export(emu, name, returns)
    assert stray_writes(result, is64) == []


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


TSC_STARTS = [
    pytest.param(0, id="zero"),
    pytest.param((1 << 53) + 1, id="beyond_double_precision"),
    pytest.param(0x7FFF_FF00_0000_0000, id="near_2_to_63"),
    # At and past 2^63 a signed and an unsigned conversion part ways: past
    # it they round differently; across it the signed difference is some
    # -1.8e13 MHz, and across 2^64 the unsigned one is. No TSC gets there in
    # practice, but the conversion is signed and stays so.
    pytest.param((1 << 63) - 1000, id="crossing_2_to_63"),
    pytest.param(0xFFFF_FFFF_0000_0000, id="past_2_to_63"),
    pytest.param((1 << 64) - 1_000_000_000, id="crossing_2_to_64"),
]


@pytest.mark.parametrize("tsc_start", TSC_STARTS)
def test_counts_convert_as_signed_64_bit_integers(emu, tsc_start):
    result, _, tsc_reads = _measure(emu, ClockModel(frequency=1000, step=100, tsc_start=tsc_start))
    assert tsc_reads[0] == tsc_start
    assert result.value == expected_mhz(tsc_reads[0], tsc_reads[-1])
