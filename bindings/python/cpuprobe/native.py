"""The decode library through ctypes: loading the copy this package carries,
the C interface's types and prototypes (cpuprobe_decode.h), and the rules
every call follows there (statuses, messages, who frees what)."""

import ctypes
import os
import weakref
from pathlib import Path

from .errors import Error, STATUS_NAMES

# The library this package was built with, copied beside this file under its
# SONAME when the package was built (setup.py).
LIBRARY_NAME = "libcpuprobe_decode.so.1"

OK = 0       # CPUPROBE_OK
UNKNOWN = 1  # CPUPROBE_UNKNOWN
E_NOT_FOUND = -2
LIVE_EVERY_PROCESSOR = 0  # CPUPROBE_LIVE_EVERY_PROCESSOR
DUMP_OWN = 0              # CPUPROBE_DUMP_OWN: cpureport --raw's format
MAX_ANSWERS = 4096        # CPUPROBE_MAX_ANSWERS, answers per processor
MAX_PROCESSORS = 8192     # CPUPROBE_MAX_PROCESSORS


class Message(ctypes.Structure):
    """cpuprobe_message: CPUPROBE_MESSAGE_SIZE 512, CPUPROBE_FILE_NAME_SIZE 256."""
    _fields_ = [("text", ctypes.c_char * 512), ("reason", ctypes.c_char * 512), ("line", ctypes.c_uint),
                ("file", ctypes.c_char * 256)]


class Answer(ctypes.Structure):
    """cpuprobe_answer."""
    _fields_ = [(name, ctypes.c_uint32) for name in ("leaf", "subleaf", "eax", "ebx", "ecx", "edx")]


class Processor(ctypes.Structure):
    """cpuprobe_processor."""
    _fields_ = [("number", ctypes.c_uint32), ("answers", ctypes.POINTER(Answer)), ("answer_count", ctypes.c_size_t),
                ("placed", ctypes.c_int), ("group", ctypes.c_uint32), ("package", ctypes.c_uint32),
                ("core", ctypes.c_uint32)]


_status = ctypes.c_int
_handle = ctypes.c_void_p
_out_handle = ctypes.POINTER(ctypes.c_void_p)
_out_text = ctypes.POINTER(ctypes.c_void_p)  # char **: kept as an address, to be handed back to cpuprobe_free
_message = ctypes.POINTER(Message)

_PROTOTYPES = {
    "cpuprobe_status_text": (ctypes.c_char_p, [ctypes.c_int]),
    "cpuprobe_version_text": (ctypes.c_char_p, []),
    "cpuprobe_read_live": (_status, [ctypes.c_char_p, ctypes.c_uint, _out_handle, _message]),
    "cpuprobe_read_dump": (_status, [ctypes.c_char_p, ctypes.c_size_t, _out_handle, _message]),
    "cpuprobe_read_dump_path": (_status, [ctypes.c_char_p, _out_handle, _message]),
    "cpuprobe_dump_machine_count": (_status, [_handle, ctypes.POINTER(ctypes.c_size_t)]),
    "cpuprobe_dump_machine": (_status, [_handle, ctypes.c_size_t, _out_handle]),
    "cpuprobe_dump_free": (None, [_handle]),
    "cpuprobe_machine_from_answers": (_status, [ctypes.POINTER(Processor), ctypes.c_size_t, _out_handle, _message]),
    "cpuprobe_machine_free": (None, [_handle]),
    "cpuprobe_machine_name": (_status, [_handle, ctypes.POINTER(ctypes.c_char_p)]),
    "cpuprobe_machine_has_named": (_status, [_handle, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]),
    "cpuprobe_machine_json": (_status, [_handle, ctypes.c_char_p, _handle, _out_text]),
    "cpuprobe_machine_text": (_status, [_handle, ctypes.c_char_p, _handle, _out_text]),
    "cpuprobe_machine_svg": (_status, [_handle, ctypes.c_char_p, _out_text]),
    "cpuprobe_machine_write_dump": (_status, [_handle, ctypes.c_int, ctypes.c_char_p, _out_text]),
    "cpuprobe_error_json": (_status, [ctypes.c_char_p, _message, _out_text]),
    "cpuprobe_free": (None, [ctypes.c_void_p]),
}


def _load():
    path = Path(__file__).with_name(LIBRARY_NAME)
    try:
        library = ctypes.CDLL(os.fspath(path))
    except OSError as e:
        raise ImportError(f"cpuprobe: cannot load the decode library this package was built with ({path}): {e}")
    for name, (result, arguments) in _PROTOTYPES.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


lib = _load()


def status_name(status):
    return STATUS_NAMES.get(status, "internal")


def check(status, what):
    """A status that is no error passes through; an error that comes with no
    message (a bad argument, an unknown name) raises with its status text."""
    if status >= 0:
        return status
    reason = lib.cpuprobe_status_text(status).decode()
    raise Error(f"{what}: {reason}", reason=reason, status=status_name(status))


def check_read(status, message, source=None):
    """A reading function's status: an error raises with the message's parts."""
    if status >= 0:
        return status
    text = message.text.decode(errors="replace") or lib.cpuprobe_status_text(status).decode()
    reason = message.reason.decode(errors="replace") or text
    raise Error(text, reason=reason, line=message.line or None, file=message.file.decode(errors="replace") or None,
                status=status_name(status), source=source)


def take_text(call, what, *arguments):
    """Calls a function that hands out a char *, and frees it once read."""
    out = ctypes.c_void_p()
    check(call(*arguments, ctypes.byref(out)), what)
    try:
        return ctypes.string_at(out.value)
    finally:
        lib.cpuprobe_free(out)


class Owned:
    """An object of the library the caller owns: freed once, by its own
    function, when no Python object refers to it any more. A machine of a
    dump keeps the dump's Owned alive, as the dump owns it."""

    def __init__(self, pointer, free, owner=None):
        self.pointer = pointer
        self.owner = owner
        if free is not None:
            weakref.finalize(self, free, pointer)
