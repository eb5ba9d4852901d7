#!/bin/sh
# The README's first analysis in the real window under a virtual X display,
# played by the walkthrough test step by step as the README writes it, and a
# picture of the window with "Cinemática" open beside the view.
#
# Usage: take_kinematics_screenshot.sh BUILD_DIR OUTPUT.png   (run from the source root)
set -eu
build=$1
output=$2
case "$output" in /*) ;; *) output="$(pwd)/$output" ;; esac
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
KVX_WALKTHROUGH_SHOT="$output" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build/tests/app/kvx_app_tests" --gtest_filter='WalkthroughTest.*'
echo "$output"
