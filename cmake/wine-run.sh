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

# A terminal the program's standard error may have as it is: the program can
# talk to one (cpureport says there that the clock takes a second), and no
# one waits for its end. Anything else reaches our caller through a file,
# copied out as it grows, never as our caller's own pipe. The first program
# a server runs starts that server's services (services.exe, winedevice.exe,
# plugplay.exe, svchost.exe, rpcss.exe); they inherit the program's standard
# error and hold it until the server exits, 30 s after the last program of
# the whole run. ctest, and Python's subprocess, wait until every holder of
# a program's pipe has closed it: handed their pipe, the program that
# happened to start a server counted as running for as long as any Wine test
# ran after it, and timed out at 120 s though it had passed in a second.
# Standard output needs no such care: the services get /dev/null for theirs.
if [[ -t 2 ]]; then
    "$wine" "$@" </dev/null | tr -d '\r'
    exit
fi
errors=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$errors"' EXIT
"$wine" "$@" </dev/null 2>"$errors" | tr -d '\r' &
program=$!
# --pid: stop once the program is over, after copying what it wrote last.
tail -c +1 -s 0.1 -f --pid="$program" "$errors" >&2
wait "$program"
