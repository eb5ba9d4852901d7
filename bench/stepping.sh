#!/bin/bash
# The whole-process stepping benchmark: the program as the user runs it (the
# replay runner stepping N times, minus the same script stepping 0 times)
# against bare decoders over the same files (FFmpeg with its default
# threading and a conversion to BGR, libjpeg-turbo, one fread + one memcpy,
# OpenCV's VideoCapture), runs interleaved, medians, ratios printed.
#
#   bench/stepping.sh [BUILD_DIR]      (default: build)
#
# Environment: RUNS (interleaved runs of each variant, default 9), STEPS
# (forward steps of a film and JPEG steps, default 100; films have 300
# pictures, so at most 299), BENCH_DIR (where the fixtures are made and
# kept; default a temporary folder removed at the end), REPLAY (another
# kinovex-replay to measure, an older build for instance), VIEW (fit, the
# default: pictures fitted into the runner's view as a user sees them; or
# real: the view at 1:1, "Tamaño real", so that no picture is scaled).
# The fixtures are 1920 x 1080: MPEG-4, H.264 and MJPEG AVIs of 300 pictures,
# a JPEG sequence of 100 members and a BMP sequence of 50 (salto001.jpg, ...).
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"

build=${1:-build}
runs=${RUNS:-9}
steps=${STEPS:-100}
replay=${REPLAY:-$build/tools/replay/kinovex-replay}
view=${VIEW:-fit}
bare_film=$build/bench/bare_film_decode
bare_still=$build/bench/bare_still_read
opencv=$build/bench/opencv_film_read
need_tools "$replay" "$bare_film" "$bare_still"
[ -x "$opencv" ] || opencv=""

fixture_dir

src="-f lavfi -i testsrc2=size=1920x1080:rate=25"
if [ ! -f "$dir/fixtures.stamp" ]; then
    echo "making 1080p fixtures in $dir ..." >&2
    # shellcheck disable=SC2086
    ff $src -frames:v 300 -c:v mpeg4 -g 12 -bf 0 -q:v 3 "$dir/mpeg4.avi"
    # shellcheck disable=SC2086
    ff $src -frames:v 300 -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p "$dir/h264.avi"
    # shellcheck disable=SC2086
    ff $src -frames:v 300 -c:v mjpeg -q:v 3 "$dir/mjpeg.avi"
    mkdir -p "$dir/jpeg" "$dir/bmp"
    # shellcheck disable=SC2086
    ff $src -frames:v 101 -q:v 3 -start_number 1 "$dir/jpeg/salto%03d.jpg"
    # shellcheck disable=SC2086
    ff $src -frames:v 51 -pix_fmt bgr24 -start_number 1 "$dir/bmp/salto%03d.bmp"
    touch "$dir/fixtures.stamp"
fi

# A replay script: open PATH, then N "Avance" (Space), then B "Retroceso".
script() {  # NAME PATH FORWARD BACK
    local out=$dir/$1.$view.kvs
    {
        echo "answer OpenGraphic ok path=\"$2\""
        echo "cmd 32804"
        [ "$view" = real ] && echo "key Ctrl+1"
        local i
        for ((i = 0; i < $3; i++)); do echo "key Space"; done
        for ((i = 0; i < $4; i++)); do echo "cmd 32800"; done
        echo "end"
    } > "$out"
    echo "$out"
}

# Runs the variants (each "LABEL|COMMAND...") interleaved, `runs` times: the
# microseconds of every run in TIMES[LABEL], in the order of the rounds.
declare -A TIMES
measure() {
    TIMES=()
    local r v
    for ((r = 0; r < runs; r++)); do
        for v in "$@"; do
            local label=${v%%|*}
            local command=${v#*|}
            # shellcheck disable=SC2086
            TIMES[$label]="${TIMES[$label]:-} $(elapsed $command)"
        done
    done
}

# Milliseconds a step: the median over the rounds of (LABEL_N - LABEL_0) / COUNT,
# each difference taken within one round (the machine's load drifts less
# within a round than across the whole measurement).
per_step() {  # LABEL_N LABEL_0 COUNT
    printf '%.2f' "$(paste <(echo "${TIMES[$1]}" | tr ' ' '\n' | grep .) \
                           <(echo "${TIMES[$2]}" | tr ' ' '\n' | grep .) |
        awk -v n="$3" '{print ($1 - $2) / n / 1000}' | median)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); view $view; $runs interleaved rounds, medians of per-round differences; $steps steps"
printf '%-28s %10s %10s %8s %10s %8s\n' "path" "Kinovex" "bare" "ratio" "OpenCV" "vs CV"

