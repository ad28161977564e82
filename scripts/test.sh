#!/usr/bin/env bash
# The whole test suite: install what is missing, then configure, build and
# test every preset, with warnings as errors. The native preset tests the
# pure libraries under the sanitizers; the linux preset builds what Linux
# users install, optimized, and tests the install as hosts use it; the
# 32-bit preset proves its DLL by image inspection and emulation; the 64-bit
# preset also runs everything under Wine, the release among it; then the
# mutation run shows the binary suite catches broken DLLs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
status=0
for preset in native linux win32 win64; do
    echo "== $preset"
    if cmake --preset "$preset" -DCPUPROBE_WERROR=ON &&
        cmake --build --preset "$preset" --parallel "$(nproc)" &&
        ctest --preset "$preset"; then
        :
    else
        status=1
    fi
done

# The mutation run takes minutes, so the everyday presets leave it out. It
# builds its own broken variants of the DLL for both targets.
echo "== mutation"
ctest --preset mutation || status=1
exit $status
