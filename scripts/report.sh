#!/usr/bin/env bash
# The main job: install what is missing, build both DLLs and the report
# program, then print this machine's CPU report (64-bit build, under Wine).
# Arguments go to cpureport, e.g. scripts/report.sh --json
set -euo pipefail
cd "$(dirname "$0")/.."

# Build output goes to stderr, so `scripts/report.sh --json` pipes clean JSON.
scripts/install-deps.sh >&2
for preset in win32 win64; do
    cmake --preset "$preset" >&2
    cmake --build --preset "$preset" --parallel "$(nproc)" >&2
done
exec cmake/wine-run.sh build/win64/wineprefix build/win64/bin/cpureport.exe "$@"
