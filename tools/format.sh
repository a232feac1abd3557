#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formats every C++ source of the repository with Debian's clang-format and
# the layout in .clang-format (installing clang-format when it is missing);
# the check also fails on a source or script without its SPDX licence line.
# Usage: tools/format.sh [--check]
#   --check  changes nothing; lists the files whose layout differs and fails
#            when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

formatter=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$formatter" ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang-format
    formatter=$(command -v clang-format)
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    differing=0
    for source in "${sources[@]}"; do
        if ! "$formatter" --style=file "$source" | cmp -s - "$source"; then
            echo "$source"
            differing=$((differing + 1))
        fi
    done
    if [ "$differing" -gt 0 ]; then
        echo "$differing of ${#sources[@]} files differ from .clang-format; tools/format.sh formats them." >&2
        exit 1
    fi
    # Every source and script names its licence in its first lines.
    mapfile -t licensed < <(git ls-files '*.cpp' '*.h' '*.py' '*.sh' '*.cmake' '*CMakeLists.txt' .ci/run)
    unlicensed=0
    for source in "${licensed[@]}"; do
        if ! head -n 3 "$source" | grep -q 'SPDX-License-Identifier: MIT'; then
            echo "$source"
            unlicensed=$((unlicensed + 1))
        fi
    done
    if [ "$unlicensed" -gt 0 ]; then
        echo "$unlicensed files lack the line 'SPDX-License-Identifier: MIT' in their first three lines." >&2
        exit 1
    fi
    exit 0
fi
"$formatter" --style=file -i "${sources[@]}"
