#!/usr/bin/env bash
# Dumps decoded per second, natively (a Release build of the Linux cpureport,
# without the native preset's sanitizers) and under Wine (the win64 build),
# over every dump in a folder; and what 1000 small files cost against one.
# Usage: bench/dump_throughput.sh FOLDER [GLOB]     (GLOB defaults to '*.txt')
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath "${1:?usage: bench/dump_throughput.sh FOLDER [GLOB]}")
glob=${2:-*.txt}

scripts/install-deps.sh >/dev/null
cmake -S . -B build/bench-native -DCMAKE_BUILD_TYPE=Release -DCPUPROBE_BUILD_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/bench-native --parallel 3 --target cpureport >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 --parallel 3 --target cpureport >/dev/null
cmake/wine-run.sh build/win64/wineprefix build/win64/bin/cpureport.exe --help >/dev/null  # makes the prefix

exec /usr/bin/python3 bench/dump_throughput.py --folder "$folder" --glob "$glob" \
    --native build/bench-native/cpureport/cpureport \
    --wine build/win64/bin/cpureport.exe --prefix build/win64/wineprefix
