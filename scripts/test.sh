#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and runs every test headless.
# Usage: scripts/test.sh [--sanitize] [ctest arguments...]
#   --sanitize  builds into build-sanitize/ with AddressSanitizer and
#               UndefinedBehaviorSanitizer and runs the tests there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
    shift
    build=$root/build-sanitize
    cmake_args=(-DTARVIK_SANITIZE=ON)
fi
"$root/scripts/setup.sh" "$build" "${cmake_args[@]}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
