#!/bin/sh
# The page's test: builds the page with emscripten (as the wasm preset
# does) and checks it in headless Chromium against the program.  Skipped
# (status 77) when emscripten, Chromium, node or python3 is missing.
#   pagetest.sh SOURCE_DIR BUILD_DIR PROGRAM
set -eu
src=$1 build=$2 program=$3
chromium=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
for tool in emcc node python3; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: the page's test needs $tool (scripts/install-deps installs emscripten and chromium)"
    exit 77
  fi
done
if [ -z "$chromium" ]; then
  echo "skipped: the page's test needs chromium (scripts/install-deps installs it)"
  exit 77
fi
cmake -S "$src" -B "$build" --toolchain "$src/cmake/emscripten.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_WERROR=ON -DVELMORA_TESTS=OFF -DVELMORA_WINDOWS=OFF >"$build.log" 2>&1 ||
  { cat "$build.log"; exit 1; }
cmake --build "$build" -j 4 >>"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
exec node "$src/web/pagetest.mjs" "$build/page" "$program" "$src/examples/sunspots.csv" "$chromium"
