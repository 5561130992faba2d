#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test twice: a normal build
# with warnings as errors, and one under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/deps.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALKAN_WERROR=ON
cmake --build "$root/build" -j "$jobs"
# The window tests need a display: a virtual one (Xvfb) unless there already is one.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then display=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
"${display[@]}" ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
# Each benchmark once, briefly: they keep compiling and running; figures are read elsewhere.
# The balance over 32 seeds is a measurement of minutes, not a check (the balance test plays it small).
"$root/build/kalkan_bench" --benchmark_min_time=0.01 --benchmark_filter='-BM_Balance32Seeds' >/dev/null

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALKAN_WERROR=ON -DKALKAN_SANITIZE=ON \
  -DKALKAN_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  "${display[@]}" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -E '^Window(Test|Player|Save)\.'
# The display and bus libraries SDL loads keep a few allocations until the process ends,
# without symbols to suppress them by; the window tests check everything else.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  "${display[@]}" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -R '^Window(Test|Player|Save)\.'

"$root/build/kalkan" content validate "$root/content"
