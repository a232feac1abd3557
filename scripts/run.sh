#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the editor; arguments are files to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build" > /dev/null
exec "$root/build/bin/tarvik" "$@"
