#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a program of a Windows build under wine64
# in a Wine prefix of its own (kept in the build folder), quietly and without the
# prompts for Wine's optional .NET and browser parts. The first run makes the
# prefix; runs started meanwhile wait for it instead of making it twice.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names files on this machine in the encoding of the Unix locale: a UTF-8 one keeps
# every name (Klänge, 音色), where the C locale's ASCII loses them. Its ANSI code page is 1252.
export LC_ALL=C.UTF-8
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$(dirname "$prefix")"
    flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1; wineserver -w'
fi
# The 64-bit loader itself: never the wine command's choice, which a 32-bit Wine
# (it cannot run here) would take over.
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine64
exec "$loader" "$@"
