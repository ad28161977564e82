"""Getting machines from the library: this machine, a dump (by path or as
text), or the CPUID answers a program collected; each turned into a Machine
from the library's own JSON record of it."""

import ctypes
import json
import os
from collections.abc import Mapping, Sequence
from typing import List, Optional, Union

from . import native
from .errors import Error
from .records import Machine
from .typed_json import record

_UINT32 = 1 << 32


def _machine(pointer: int, owner: "native.Owned", source: Optional[str]) -> Machine:
    """A Machine over one of the library's machines, which `owner` keeps alive.
    `source` is the path it was read from, as given (the record's `file`;
    its `source` adds the name a dump gives the machine), or None."""
    source_argument = None if source is None else source.encode()
    text = native.take_text(native.lib.cpuprobe_machine_json, "the JSON record", pointer, source_argument, None)
    machine = record(Machine, json.loads(text, parse_constant=_not_json))
    object.__setattr__(machine, "_handle", native.Owned(pointer, None, owner))
    object.__setattr__(machine, "_source", source)
    return machine


def _not_json(constant):
    raise ValueError(f"{constant} is not JSON")


def _machines_of(dump: "native.Owned", origin: Optional[str]) -> List[Machine]:
    count = ctypes.c_size_t()
    native.check(native.lib.cpuprobe_dump_machine_count(dump.pointer, ctypes.byref(count)), "the dump's machines")
    machines = []
    for index in range(count.value):
        pointer = ctypes.c_void_p()
        native.check(native.lib.cpuprobe_dump_machine(dump.pointer, index, ctypes.byref(pointer)), "a dump's machine")
        machines.append(_machine(pointer.value, dump, origin))
    return machines


def _read_text(text: bytes, source: Optional[str] = None) -> "native.Owned":
    dump = ctypes.c_void_p()
    message = native.Message()
    native.check_read(native.lib.cpuprobe_read_dump(text, len(text), ctypes.byref(dump), ctypes.byref(message)),
                      message, source)
    return native.Owned(dump.value, native.lib.cpuprobe_dump_free)


def machine_handle_of_dump(text: str) -> "native.Owned":
    """The first machine of a dump raw() wrote: a Machine's library side,
    made again where an unpickled Machine needs it."""
    dump = _read_text(text.encode())
    pointer = ctypes.c_void_p()
    native.check(native.lib.cpuprobe_dump_machine(dump.pointer, 0, ctypes.byref(pointer)), "a dump's machine")
    return native.Owned(pointer.value, None, dump)


def live() -> Machine:
    """This machine, every logical processor read in turn (cpureport's
    live report, without the clock it measures)."""
    pointer = ctypes.c_void_p()
    message = native.Message()
    native.check_read(native.lib.cpuprobe_read_live(None, native.LIVE_EVERY_PROCESSOR, ctypes.byref(pointer),
                                                    ctypes.byref(message)), message)
    return _machine(pointer.value, native.Owned(pointer.value, native.lib.cpuprobe_machine_free), None)


def decode_dump(source: Union[str, bytes, "os.PathLike[str]"]) -> Machine:
    """The machine of a dump of one machine, in any format cpureport --input
    reads; `source` as decode_machines() takes it.

    A dump that holds several machines (our own format can) raises Error
    (status "argument"): decode_machines() reads those."""
    machines = decode_machines(source)
    if len(machines) != 1:
        path = machines[0].file if machines else None
        where = "the dump" if path is None else path
        raise Error(f"{where} holds {len(machines)} machines: decode_dump reads a dump of one machine, "
                    "decode_machines a dump of any number", status="argument", source=path)
    return machines[0]


