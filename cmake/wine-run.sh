#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine in a private prefix, for ctest and
# for the report. Usage: wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is created on first use, once, even when ctest starts many
# programs at the same time. Output is passed through with Wine's CRs removed;
# the program's exit status is kept.
set -euo pipefail

prefix=$(realpath -m "$1")
shift

wine=${CPUPROBE_WINE:-}
if [[ -z $wine ]]; then
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
        if [[ -n $candidate && -x $candidate ]]; then wine=$candidate; break; fi
    done
fi
if [[ -z $wine ]]; then
    echo "wine-run.sh: no 64-bit Wine found (install the wine64 package)" >&2
    exit 127
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installers: there is nothing to download and no need.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

if [[ ! -f $prefix/system.reg ]]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [[ ! -f $prefix/system.reg ]]; then
            "$wine" wineboot --init >/dev/null 2>&1 || true
            # The registry reaches disk only when the server exits.
            "${wine%/*}/wineserver" -w 2>/dev/null || wineserver -w || true
        fi
    ) 9>"$prefix.lock"
fi

# One server for the whole run, kept 30 s after its last program: with a
# server per program, a program that starts just as the previous one's server
# shuts down fails ("wine client error:0: recvmsg: Connection reset by peer").
# When one already runs this does nothing.
wineserver=${wine%/*}/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo wineserver)
"$wineserver" -p30 </dev/null >/dev/null 2>&1 || true

"$wine" "$@" < /dev/null | tr -d '\r'
