# Shared by the whole-process benchmarks (sourced): the build's tools, the
# folder the fixtures are kept in, the wall time of one run and medians.

# Exits unless every tool named is an executable.
need_tools() {
    local tool
    for tool in "$@"; do
        [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
    done
}

# The fixtures' folder in $dir: BENCH_DIR, kept, or a temporary one removed
# at the end.
fixture_dir() {
    if [ -n "${BENCH_DIR:-}" ]; then
        dir=$BENCH_DIR
        mkdir -p "$dir"
    else
        dir=$(mktemp -d)
        trap 'rm -rf "$dir"' EXIT
    fi
}

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# An awk function, med(a, m): the median of a[1] .. a[m], the mean of the
# middle two of an even count (it sorts them in place).
awk_median='function med(a, m,   i, j, t) {
    for (i = 2; i <= m; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
}'

# The median of the numbers read, one a line or several between spaces.
median() {
    tr -s ' \t' '\n\n' | grep . | awk "$awk_median"' { v[NR] = $1 } END { if (NR > 0) printf "%.12g\n", med(v, NR) }'
}

# Wall time of one run, in microseconds; a failed run stops the benchmark.
elapsed() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}