def decode_machines(source: Union[str, bytes, "os.PathLike[str]"]) -> List[Machine]:
    """The machines of a dump, in the order it gives them (our own format
    can hold several), in any format cpureport --input reads.

    `source` is a path (an os.PathLike, or a str of one line: a file, or a
    folder of hwloc-gather-cpuid's dump of one machine), whose machines'
    `file` is the path as given; or the dump's text (bytes, or a str that
    holds a line break), whose machines' `file` is None."""
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _machines_of(_read_text(bytes(source)), None)
    if isinstance(source, str) and ("\n" in source or "\r" in source):
        return _machines_of(_read_text(source.encode()), None)
    if not isinstance(source, (str, os.PathLike)):
        raise TypeError(f"decode_machines takes a path or a dump's text, not {type(source).__name__}")
    path = os.fspath(source)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    dump = ctypes.c_void_p()
    message = native.Message()
    native.check_read(native.lib.cpuprobe_read_dump_path(os.fsencode(path), ctypes.byref(dump), ctypes.byref(message)),
                      message, path)
    return _machines_of(native.Owned(dump.value, native.lib.cpuprobe_dump_free), path)


def _register(value, where):
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{where}: {value!r} is not an integer")
    if not 0 <= value < _UINT32:
        raise ValueError(f"{where}: {value:#x} does not fit 32 bits")
    return value


def from_registers(processors: Sequence[Mapping]) -> Machine:
    """A machine from CPUID answers a program collected: for each logical
    processor (numbered by its place in `processors`), a mapping of
    (leaf, subleaf) to (eax, ebx, ecx, edx). Give every leaf and subleaf the
    processor defines: a leaf missing is unknown, not zeros. An empty
    mapping is a processor listed but not read."""
    if isinstance(processors, Mapping) or not isinstance(processors, Sequence):
        raise TypeError("from_registers takes a sequence of mappings, one per logical processor")
    if len(processors) > native.MAX_PROCESSORS:
        raise ValueError(f"more than {native.MAX_PROCESSORS} processors")
    arrays = []
    table = (native.Processor * len(processors))()
    for number, answers in enumerate(processors):
        if not isinstance(answers, Mapping):
            raise TypeError(f"processor {number}: {type(answers).__name__} is not a mapping")
        if len(answers) > native.MAX_ANSWERS:
            raise ValueError(f"processor {number}: more than {native.MAX_ANSWERS} answers")
        array = (native.Answer * len(answers))()
        for slot, (key, registers) in zip(array, sorted(answers.items())):
            leaf, subleaf = key
            eax, ebx, ecx, edx = registers
            where = f"processor {number}, answer {key!r}"
            for name, value in zip(("leaf", "subleaf", "eax", "ebx", "ecx", "edx"),
                                   (leaf, subleaf, eax, ebx, ecx, edx)):
                setattr(slot, name, _register(value, where))
        arrays.append(array)  # kept alive until the library has read it
        table[number].number = number
        table[number].answers = array
        table[number].answer_count = len(answers)
    pointer = ctypes.c_void_p()
    message = native.Message()
    native.check_read(native.lib.cpuprobe_machine_from_answers(table, len(processors), ctypes.byref(pointer),
                                                               ctypes.byref(message)), message)
    return _machine(pointer.value, native.Owned(pointer.value, native.lib.cpuprobe_machine_free), None)


def error_record(error: Error, source: Optional[str] = None) -> dict:
    """The JSON record `cpureport --json` writes for a dump it refuses, for
    `error` (raised by decode_dump() or decode_machines()) about `source`
    (the path as given; by default the error's own), as a dict: written by
    the library that writes cpureport's, so that both stay one record."""
    if not isinstance(error, Error):
        raise TypeError(f"error_record() takes a cpuprobe.Error, not {type(error).__name__}")
    where = source if source is not None else error.source
    message = native.Message(reason=error.reason.encode()[:511], line=error.line or 0,
                             file=(error.file or "").encode()[:255])
    text = native.take_text(native.lib.cpuprobe_error_json, "cpuprobe_error_json",
                            None if where is None else os.fsencode(where), ctypes.byref(message))
    return json.loads(text.decode())
