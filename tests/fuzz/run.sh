#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in the build folder given, gathers each target's
# seeds, and runs all targets in parallel, one per core, from one seed.
#
#   tests/fuzz/run.sh <build-dir> [--seconds N] [--seed S] [target...]
#
# --seconds: each target's time (QV_FUZZ_SECONDS). Without it the targets
#   share a wall-clock budget (QV_FUZZ_BUDGET, 210 s of fuzzing, about what
#   CI spent before) over the cores.
# --seed: libFuzzer's seed (QV_FUZZ_SEED, 1): the same seed repeats a run on
#   the same machine; another explores further.
# Targets: all of them, or the ones named (jpeg, hive, ...).
#
# Seeds are made or copied at run time, never kept in the repository: the
# generator's pictures, real-world files from Debian packages (see
# scripts/setup.sh), hand-written texts, and every kept regression input.
# Prints each target's runs and runs per second; exits non-zero when a target
# fails, leaving the input in <build-dir>/fuzz-findings/. Keep a finding with
# tests/fuzz/keep.sh once it is fixed.
set -euo pipefail
build=${1:?usage: tests/fuzz/run.sh <build-dir> [--seconds N] [--seed S] [target...]}
shift
build=$(mkdir -p "$build" && cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${QV_FUZZ_SECONDS:-}
seed=${QV_FUZZ_SEED:-1}
budget=${QV_FUZZ_BUDGET:-210}
cores=$(nproc)
jobs=${QV_JOBS:-$cores}

# Every target, one line each: name, then the seed files it takes from the
# generator's pictures and the packages' files.
all_targets=(
  "jpeg *.jpg *.jpeg *.jpe *.jfif"
  "png *.png"
  "gif *.gif"
  "bmp *.bmp *.dib"
  "tiff *.tif *.tiff"
  "webp *.webp"
  "jp2 *.jp2 *.j2k *.j2c *.jpc"
  "heif *.heic *.heif *.hif *.avif"
  "jxl *.jxl"
  "exif"
  "xmp"
  "bitmap"
  "hive"
  "filelist"
  "cmdline"
  "settings"
)

chosen=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) chosen+=("$1"); shift ;;
  esac
