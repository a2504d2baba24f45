#!/usr/bin/env bash
# The picture engine's benchmark: generates panoramas (8000x1200, 16000x2400
# and 40000x4000 JPEG, 16000x2400 PNG, HEIC, AVIF and JPEG XL) and two
# pictures near JPEG's size limit (65500x65500 and 65500x6500 JPEG, a 60x and
# a 6x shrink; measured beside libvips and djpeg only), then measures
# load plus resample to 1080 rows high with both filters, and in the same run
# the same work by ImageMagick, libvips and Pillow (and the formats' own
# decoders: djpeg, heif-convert, djxl), printing each tool's time and peak
# memory and our ratio to each.
#
#   bash bench/picture/run.sh [build-dir]     (default: build-bench)
#
# QV_BENCH_RUNS (default 3): runs per measurement; the fastest counts, since
# other work on the machine only ever adds time. Results also go to
# <build-dir>/bench-picture.md as a Markdown table. Pillow is the Debian one
# (/usr/bin/python3 with python3-pil), whatever python3 comes first on PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
runs=${QV_BENCH_RUNS:-3}
height=1080

bash "$root/scripts/setup.sh" test  # the anchor tools come from Debian's packages
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${QV_JOBS:-2}" --target qv-picgen qv-picture-bench
picgen="$build/bin/qv-picgen"
ours="$build/bin/qv-picture-bench"

work="$build/bench-picture"
mkdir -p "$work"
# ImageMagick's Debian policy caps pictures at 16K pixels a side and 256 MiB;
# the benchmark lifts the caps so it measures the work, not the policy.
mkdir -p "$work/magick"
cat >"$work/magick/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="area" value="16GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$work/magick"

inputs=(mountains-8000x1200.jpg mountains-16000x2400.jpg mountains-40000x4000.jpg
        mountains-16000x2400.png mountains-16000x2400.heic mountains-16000x2400.avif
        mountains-16000x2400.jxl mountains-65500x6500.jpg mountains-65500x65500.jpg)
# QV_BENCH_ONLY: patterns of the names to measure (say "*.heic *.jxl"), all
# by default.
if [ -n "${QV_BENCH_ONLY:-}" ]; then
  kept=()
  for name in "${inputs[@]}"; do
    for pattern in $QV_BENCH_ONLY; do
      # shellcheck disable=SC2053
      if [[ $name == $pattern ]]; then kept+=("$name"); break; fi
    done
  done
  inputs=("${kept[@]}")
