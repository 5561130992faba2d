#!/usr/bin/env bash
# Builds the game when needed and runs `kalkan` with the given arguments
# (none: the default headless session on the default save). Only the game writes to
# standard output; what the package manager and the build say goes to log files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
log="$root/build/build.log"
mkdir -p "$root/build"
echo "kalkan: building (first run takes a minute; the build's output is in $log)..." >&2
if ! { cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$root/build" --target kalkan; } >"$log" 2>&1; then
  echo "kalkan: the build failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
exec "$root/build/kalkan" "$@"
