#!/usr/bin/env bash
# The two things a newcomer does: `./run.sh demo` (set up, build, render demo.wav)
# and `./run.sh test` (set up, build, run every test suite, also under sanitizers).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build pkg-config g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev libcairo2-dev libxcb1-dev fonts-dejavu-core fonts-dejavu-extra xvfb xdotool x11-utils
    librtaudio-dev librtmidi-dev libjack-jackd2-dev jackd2)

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
    build build
    ctest --test-dir build --output-on-failure -j2
    build build-asan -DBRUNAVEL_SANITIZE=address,undefined -DBRUNAVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        -DBRUNAVEL_REFERENCE_FROM="$PWD/build"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        ctest --test-dir build-asan --output-on-failure -j2
    # Threads: block processing against parameter, program, chunk and editor calls.
    cmake -S . -B build-tsan -G Ninja -DBRUNAVEL_SANITIZE=thread -DBRUNAVEL_BENCH=OFF >/dev/null
    cmake --build build-tsan --target test_state
    TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/test_state --gtest_filter='Stress.*:EngineLock.*'
    ;;
*)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac
