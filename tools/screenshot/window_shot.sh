# Sourced by the screenshot scripts: takes BUILD_DIR and OUTPUT.png from the
# script's own arguments, runs the script again under a virtual X display of
# 1280 x 800, and prepares a home of its own whose profile makes the window's
# restored rectangle the whole screen (no window manager maximizes it).
# `start_window DIR FILE` then starts the window in DIR on FILE.
build=$1
output=$2
case "$output" in /*) ;; *) output="$(pwd)/$output" ;; esac
if [ -z "${KVX_IN_XVFB:-}" ]; then
    export KVX_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

width=1280
height=800
[ -f "$build/sample/salto001.jpg" ] || { echo "no sample in $build/sample: build first" >&2; exit 1; }
home=$(mktemp -d)
trap 'kill "$app" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/config/Kinovex" "$home/runtime"
chmod 700 "$home/runtime"
printf '[Window%%20size]\nRect=0000 0000 %04d %04d\n' "$width" "$height" \
    > "$home/config/Kinovex/kinovex.ini"

start_window() {
    (cd "$1" && XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        exec "$KVX_BINARY" "$2") &
    app=$!
    xdotool search --sync --onlyvisible --name "KVX Kinovex" >/dev/null
    sleep 1.5
}
case "$build" in /*) KVX_BINARY="$build/src/app/kinovex" ;; *) KVX_BINARY="$(pwd)/$build/src/app/kinovex" ;; esac
