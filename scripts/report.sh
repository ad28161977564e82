#!/usr/bin/env bash
# The main job: install what is missing, build both DLLs and the report
# program, then print this machine's CPU report (64-bit build, under Wine).
# Arguments go to cpureport, e.g. scripts/report.sh --json
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for preset in win32 win64; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel
done
exec cmake/wine-run.sh build/win64/wineprefix build/win64/bin/cpureport.exe "$@"
