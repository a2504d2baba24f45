#!/usr/bin/env bash
# Keeps a fuzzing finding as a regression input, in hex text:
#   tests/fuzz/keep.sh <target> <input-file> <name> "<what it found>"
# writes tests/fuzz/regressions/fuzz_<target>/<name>.hex, which the normal
# tests replay (fuzz_<target>_regressions) and run.sh adds to the seeds.
set -euo pipefail
target=${1:?target} input=${2:?input file} name=${3:?name} what=${4:?what it found}
folder="$(cd "$(dirname "$0")" && pwd)/regressions/fuzz_$target"
mkdir -p "$folder"
{
  echo "# $what"
  od -An -v -tx1 "$input" | sed 's/^ *//'
} >"$folder/$name.hex"
echo "kept $folder/$name.hex"
