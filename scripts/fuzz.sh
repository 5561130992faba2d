#!/usr/bin/env bash
# Runs one fuzz target of the readers for a number of seconds:
#   scripts/fuzz.sh scene_file|scenario|save_db|save_key SECONDS
# Built with clang and libFuzzer under ASan + UBSan in build-fuzz/. A crashing or hanging
# input is left in build-fuzz/artifacts/TARGET/; once fixed, copy it to tests/fuzz/TARGET/,
# where the normal tests replay it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz.sh TARGET SECONDS}"
seconds="${2:?usage: fuzz.sh TARGET SECONDS}"
case "$target" in scene_file|scenario|save_db|save_key) ;; *) echo "unknown target: $target" >&2; exit 2 ;; esac
KALKAN_FUZZ=1 "$root/scripts/deps.sh"
build="$root/build-fuzz"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALKAN_FUZZ=ON -DKALKAN_SANITIZE=ON -DKALKAN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" kalkan -j "${FUZZ_BUILD_JOBS:-8}" >/dev/null

# Seeds: what each reader meets in real life, and every input ever kept.
corpus="$build/corpus/$target"
mkdir -p "$corpus" "$build/artifacts/$target"
case "$target" in
  scene_file) cp "$root"/content/scenes/*.json "$root"/content/templates/*.json "$corpus"/ 2>/dev/null || true ;;
  scenario) cp "$root"/tests/scenarios/*.json "$corpus"/ ;;
  save_db|save_key)
    seed="$(mktemp -d)"
    "$build/kalkan" save set Level2 1 --save-dir "$seed" >/dev/null
    "$build/kalkan" save set CurrentMoney 20 --protected --save-dir "$seed" >/dev/null
    if [ "$target" = save_db ]; then cp "$seed/progress.db" "$corpus/seed.db"; else cp "$seed/progress.key" "$corpus/seed.key"; fi
    rm -rf "$seed" ;;
esac
[ -d "$root/tests/fuzz/$target" ] && cp "$root/tests/fuzz/$target"/* "$corpus"/ 2>/dev/null || true
dict=()
case "$target" in scene_file|scenario) dict=(-dict="$root/fuzz/json.dict") ;; esac

# Each target in its own folder: with -jobs, libFuzzer writes its log to fuzz-0.log there.
run="$build/run-$target"
mkdir -p "$run"
cd "$run"
# Saves fsync; on a memory folder that costs nothing, so the save targets run far faster.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
start=$(date +%s)
set +e
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz_$target" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$build/artifacts/$target/" -jobs=1 -workers=1 >"$run/out.txt" 2>&1
status=$?
set -e
ran=$(( $(date +%s) - start ))
tail -n 3 "$run/fuzz-0.log" 2>/dev/null || true
echo "fuzz $target: ran ${ran}s, exit $status; artifacts: $(ls "$build/artifacts/$target" | wc -l)"
exit $status
