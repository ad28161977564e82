#!/usr/bin/env bash
# Makes the release from both presets, installing what is missing first:
#   build/release/cpuprobe-<version>.zip   a CMake and pkg-config package:
#       x86/ and x64/ (each bin/, include/, lib/ as `cmake --install` lays
#       them out), cpuprobeConfig*.cmake that pick one, the consumers'
#       README.md, LICENSE, CHANGELOG.md, docs/ and examples/
#   build/release/cpuprobe.<version>.nupkg both DLLs of each architecture as
#       .NET native assets, the same README, docs and examples, release
#       notes from CHANGELOG.md
# Usage: scripts/release.sh [--build-root DIR] [--out DIR] [--no-deps]
#   --build-root  where the win32 and win64 presets build (default: build)
#   --out         where the release goes (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

root=build
out=build/release
deps=1
while (($#)); do
    case $1 in
        --build-root) root=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --no-deps) deps=; shift ;;
        *) echo "release.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

if [[ -n $deps ]]; then scripts/install-deps.sh; fi
mkdir -p "$out"
out=$(realpath "$out")
stage=$out/stage
rm -rf "$stage"
for preset in win32 win64; do
    cmake --preset "$preset" -B "$root/$preset" >/dev/null
    # Only what ships; the tests are the test suite's business.
    cmake --build "$root/$preset" --parallel 4 --target cpuprobe cpuprobe_msvc_import_library cpuprobe_decode_shared \
        cpureport
    # The DLLs and cpureport are linked stripped; the install copies their bytes.
    cmake --install "$root/$preset" --prefix "$stage/$preset" >/dev/null
done
cmake -DSTAGE="$stage" -DSOURCE_DIR="$PWD" -DOUT_DIR="$out" -DPYTHON=/usr/bin/python3 -P cmake/ReleasePackages.cmake
