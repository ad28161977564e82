"""A JSON record turned into the dataclasses of records.py by their declared
types, and held to them: a key missing or unknown, or a value of another
type, is a fault of the library's JSON against this package, and raises
cpuprobe.Error rather than hand out a record that is not what it says.

Nothing is tolerated: the package carries the library it was built with,
and version 2 of the JSON gives every key one type (a rate is always a
number with a fraction, a list never null)."""

import dataclasses
import functools
import typing

from .errors import Error, INTERNAL


@functools.lru_cache(maxsize=None)
def _fields(cls):
    hints = typing.get_type_hints(cls)
    return {f.name: hints[f.name] for f in dataclasses.fields(cls) if f.init}


def _fail(where, what):
    raise Error(f"the library's JSON does not match this package at {where}: {what}", status=INTERNAL)


def _value(kind, value, where):
    origin = typing.get_origin(kind)
    if origin is typing.Union:  # Optional[X]: X or None
        if value is None:
            return None
        (inner,) = [k for k in typing.get_args(kind) if k is not type(None)]
        return _value(inner, value, where)
    if origin is list:
        if not isinstance(value, list):
            _fail(where, f"{value!r} is not a list")
        (inner,) = typing.get_args(kind)
        return [_value(inner, item, f"{where}[{i}]") for i, item in enumerate(value)]
    if dataclasses.is_dataclass(kind):
        return record(kind, value, where)
    # bool is a subclass of int: an exact type check keeps true out of integers.
    if type(value) is not kind:
        _fail(where, f"{value!r} is not {kind.__name__}")
    return value


def record(cls, values, where="record"):
    """`values` (a JSON object) as a `cls`, its nested objects as theirs."""
    if not isinstance(values, dict):
        _fail(where, f"{values!r} is not an object")
    fields = _fields(cls)
    if values.keys() != fields.keys():
        missing = sorted(fields.keys() - values.keys())
        unknown = sorted(values.keys() - fields.keys())
        _fail(where, f"keys missing {missing}, keys unknown {unknown}")
    return cls(**{name: _value(kind, values[name], f"{where}.{name}") for name, kind in fields.items()})