done
targets=()
for line in "${all_targets[@]}"; do
  name=${line%% *}
  if [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $name "* ]]; then targets+=("$line"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "no such target: ${chosen[*]}"; exit 2; }
if [ -z "$seconds" ]; then
  rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  seconds=$(( budget / rounds ))
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$jobs" --target qv_fuzzers qv-picgen

# The seed pool: generated pictures and the packages' real-world files.
pool="$build/fuzz-seeds"
rm -rf "$pool" "$build/fuzz-corpus" "$build/fuzz-findings"
mkdir -p "$pool" "$build/fuzz-findings"
"$build/bin/qv-picgen" fixtures "$pool"
goexif=/usr/share/gocode/src/github.com/rwcarlsen/goexif
for f in "$goexif"/exif/samples/*.jpg "$goexif"/exif/corrupt/*.jpg "$goexif"/tiff/*.tif \
         /usr/share/backgrounds/gnome/*.webp; do
  [ -e "$f" ] && cp "$f" "$pool/pkg-$(basename "$f")"
done

seed_corpus() {  # name patterns... -> fills $build/fuzz-corpus/<name>
  local name=$1; shift
  local corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  local p f
  for p in "$@"; do
    for f in "$pool"/$p; do [ -e "$f" ] && cp "$f" "$corpus/"; done
  done
  case $name in
    exif)
      # The APP1 payloads of the packages' photos, three of them damaged.
      local photos=("$pool"/pkg-*.jpg)
      [ -e "${photos[0]}" ] && python3 "$here/seeds.py" app1 "$corpus" "${photos[@]}"
      [ -e "$goexif/exif/samples/raw.exif" ] && cp "$goexif/exif/samples/raw.exif" "$corpus/"
      printf 'Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0' >"$corpus/le"
      printf 'Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x08\0\0\0\0\0\0' >"$corpus/be" ;;
    bitmap)
      head -c 64 /dev/zero >"$corpus/zero"
      printf '\x20\x18\x02\x30\x20\x02\x07\x00\x03\x04\x05\x06\x10\x10\x01\x40\x30\x00\x00\x00\x00\x02\x20\x20\x07' >"$corpus/mixed" ;;
    hive)
      printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n"Speed"="500"\r\n"DisplayInSequence"="True"\r\n@="default"\r\n\r\n' >"$corpus/settings"
      printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n"n"=dword:0000002a\n"b"=hex:01,02,ff\n"e"=hex(2):25,00\n"m"=hex(7):61,00,\\\n  00,00\n; note\n"q"="a \\"quoted\\" \\\\ text"\n' >"$corpus/kinds" ;;
    filelist)
      printf '/home/ann/Pictures/lake.jpg\r\n/home/ann/Pictures/coast.png\r\n' >"$corpus/crlf"
      printf 'a\nb\r\rc\r\n\nlast' >"$corpus/mixed" ;;
    cmdline)
      printf '/s' >"$corpus/saver"
      printf '/p\x001234' >"$corpus/preview"
      printf '/c:$7fffffff' >"$corpus/colon"
      printf -- '-S\0 -0x10' >"$corpus/dash" ;;
    settings)
      printf '2\x00 42\x00-5\x00yes\x00FALSE' >"$corpus/values"
      printf '$ff\x000x10\x00x7fffffff\x00-1\x000' >"$corpus/hex" ;;
  esac
  # Every kept regression input seeds its target too.
  local kept=("$here/regressions/fuzz_$name"/*.hex)
  [ -e "${kept[0]}" ] && python3 "$here/seeds.py" unhex "$corpus" "${kept[@]}"
  return 0
}

run_target() {  # name -> runs it, then prints one line of figures
  local name=$1
  local corpus="$build/fuzz-corpus/$name"
  local log="$build/fuzz-$name.log"
  local dict=()
  [ -e "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  local status=ok
  # The rate per second of processor time is what a core of its own would
  # give; on a shared machine the wall-clock rate is lower.
  if ! /usr/bin/time -f '%U %S' -o "$log.cpu" env \
      ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=32 \
      LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/bin/fuzz_$name" -max_total_time="$seconds" -seed="$seed" -max_len=65536 \
      -rss_limit_mb=2560 -timeout=20 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$build/fuzz-findings/$name-" "$corpus" >"$log" 2>&1; then
    status=FAILED
  fi
  local runs per_second cpu per_cpu_second goal
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cpu=$(awk 'END { printf "%.2f", $1 + $2 }' "$log.cpu" 2>/dev/null || echo 0)
  per_cpu_second=$(awk -v r="${runs:-0}" -v c="$cpu" 'BEGIN { printf "%d", (c > 0 ? r / c : 0) }')
  goal="NOT met"
  [ "$per_cpu_second" -ge 1000 ] && goal="met"
  printf '%-9s %-6s %10s runs %7s runs/s %7s runs/cpu-s (goal 1000/cpu-s: %s)\n' "$name" \
    "$status" "${runs:-?}" "${per_second:-?}" "$per_cpu_second" "$goal"
  if [ "$status" != ok ]; then
    grep -E "ERROR|property broken|Test unit written" "$log" | head -5 | sed "s/^/  $name: /"
    return 1
  fi
}
export -f run_target
export build here root seconds seed

for line in "${targets[@]}"; do
  read -r -a words <<<"$line"
  seed_corpus "${words[@]}"
done
echo "== ${#targets[@]} fuzz targets, ${seconds}s each, seed $seed, $jobs at a time"
status=0
printf '%s\n' "${targets[@]}" | cut -d' ' -f1 |
  xargs -P "$jobs" -I{} bash -c 'run_target {}' || status=1
if [ $status -ne 0 ]; then
  echo "fuzzing found a fault: inputs in $build/fuzz-findings/, logs in $build/fuzz-<target>.log"
fi
exit $status
