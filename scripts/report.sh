#!/usr/bin/env bash
# The main job: install what is missing, build both DLLs, the Windows
# cpureport.exe and the Linux cpureport (optimized), then print this
# machine's CPU report, read natively on Linux. Arguments go to cpureport,
# e.g. scripts/report.sh --json. The Windows report of this machine, read
# through the 64-bit DLL under Wine, is then
#   cmake/wine-run.sh build/win64/wineprefix build/win64/bin/cpureport.exe
set -euo pipefail
cd "$(dirname "$0")/.."

# Build output goes to stderr, so `scripts/report.sh --json` pipes clean JSON.
scripts/install-deps.sh >&2
for preset in win32 win64 linux; do
    cmake --preset "$preset" >&2
    cmake --build --preset "$preset" --parallel "$(nproc)" >&2
done
exec build/linux/cpureport/cpureport "$@"
