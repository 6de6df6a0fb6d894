#!/usr/bin/env bash
# Builds the screenshot catalogue and writes one PNG per control, dialog and
# scene state (and per colour theme where it matters) plus index.html.
# Usage: scripts/screenshots.sh OUTDIR
# Pages and dialogs are drawn as a rider's window draws them: with OpenGL,
# under Xvfb with Mesa's software OpenGL; only the states about Qt Quick's
# software renderer are drawn with that one. Every picture is drawn even when
# one fails its checks; the script then exits with 1.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "screenshots: xvfb-run is missing (package xvfb): the pages are drawn with OpenGL under Xvfb" >&2
  exit 1
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
mkdir -p "$1"
out="$(cd "$1" && pwd)"

BUILD_JOBS="${BUILD_JOBS:-2}" bash "$root/scripts/build.sh" velomira_screenshots velomira_appshots \
  velomira_tests_app velomira velomira_journeydriver
program="$build_dir/tests/ridudegui/screenshots/velomira_screenshots"

# A screen as tall as the tallest page, so no window reaches past it.
opengl() {
  QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 2560x4096x24" "$@"
}

rm -f "$out"/*.png "$out/index.html" "$out/missing-glyphs.txt" "$out/layout-problems.txt"
failed=()
opengl "$program" "$out" || failed+=("the catalogue")
QT_QPA_PLATFORM=offscreen "$program" "$out" --software || failed+=("the software renderer's states")

# The whole application's window over the demo service.
opengl "$build_dir/tests/app/velomira_appshots" "$out" || failed+=("the application's pages")

# The demo journey through the real program: wizard, Home, Rides, ride start,
# ride screen and the saved ride found again.
VELOMIRA_JOURNEY_SHOTS="$out" opengl "$build_dir/tests/app/velomira_tests_app" tst_demojourney journeyScreens \
  || failed+=("the demo journey")

QT_QPA_PLATFORM=offscreen "$program" --index "$out" || failed+=("pictures that repeat another state's")
echo "screenshots: $(find "$out" -maxdepth 1 -name '*.png' | wc -l) pictures, open $out/index.html"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'screenshots: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