fi
for name in "${inputs[@]}"; do
  if [ ! -s "$work/$name" ]; then
    size=${name#mountains-}
    size=${size%.*}
    w=${size%x*} h=${size#*x}
    echo "generating $name"
    if [ $((w * h)) -le $((1 << 28)) ]; then
      "$picgen" scene mountains "$w" "$h" "$work/$name"
    else
      # Beyond what the generator paints in memory: a tenth of the width
      # (and of the height, where that is still too large) painted, then
      # repeated by libvips, which writes the JPEG a strip at a time.
      across=10 down=1
      [ $((w / 10 * h)) -gt $((1 << 28)) ] && down=10
      "$picgen" scene mountains $((w / across)) $((h / down)) "$work/tile-$name"
      vips replicate "$work/tile-$name" "$work/$name" "$across" "$down"
      rm -f "$work/tile-$name"
    fi
  fi
done

# measure <label> <command...>: prints "seconds peak-KiB" of the fastest run.
measure() {
  local best_t="" best_m=""
  for _ in $(seq "$runs"); do
    local out start
    # Wall time from the shell's microsecond clock: GNU time's own reads in
    # hundredths, too coarse for runs of a few tenths of a second.
    start=$EPOCHREALTIME
    if ! /usr/bin/time -o "$work/time.txt" -f "%M" "$@" >/dev/null 2>&1; then
      echo "failed"
      return
    fi
    local t m
    t=$(awk "BEGIN{printf \"%.3f\", $EPOCHREALTIME - $start}")
    m=$(tail -1 "$work/time.txt")
    if [ -z "$best_t" ] || awk "BEGIN{exit !($t < $best_t)}"; then best_t=$t; fi
    if [ -z "$best_m" ] || [ "$m" -lt "$best_m" ]; then best_m=$m; fi
  done
  echo "$best_t $best_m"
}

pil() {  # file filter height
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
path, name, height = sys.argv[1], sys.argv[2], int(sys.argv[3])
im = Image.open(path)
im.load()
w = im.width * height // im.height
im.resize((w, height), getattr(Image, name))
PY
}
export -f pil

report="$build/bench-picture.md"
{
  echo "| picture | work | tool | seconds | peak MiB | ours / tool (time) | ours / tool (memory) |"
  echo "|---|---|---|---|---|---|---|"
} >"$report"

declare -A time_ratio memory_ratio
row() {  # picture work tool result ours-result
  local t=${4% *} m=${4#* } ot=${5% *} om=${5#* }
  local rt rm
  rt=$(awk "BEGIN{printf \"%.2f\", $ot / $t}")
  rm=$(awk "BEGIN{printf \"%.2f\", $om / $m}")
  time_ratio["$1|$2|$3"]=$rt
  memory_ratio["$1|$2|$3"]=$rm
  printf "%-26s %-8s %-22s %7.3f s %8.0f MiB   ours/tool: time %s, memory %s\n" \
    "$1" "$2" "$3" "$t" "$(awk "BEGIN{print $m/1024}")" "$rt" "$rm"
  echo "| $1 | $2 | $3 | $t | $(awk "BEGIN{printf \"%.0f\", $m/1024}") | $rt | $rm |" >>"$report"
}

echo
echo "load + resample to $height rows; fastest of $runs runs; peak resident memory"
for name in "${inputs[@]}"; do
  file="$work/$name"
  h=$(vipsheader -f height "$file")
  scale=$(awk "BEGIN{printf \"%.6f\", $height / $h}")
  for kind in lanczos linear; do
    mine=$(measure "$ours" "$file" "$kind" "$height")
    if [ "$mine" = failed ]; then echo "$name $kind: our engine failed"; exit 1; fi
    row "$name" "$kind" "ours" "$mine" "$mine"
    im=failed vips=failed pillow=failed
    if [[ $name == mountains-65500x* ]]; then
      # ImageMagick and Pillow hold the whole picture (gigabytes): left out.
      if [ $kind = lanczos ]; then
        vips=$(measure vips resize "$file" "$work/out.v" "$scale" --kernel lanczos3)
      else
        vips=$(measure vips resize "$file" "$work/out.v" "$scale" --kernel linear)
      fi
    elif [ $kind = lanczos ]; then
      im=$(measure convert "$file" -filter Lanczos -resize "x$height" null:)
      vips=$(measure vips resize "$file" "$work/out.v" "$scale" --kernel lanczos3)
      pillow=$(measure bash -c "pil '$file' LANCZOS $height")
    else
      im=$(measure convert "$file" -filter Triangle -resize "x$height" null:)
      vips=$(measure vips resize "$file" "$work/out.v" "$scale" --kernel linear)
      pillow=$(measure bash -c "pil '$file' BILINEAR $height")
    fi
    # Debian's Pillow and ImageMagick read neither HEIF nor JPEG XL.
    [ "$im" != failed ] && row "$name" "$kind" "ImageMagick convert" "$im" "$mine"
    [ "$vips" != failed ] && row "$name" "$kind" "libvips resize" "$vips" "$mine"
    [ "$pillow" != failed ] && row "$name" "$kind" "Pillow resize" "$pillow" "$mine"
    case $name in
      *.jpg)
        dj=$(measure djpeg -outfile /dev/null "$file")
        [ "$dj" != failed ] && row "$name" "$kind" "djpeg (decode only)" "$dj" "$mine"
        ;;
      *.heic | *.avif)
        # Decode plus a raw YCbCr write: the cheapest output it has.
        hc=$(measure heif-convert --quiet "$file" "$work/out.y4m")
        [ "$hc" != failed ] && row "$name" "$kind" "heif-convert (to y4m)" "$hc" "$mine"
        ;;
      *.jxl)
        dx=$(measure djxl "$file" "$work/out.ppm" --quiet)
        [ "$dx" != failed ] && row "$name" "$kind" "djxl (to ppm)" "$dx" "$mine"
        ;;
    esac
  done
done
rm -f "$work/out.v" "$work/out.y4m" "$work/out.ppm"

# goal <what> <ratio or empty> <most>: one line of the goals, met or not.
goal() {
  local verdict=missing
  if [ -n "$2" ]; then
    verdict=$(awk "BEGIN{print ($2 <= $3) ? \"met\" : \"NOT met\"}")
  fi
  printf "  %-58s %6s  (at most %s)  %s\n" "$1" "${2:-?}" "$3" "$verdict"
}
echo
echo "goals, as ratios of this run (ours / tool):"
for kind in lanczos linear; do
  goal "$kind 16000x2400 JPEG, time / libvips" \
    "${time_ratio[mountains-16000x2400.jpg|$kind|libvips resize]:-}" 0.6
  goal "$kind 40000x4000 JPEG, time / libvips" \
    "${time_ratio[mountains-40000x4000.jpg|$kind|libvips resize]:-}" 0.7
  for format in heic avif jxl; do
    goal "$kind 16000x2400 ${format^^}, time / libvips" \
      "${time_ratio[mountains-16000x2400.$format|$kind|libvips resize]:-}" 0.6
  done
  for size in 16000x2400 40000x4000; do
    goal "$kind $size JPEG, time / ImageMagick" \
      "${time_ratio[mountains-$size.jpg|$kind|ImageMagick convert]:-}" 0.25
    goal "$kind $size JPEG, time / djpeg" \
      "${time_ratio[mountains-$size.jpg|$kind|djpeg (decode only)]:-}" 1.5
  done
  # Near JPEG's size limit the decode is the floor.
  for size in 65500x6500 65500x65500; do
    goal "$kind $size JPEG, time / djpeg" \
      "${time_ratio[mountains-$size.jpg|$kind|djpeg (decode only)]:-}" 1.2
  done
done
for name in "${inputs[@]}"; do
  for kind in lanczos linear; do
    goal "$kind $name, peak memory / libvips" \
      "${memory_ratio[$name|$kind|libvips resize]:-}" 0.5
  done
done
echo
echo "Markdown table: $report"
