#!/usr/bin/env bash
# Builds the game when needed and runs `kalkan` with the given arguments
# (none: the default headless session on the default save).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
echo "kalkan: building (first run takes a minute)..." >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target kalkan >/dev/null
exec "$root/build/kalkan" "$@"
