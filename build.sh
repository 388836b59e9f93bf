#!/usr/bin/env bash
# Installs the Debian packages libzentak needs (only those missing, with
# apt-get: run as root or with sudo) and builds the library, its tests and
# benchmarks into build/ (AddressSanitizer and UndefinedBehaviorSanitizer).
#
#   BUILD_DIR=build-release BUILD_TYPE=Release SANITIZE=OFF ./build.sh
# gives the configuration in which benchmarks are measured;
#   SANITIZE=thread ./build.sh
# the ThreadSanitizer build, in build-tsan/ (ctest --test-dir build-tsan -L threads).
#   ./build.sh configure
# installs and configures only.
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build ccache pkg-config lld
          libfst-dev libboost-dev libboost-regex-dev nlohmann-json3-dev libsqlite3-dev
          libicu-dev libutfcpp-dev libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

sanitize=${SANITIZE:-ON}
default_build_dir=build
[ "$sanitize" != thread ] || default_build_dir=build-tsan
build_dir=${BUILD_DIR:-$default_build_dir}
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DZENTAK_SANITIZE="$sanitize"
[ "${1:-}" != configure ] || exit 0
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
