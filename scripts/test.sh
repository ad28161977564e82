#!/usr/bin/env bash
# The whole test suite: install what is missing, then configure, build and
# test both presets. The 32-bit preset proves its DLL by image inspection
# and emulation; the 64-bit preset also runs everything under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
status=0
for preset in win32 win64; do
    echo "== $preset"
    cmake --workflow --preset "$preset" || status=1
done
exit $status
