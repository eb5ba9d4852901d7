# Shared by the whole-process benchmarks (sourced): the build's tools, the
# folder the fixtures are kept in and the wall time of one run.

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

# Wall time of one run, in microseconds; a failed run stops the benchmark.
elapsed() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}
