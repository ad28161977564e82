#!/usr/bin/env bash
# The decode library against libcpuid, cpu_features and cpuinfo, natively,
# in one run: installs what is missing (the peers as Debian packages them),
# builds the optimized `linux` preset, installs it into the build folder,
# builds bench/decode against that install as a host would, and prints one
# table (docs/benchmarks.md says what each row measures).
# Usage: bench/decode/run.sh [--quick]      (--quick: one iteration of each row)
#        CPUPROBE_INSTLAT=FOLDER adds the InstLatx64 row (default /work/data/instlat, if present)
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install-deps.sh libcpuid-dev libcpu-features-dev libcpuinfo-dev pkgconf
cmake --preset linux -DCPUPROBE_WERROR=ON >/dev/null
cmake --build build/linux -j6 >/dev/null
prefix=$PWD/build/bench-decode/prefix
rm -rf "$prefix"
cmake --install build/linux --prefix "$prefix" >/dev/null
cmake -S bench/decode -B build/bench-decode/build -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/bench-decode/build -j6 >/dev/null

instlat=${CPUPROBE_INSTLAT:-/work/data/instlat}
extra=()
[[ -d $instlat ]] && extra+=(--instlat "$instlat")
exec /usr/bin/python3 bench/decode/run.py --build build/bench-decode/build --corpus tests/decode/corpus \
    "${extra[@]}" "$@"
