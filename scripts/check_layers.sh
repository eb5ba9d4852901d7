#!/bin/sh
# The layer check (run by CTest): every include names its layer from src/
# ("image/canvas.h"; tests also "support/..." and their own folder), never a bare name or "../"
# (Qt's generated moc_, ui_, qrc_ and .moc files excepted in src/app);
# no layer includes a higher floor or a layer beside it on its floor; nothing
# outside src/app includes or links Qt. Floors, lowest first:
#   base; analysis; files, image, tracking; view; headless, app;
#   replay (tools/replay, above headless; only app includes app).
# Usage: scripts/check_layers.sh [SOURCE_DIR]. Prints each wrong include as
# FILE:LINE: reason and exits 1 when there is one.
set -eu
cd "${1:-$(dirname "$0")/..}"

status=0
files=$(find src tools/replay tests -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sort)

# shellcheck disable=SC2086
awk '
function floorOf(layer) {
    if (layer == "base") return 0
    if (layer == "analysis") return 1
    if (layer == "files" || layer == "image" || layer == "tracking") return 2
    if (layer == "view") return 3
    if (layer == "headless" || layer == "app") return 4
    if (layer == "replay") return 5
    return -1
}
function report(why) {
    printf "%s:%d: %s\n", FILENAME, FNR, why
    bad = 1
}
FNR == 1 {
    ++count
    split(FILENAME, part, "/")
    if (part[1] == "src") layer = part[2]
    else if (part[1] == "tools") layer = "replay"
    else layer = "tests"
    testFolder = (layer == "tests") ? part[2] : ""
    if (layer != "tests" && floorOf(layer) < 0)
        report("a folder of src/ that is no layer: " layer)
}
/^[ \t]*#[ \t]*include/ {
    if (match($0, /"[^"]*"/)) {
        name = substr($0, RSTART + 1, RLENGTH - 2)
    } else {
        if (match($0, /<[^>]*>/)) {
            name = substr($0, RSTART + 1, RLENGTH - 2)
            if (layer != "app" && layer != "tests" && name ~ /^(Q|qt)/)
                report(layer " includes Qt: <" name ">")
        }
        next
    }
    # What Qt generates for the shell (and its tests) is found beside it.
    if ((layer == "app" || layer == "tests") && name ~ /(\.moc$|^(moc|ui|qrc)_)/)
        next
    if (name ~ /(^|\/)\.\.\//) {
        report("includes a relative path: \"" name "\"")
        next
    }
    if (name !~ /\//) {
        report("includes a bare name, not its layer: \"" name "\"")
        next
    }
    top = name
    sub(/\/.*/, "", top)
    if (layer == "tests") {
        if (floorOf(top) < 0 && top != "support" && top != testFolder)
            report("includes a folder that is no layer: \"" name "\"")
        next
    }
    if (floorOf(top) < 0) {
        report("includes a folder that is no layer: \"" name "\"")
    } else if (top == "app" && layer != "app") {
        report(layer " includes \"" name "\": only src/app includes the Qt shell")
    } else if (floorOf(top) > floorOf(layer)) {
        report(layer " includes \"" name "\" from a higher floor")
    } else if (floorOf(top) == floorOf(layer) && top != layer) {
        report(layer " includes \"" name "\" from a layer beside it")
    }
}
END {
    if (!bad) printf "layer check: %d files, every include on its floor\n", count
    exit bad
}
' $files || status=1

# The build side: no layer below src/app links Qt.
for cmake in src/*/CMakeLists.txt tools/replay/CMakeLists.txt; do
    case $cmake in src/app/*) continue ;; esac
    if grep -n 'Qt6\|Qt::\|Qt[56]::' "$cmake"; then
        echo "$cmake: a layer below src/app links Qt"
        status=1
    fi
done
exit $status
