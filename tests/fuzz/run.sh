#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in the build folder given as $1, makes a seed
# corpus with qv-picgen, and runs each target for a bounded time
# (QV_FUZZ_SECONDS, 25 by default) from a fixed seed (QV_FUZZ_SEED).
# Exits non-zero when a target crashes.
set -euo pipefail
build=${1:?usage: tests/fuzz/run.sh <build-dir>}
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${QV_FUZZ_SECONDS:-25}
# A fixed seed makes a run repeat the last one on the same machine; set
# QV_FUZZ_SEED to explore further.
seed=${QV_FUZZ_SEED:-1}
jobs=${QV_JOBS:-2}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$jobs" --target qv_fuzzers qv-picgen

# Seeds: the generator's fixtures, sorted by format.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds/all"
"$build/bin/qv-picgen" fixtures "$seeds/all"
corpus_for() {  # target -> file patterns
  case $1 in
    jpeg) echo "*.jpg *.jpeg *.jpe *.jfif" ;;
    png) echo "*.png" ;;
    gif) echo "*.gif" ;;
    bmp) echo "*.bmp *.dib" ;;
    tiff) echo "*.tif *.tiff" ;;
    webp) echo "*.webp" ;;
    jp2) echo "*.jp2 *.j2k *.j2c *.jpc" ;;
    heif) echo "*.heic *.heif *.hif *.avif" ;;
    jxl) echo "*.jxl" ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in jpeg png gif bmp tiff webp jp2 heif jxl exif bitmap; do
  corpus="$build/fuzz-corpus/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  patterns=$(corpus_for "$target")
  if [ -n "$patterns" ]; then
    (cd "$seeds/all" && for p in $patterns; do for f in $p; do [ -e "$f" ] && cp "$f" "$corpus/"; done; done) || true
  elif [ "$target" = exif ]; then
    # An APP1 payload with one orientation entry, in both byte orders.
    printf 'Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0' >"$corpus/le"
    printf 'Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x08\0\0\0\0\0\0' >"$corpus/be"
  else
    head -c 64 /dev/zero >"$corpus/zero"
    printf '\x20\x18\x02\x30\x20\x02\x07\x00\x03\x04\x05\x06\x10\x10\x01\x40\x30\x00\x00\x00\x00\x02\x20\x20\x07' >"$corpus/mixed"
  fi
  echo "== fuzz_$target for ${seconds}s ($(ls "$corpus" | wc -l) seeds)"
  if ! "$build/bin/fuzz_$target" -max_total_time="$seconds" -seed="$seed" -max_len=65536 -rss_limit_mb=2560 \
      -timeout=20 -print_final_stats=0 -artifact_prefix="$build/fuzz-crash-$target-" \
      "$corpus" 2>"$build/fuzz-$target.log"; then
    echo "fuzz_$target FAILED; see $build/fuzz-$target.log"
    tail -40 "$build/fuzz-$target.log"
    status=1
  fi
  grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$build/fuzz-$target.log" | tail -1 || true
done
exit $status
