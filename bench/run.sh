#!/usr/bin/env bash
# Runs the benchmarks: builds the 64-bit DLL and bench_cpuprobe.exe, builds
# the native libcpuid peer, finds the kernel's TSC rate as the reference, and
# prints one table with a summary line last.
# Usage: bench/run.sh [REFERENCE_MHZ]   (default: read from the kernel log)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh gcc libc6-dev libcpuid-dev
cmake --preset win64 >/dev/null
cmake --build --preset win64 --parallel --target bench_cpuprobe >/dev/null

mkdir -p build/bench
gcc -O2 -Wall -o build/bench/libcpuid_clock bench/peer/libcpuid_clock.c -lcpuid

# The kernel's own TSC rate: the refined calibration if it ran, else the
# detected rate. Both are printed once at boot.
kernel_log() { dmesg 2>/dev/null || journalctl -k -b --no-pager 2>/dev/null || true; }
reference=${1:-}
source="given on the command line"
if [[ -z $reference ]]; then
    log=$(kernel_log)
    reference=$(sed -n 's/.*Refined TSC clocksource calibration: \([0-9.]*\) MHz.*/\1/p' <<<"$log" | tail -n1)
    source="kernel: Refined TSC clocksource calibration"
    if [[ -z $reference ]]; then
        reference=$(sed -n 's/.*tsc: Detected \([0-9.]*\) MHz processor.*/\1/p' <<<"$log" | tail -n1)
        source="kernel: tsc: Detected ... MHz processor"
    fi
fi
if [[ -z $reference ]] && grep -qw tsc_known_freq /proc/cpuinfo; then
    # With a known TSC frequency and no cpufreq driver, cpu MHz is the TSC rate.
    reference=$(awk -F': ' '/^cpu MHz/ {print $2; exit}' /proc/cpuinfo)
    source="/proc/cpuinfo cpu MHz (tsc_known_freq)"
fi

# The peer idle, then with every processor busy: one shell loop per
# processor, each stopped by its PID (and by timeout, whatever happens).
peer_lines=$(build/bench/libcpuid_clock)
busy=()
for _ in $(seq "$(nproc)"); do
    timeout 60 sh -c 'while :; do :; done' &
    busy+=($!)
done
peer_lines+=$'\n'$(build/bench/libcpuid_clock " (load x$(nproc))")
kill "${busy[@]}" 2>/dev/null || true
wait "${busy[@]}" 2>/dev/null || true

peers=()
while read -r line; do
    peers+=(--peer "${line% *}=${line##* }")  # the name may hold blanks; the values are the last word
done <<<"$peer_lines"

args=()
if [[ -n $reference ]]; then
    args+=(--reference-mhz "$reference" --reference-source "$source")
else
    echo "bench: no kernel TSC rate found; accuracy is reported in MHz only" >&2
fi
exec cmake/wine-run.sh build/win64/wineprefix build/win64/bin/bench_cpuprobe.exe "${args[@]}" "${peers[@]}"
