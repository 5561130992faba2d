#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. The package manager's
# output goes to a log file (KALKAN_DEPS_LOG, else build/deps.log); one line says where it is,
# and its end is shown when the install fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pkgs=(g++ cmake ninja-build pkg-config nlohmann-json3-dev libsqlite3-dev sqlite3 libsodium-dev libcli11-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      # the scene picture, its fonts and PNG files; the window and its inspector; its tests' display
      libsdl2-dev libsdl2-ttf-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev libpng-dev libimgui-dev
      fonts-noto-core fonts-dejavu-core
      xvfb xauth
      # the navigation mesh: Recast bakes it, Detour, its crowd and its tile cache run it
      librecast-dev
      # tools/gen_content.py, which the content test runs
      python3)
# The fuzz targets (scripts/fuzz.sh) need clang and libFuzzer; the normal build does not.
[ "${KALKAN_FUZZ:-0}" = 1 ] && pkgs+=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
log="${KALKAN_DEPS_LOG:-$root/build/deps.log}"
mkdir -p "$(dirname "$log")"
echo "kalkan: installing ${#missing[@]} missing package(s) (${missing[*]}); the package manager's output is in $log" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
  echo "kalkan: installing the packages failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
