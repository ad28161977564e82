#!/usr/bin/env bash
# Installs what building and testing cpuprobe needs on Debian 12, and only
# what is missing, so running it again is quick and changes nothing.
# Usage: scripts/install-deps.sh [extra Debian packages...]
set -euo pipefail

packages=(
    cmake make
    clang libclang-rt-14-dev                  # the native build: sanitizers and fuzzers
    g++-mingw-w64-i686 g++-mingw-w64-x86-64   # the two Windows targets
    wine wine64                               # runs the 64-bit build
    googletest                                # sources, cross-built for Windows
    python3 python3-pytest python3-pefile python3-unicorn   # the binary-contract tests
    python3-venv python3-setuptools python3-wheel python3-pip  # the Python package, installed offline by pip
    python3-dask python3-distributed python3-pandas  # the fleet example: dumps decoded on a Dask cluster
    chromium python3-pil                      # the picture (cpureport --svg) rendered by a real browser
    pkgconf                                   # checks the installed .pc file
    llvm lld lld-16 clang-tools-14 libwine-dev  # MSVC style: llvm-dlltool, lld-link, clang-cl, Windows headers
    mono-mcs nuget                            # the C# example and the NuGet package
    mono-devel                                # the C# wrapper of the decode library, built and run on Linux
    cpuid util-linux                          # the Linux report's witnesses: Todd Allen's cpuid, lscpu, taskset
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "install-deps: installing ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
