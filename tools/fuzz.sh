#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a while, in
# parallel, printing runs, coverage and findings per target. A finding is
# saved in build-fuzz/findings/; once its fault is fixed, keep the input in
# <folder>/fuzz/findings/<target>/ so that every sanitizer build runs it again.
# Usage: tools/fuzz.sh [seconds per target, default 60] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build-fuzz

command -v clang++ > /dev/null || {
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y -qq clang libclang-rt-dev
}
mkdir -p "$build"
"$root/scripts/setup.sh" "$build" -DTARVIK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ > "$build/setup.log" 2>&1 \
    || { tail -30 "$build/setup.log"; exit 1; }

# The longest input a target is given. Where the input is a document, it
# must reach past the 32,758-byte limit of an editor window's file.
max_len() {
    case $1 in
        fuzz_document | fuzz_asciitransfer | fuzz_transferimage) echo 40000 ;;
        fuzz_pastetext) echo 70000 ;; # two bytes a character
        *) echo 4096 ;;
    esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(cd "$build/fuzz" && ls)
fi

mkdir -p "$build/findings" "$build/logs"
for target in "${targets[@]}"; do
    # The seeds and the saved findings start the corpus.
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    for kept in $(find "$root" -path "$root/build*" -prune -o \
        \( -path "*/fuzz/corpus/$target" -o -path "*/fuzz/findings/$target" \) -print); do
        cp -n "$kept"/* "$corpus"/ 2> /dev/null || true
    done
    (cd "$build/findings" && ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
        "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
        -artifact_prefix="$build/findings/$target-" \
        -print_final_stats=1 "$corpus" > "$build/logs/$target.log" 2>&1) &
done
wait || true

printf '%-22s %12s %8s %8s  %s\n' target runs cov ft findings
for target in "${targets[@]}"; do
    log=$build/logs/$target.log
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
    findings=$(ls "$build/findings" | grep -c "^$target-" || true)
    printf '%-22s %12s %8s %8s  %s\n' "$target" "$runs" "$cov" "$ft" "$findings"
done
