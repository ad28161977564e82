"""cpuprobe.Error: what the library refused, with its own words."""

from typing import Optional

# The library's statuses (cpuprobe_decode.h, cpuprobe_status), by the names
# this package gives Error.status.
STATUS_NAMES = {
    -1: "argument",   # CPUPROBE_E_ARGUMENT
    -2: "not_found",  # CPUPROBE_E_NOT_FOUND: a feature name the library does not know
    -3: "dump",       # CPUPROBE_E_DUMP: no machine could be read from the text or answers
    -4: "io",         # CPUPROBE_E_IO: a file or folder could not be read
    -5: "live",       # CPUPROBE_E_LIVE: this machine cannot be read here
    -6: "memory",     # CPUPROBE_E_MEMORY
    -7: "internal",   # CPUPROBE_E_INTERNAL: a fault of the library
}
INTERNAL = "internal"


class Error(Exception):
    """A failure the library reports, or a fault between it and this package.

    str(error) is the library's one line ("12: reason", "pu3:12: reason" or
    the reason alone); `reason` is the reason alone; `line` the dump's line
    it is about and `file` the file within an hwloc folder, None when on
    none; `status` the kind of failure ("dump", "io", "live", "not_found",
    "argument", "memory", "internal"); `source` the path given, if any."""

    def __init__(self, text: str, *, reason: Optional[str] = None, line: Optional[int] = None,
                 file: Optional[str] = None, status: str = INTERNAL, source: Optional[str] = None):
        super().__init__(text)
        self.text = text
        self.reason = text if reason is None else reason
        self.line = line
        self.file = file
        self.status = status
        self.source = source

    def __reduce__(self):  # keeps the parts across pickling (a worker's error reaching its client)
        return _rebuild, (self.text, self.reason, self.line, self.file, self.status, self.source)


def _rebuild(text, reason, line, file, status, source):
    return Error(text, reason=reason, line=line, file=file, status=status, source=source)