for codec in mpeg4 h264 mjpeg; do
    film=$dir/$codec.avi
    kn=$(script "${codec}_fwd" "$film" "$steps" 0)
    k0=$(script "${codec}_open" "$film" 0 0)
    variants=("kn|$replay $kn" "k0|$replay $k0"
              "bn|$bare_film forward $film $steps" "b0|$bare_film forward $film 0")
    [ -n "$opencv" ] && variants+=("cn|$opencv forward $film $steps" "c0|$opencv forward $film 0")
    measure "${variants[@]}"
    k=$(per_step kn k0 "$steps")
    b=$(per_step bn b0 "$steps")
    c="-"
    [ -n "$opencv" ] && c=$(per_step cn c0 "$steps")
    printf '%-28s %8s ms %8s ms %7sx %8s ms %7sx\n' "$codec film, forward step" "$k" "$b" \
        "$(ratio "$k" "$b")" "$c" "$(ratio "$k" "$c")"
done

# Steps back within the last 30 pictures: after 60 steps forward, 30 back.
for codec in mpeg4 h264 mjpeg; do
    film=$dir/$codec.avi
    kb=$(script "${codec}_back" "$film" 60 30)
    kf=$(script "${codec}_60" "$film" 60 0)
    variants=("kb|$replay $kb" "kf|$replay $kf"
              "bb|$bare_film back $film 60 30" "bf|$bare_film back $film 60 0")
    [ -n "$opencv" ] && variants+=("cb|$opencv back $film 60 30" "cf|$opencv back $film 60 0")
    measure "${variants[@]}"
    k=$(per_step kb kf 30)
    b=$(per_step bb bf 30)
    c="-"
    [ -n "$opencv" ] && c=$(per_step cb cf 30)
    printf '%-28s %8s ms %8s ms %7sx %8s ms %7sx\n' "$codec back step (30)" "$k" "$b" \
        "$(ratio "$k" "$b")" "$c" "$(ratio "$k" "$c")"
done

# One forward step from a film just opened and shown, key to finished paint.
# Whole-process, one step minus none drowns in the start-up's spread; the
# in-process benchmark times it (a 1080p MPEG-4 film of its own).
step_bench=$build/bench/bench_film_step
if [ -x "$step_bench" ] && [ -z "${REPLAY:-}" ]; then
    first=$("$step_bench" --benchmark_filter=BM_FirstStepAfterOpen 2>/dev/null |
            awk '/BM_FirstStepAfterOpen/ {print $2}')
    printf '%-28s %8s ms   (in-process, mpeg4, bench_film_step)\n' "single step after open" "$first"
fi

# Still-picture sequences.
for kind in jpeg bmp; do
    count=$steps
    ext=jpg
    [ "$kind" = bmp ] && count=50 && ext=bmp
    first=$dir/$kind/salto001.$ext
    kn=$(script "${kind}_seq" "$first" "$count" 0)
    k0=$(script "${kind}_one" "$first" 0 0)
    files=()
    for ((i = 2; i <= count + 1; i++)); do files+=("$(printf '%s/%s/salto%03d.%s' "$dir" "$kind" "$i" "$ext")"); done
    measure "kn|$replay $kn" "k0|$replay $k0" \
        "bn|$bare_still $kind $first ${files[*]}" "b0|$bare_still $kind $first"
    k=$(per_step kn k0 "$count")
    b=$(per_step bn b0 "$count")
    printf '%-28s %8s ms %8s ms %7sx\n' "$kind sequence step" "$k" "$b" "$(ratio "$k" "$b")"
done

# Resident memory (peak, MiB) while stepping, against the program at rest
# (the film or first picture open and shown).
peak() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1; }
mib() { awk -v k="$1" 'BEGIN {printf "%.0f", k / 1024}'; }
if [ -x /usr/bin/time ]; then
    echo "peak resident memory, MiB (the cache budget is 256 MiB):"
    for codec in mpeg4 h264; do
        film=$dir/$codec.avi
        rest=$(peak "$replay" "$(script "${codec}_open" "$film" 0 0)")
        line="  $codec: at rest $(mib "$rest")"
        for n in 100 200 299; do
            used=$(peak "$replay" "$(script "${codec}_fb$n" "$film" "$n" "$n")")
            line="$line; $n forward + $n back $(mib "$used") (+$(mib $((used - rest))))"
        done
        echo "$line"
    done
    first=$dir/jpeg/salto001.jpg
    rest=$(peak "$replay" "$(script jpeg_one "$first" 0 0)")
    used=$(peak "$replay" "$(script jpeg_100 "$first" 100 0)")
    echo "  jpeg: at rest $(mib "$rest"); 100 members $(mib "$used") (+$(mib $((used - rest))))"
fi
