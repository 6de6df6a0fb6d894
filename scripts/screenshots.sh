#!/usr/bin/env bash
# Builds the screenshot catalogue and writes one PNG per control, dialog and
# scene state (and per colour theme where it matters) plus index.html.
# Usage: scripts/screenshots.sh OUTDIR
# Most states are drawn on the offscreen platform with Qt Quick's software
# renderer; states with shader effects are drawn under Xvfb with Mesa's
# software OpenGL.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
mkdir -p "$1"
out="$(cd "$1" && pwd)"

BUILD_JOBS="${BUILD_JOBS:-2}" bash "$root/scripts/build.sh" velomira_screenshots
program="$build_dir/tests/ridudegui/screenshots/velomira_screenshots"

rm -f "$out"/*.png "$out/index.html" "$out/missing-glyphs.txt" "$out/layout-problems.txt"
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$program" "$out"

# The whole application's window over the demo service.
BUILD_JOBS="${BUILD_JOBS:-2}" bash "$root/scripts/build.sh" velomira_appshots
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$build_dir/tests/app/velomira_appshots" "$out"

# The demo journey through the real program: wizard, Home, Rides, ride start,
# ride screen and the saved ride found again.
BUILD_JOBS="${BUILD_JOBS:-2}" bash "$root/scripts/build.sh" velomira_tests_app velomira velomira_journeydriver
# The ride screen's video needs OpenGL: under Xvfb with Mesa's software
# OpenGL where it is there, else offscreen (the video area stays black).
if command -v xvfb-run >/dev/null 2>&1; then
  VELOMIRA_JOURNEY_SHOTS="$out" QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build_dir/tests/app/velomira_tests_app" tst_demojourney journeyScreens
else
  VELOMIRA_JOURNEY_SHOTS="$out" QT_QUICK_BACKEND=software \
    "$build_dir/tests/app/velomira_tests_app" tst_demojourney journeyScreens
fi

if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$out" --gl
else
  echo "screenshots: xvfb-run is missing; the states that need OpenGL are left out" >&2
fi

QT_QPA_PLATFORM=offscreen "$program" --index "$out"
echo "screenshots: $(ls "$out"/*.png | wc -l) pictures, open $out/index.html"
