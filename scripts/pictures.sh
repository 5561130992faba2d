#!/usr/bin/env bash
# Builds the game and writes the pictures in docs/ (Level1 in the fight, the tournament at
# wave 2, the menu in Turkish, in Urdu, in Arabic with the settings open, and on a phone
# held upright) from the scenario files in docs/pictures/. A test compares them with what
# these scenarios draw: run this after changing what a screen shows, and commit them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target kalkan >/dev/null
for f in "$root"/docs/pictures/*.json; do
  "$root/build/kalkan" run "$f" --screenshot-dir "$root/docs" --quiet | grep -E "screenshot|failed" || true
done
