#!/usr/bin/env bash
# The two things a newcomer does: `./run.sh demo` (set up, build, render demo.wav)
# and `./run.sh test` (set up, build, run every test suite, also under sanitizers and,
# for the Windows builds, under Wine). `./run.sh windows` cross-builds the Windows
# plug-in for 64- and 32-bit hosts and lays out dist/windows/.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build pkg-config g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev libcairo2-dev libxcb1-dev fonts-dejavu-core fonts-dejavu-extra xvfb xdotool x11-utils
    librtaudio-dev librtmidi-dev libjack-jackd2-dev jackd2
    # The Windows builds: cross compilers, and Wine's 64-bit side to test them (a 32-bit
    # Wine cannot run on these machines; never add the i386 architecture for it).
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools wine64 wine)

setup() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
    fi
}

# build DIR [cmake options...]
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

# Threads: block processing against parameter, program, chunk and editor calls. Line
# tables are all a race report needs of the debugging information.
test_tsan() {
    cmake -S . -B build-tsan -G Ninja -DBRUNAVEL_SANITIZE=thread -DBRUNAVEL_BENCH=OFF \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
    cmake --build build-tsan --target test_state
    TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/test_state --gtest_filter='Stress.*:EngineLock.*'
}

# background COMMAND... LOG: runs a build step at the lowest priority, its output in LOG;
# finish LOG waits for it, shows its output and fails if it failed.
background() {
    local log=${*: -1}
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        "${@:1:$#-1}"
    ) >"$log" 2>&1 &
    echo $! >"$log.pid"
}
# A step that fails leaves no build running behind it.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

finish() {
    local log=$1 status=0
    wait "$(cat "$log.pid")" || status=$?
    cat "$log"
    rm -f "$log" "$log.pid"
    return "$status"
}

# The Windows builds take the editor's pictures, the demo samples and the presets from build/.
# They are what ships: optimised as on Linux, without the debugging information the
# release folder would strip anyway.
build_windows() {
    local release=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DBRUNAVEL_NATIVE_BUILD="$PWD/build")
    build build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake "${release[@]}"
    build build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake "${release[@]}"
}

# dist/windows: each architecture's plug-in and renderer with the samples and presets
# beside them, where both look for them, and a short text in Windows line endings.
dist_windows() {
    rm -rf dist/windows
    for arch in x64:build-win64:x86_64 x86:build-win32:i686; do
        IFS=: read -r name from triplet <<<"$arch"
        local folder=dist/windows/$name
        mkdir -p "$folder"
        # Without the debugging information the build keeps for its own tests.
        for file in brunavel.dll brunavel-render.exe; do
            "$triplet-w64-mingw32-strip" -o "$folder/$file" "$from/$file"
        done
        cp -r "$from/sound" "$from/presets" "$folder/"
    done
    sed 's/$/\r/' docs/README-Windows.txt > dist/windows/README-Windows.txt
}

case "${1:-}" in
demo)
    setup
    build build
    build/brunavel-render -o demo.wav
    echo
    echo "Wrote demo.wav. The plug-in is build/brunavel.so; see the README to install it into a host."
    ;;
test)
    setup
    build build -DBRUNAVEL_WIN64_BUILD="$PWD/build-win64" -DBRUNAVEL_WIN32_BUILD="$PWD/build-win32"
    # Most suites spend their time waiting on X servers, Wine and timers: the next
    # build compiles meanwhile, at the lowest priority so that the tests keep their timing.
    background build_windows build/windows.log
    ctest --test-dir build --output-on-failure -j2 -LE windows
    finish build/windows.log
    background build build-asan -DBRUNAVEL_SANITIZE=address,undefined -DBRUNAVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        -DBRUNAVEL_REFERENCE_FROM="$PWD/build" build/asan.log
    ctest --test-dir build --output-on-failure -L windows
    ctest --test-dir build-win64 --output-on-failure -j2
    finish build/asan.log
    background test_tsan build/tsan.log
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        ctest --test-dir build-asan --output-on-failure -j2
    finish build/tsan.log
    ;;
windows)
    setup
    build build
    build_windows
    dist_windows
    echo
    echo "Wrote dist/windows/: x64/ and x86/ each hold brunavel.dll with its sound/ and presets/; see README-Windows.txt."
    ;;
*)
    echo "usage: $0 demo|test|windows" >&2
    exit 2
    ;;
esac
