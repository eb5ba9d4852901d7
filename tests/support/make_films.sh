# Shared by the scripts that make the test films (sourced): the output
# folder, the stamp that says they are made, and the ffmpeg calls.

# Makes the folder $1 and works in it; stops the script when stamp $2 is
# there already (the films are made).
films_in() {
    mkdir -p "$1"
    cd "$1"
    [ -f "$2" ] && exit 0
    return 0
}

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
# FFmpeg's own decode of the film $1: every picture, top-down BGR rows, in
# NAME.bgr.
ref() { ff -i "$1" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr24 "${1%.*}.bgr"; }
