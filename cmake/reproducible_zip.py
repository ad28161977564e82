"""Writes a zip whose bytes depend only on the files' names, contents and
permissions: entries in sorted order, every one dated by the release, and no
extra fields (no owner, no access time), unlike `cmake -E tar`'s zips.
Usage: reproducible_zip.py ARCHIVE DIR YYYY-MM-DD  (entries named from DIR)"""

import sys
import zipfile
from pathlib import Path

UNIX = 3  # the "made by" system whose permission bits unzip restores
REGULAR_FILE = 0o100000  # S_IFREG, beside the permission bits


def write_zip(archive, root, date):
    year, month, day = (int(part) for part in date.split("-"))
    files = sorted((p.relative_to(root).as_posix(), p) for p in Path(root).rglob("*") if p.is_file())
    with zipfile.ZipFile(archive, "w") as out:
        for name, path in files:
            entry = zipfile.ZipInfo(name, (year, month, day, 0, 0, 0))
            entry.create_system = UNIX
            entry.external_attr = (REGULAR_FILE | path.stat().st_mode & 0o777) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(entry, path.read_bytes(), compresslevel=9)


if __name__ == "__main__":
    write_zip(*sys.argv[1:])
