#!/usr/bin/env bash
# Remakes the recordings in tests/recordings/ by playing again (after a change to the game
# that the recordings rightly no longer replay): from the command line, in a window under a
# virtual display, and with the sanitizer build. Each new file is replayed before it stays.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rec="$root/tests/recordings"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" >/dev/null
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALKAN_SANITIZE=ON -DKALKAN_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" --target kalkan >/dev/null
k="$root/build/kalkan"
fresh() { mktemp -d; }

save="$(fresh)"
"$k" save set CurrentMoney 50 --protected --save-dir "$save" >/dev/null
"$k" --save-dir "$save" --quiet --record "$rec/menu_shop_level1.json" >/dev/null
"$k" play --scene Tournament --autopilot --for 120 --save-dir "$(fresh)" --quiet --record "$rec/tournament.json" >/dev/null
ASAN_OPTIONS=detect_leaks=0 "$root/build-asan/kalkan" play --scene Level1 --autopilot --for 60 --save-dir "$(fresh)" \
  --quiet --record "$rec/level1_sanitizer_build.json" >/dev/null
KALKAN_WINDOW_RECORDING="$rec/window_menu_level1.json" xvfb-run -a "$root/build/kalkan_tests" \
  --gtest_filter=WindowPlayer.AWindowSessionReplaysHeadless >/dev/null
KALKAN_LONG_WINDOW_RECORDING="$rec/window_10min.json" xvfb-run -a "$root/build/kalkan_tests" \
  --gtest_filter=WindowPlayer.TenMinutesOfPlay >/dev/null
for f in "$rec"/*.json; do
  "$k" run "$f" --quiet | tail -1
done
ls -l "$rec"
