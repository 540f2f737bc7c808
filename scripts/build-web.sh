#!/usr/bin/env bash
# Builds the demo for web browsers (WebAssembly and WebGL2) and writes build-web/site/, a folder any static web
# server can serve: our own page (index.html, orvanth-page.js), the demo (orvanth.js, orvanth.wasm) with the names
# of its data files (data-files.json) and its exit statuses (demo-facts.json), the greetings strip and the
# soundtrack encoded for browsers (its name in data-files.sh). `bash scripts/serve-web.sh` serves it.
#
# The demo's libraries come from Debian's source packages (zlib, libpng, FreeImage), fetched with a private apt
# configuration inside build-web/ as the Windows build does, and are built once with Debian's emscripten into
# build-web/deps (again only when their recipe changes). The demo is built from the same sources and CMake files
# as on the other platforms; the two data files come from the native build in build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out=$source_dir/build-web
deps=$out/deps
logs=$out/logs
site=$out/site
site_limit_bytes=$((8 * 1024 * 1024))

say() { echo "build-web: $*"; }
fail() { echo "build-web: $*" >&2; exit 1; }

bash scripts/install-deps.sh web
# Debian's emscripten finds its node modules (the JavaScript optimiser's parser) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
# Its own library cache is read-only and complete: nothing is fetched or built into it.
export EM_FROZEN_CACHE=1

mkdir -p "$out" "$logs" "$deps"
source "$source_dir/scripts/debian-sources.sh"

# --- The web dependencies, built once into build-web/deps -------------------------------------------------------
web_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps"
           -DCMAKE_FIND_ROOT_PATH="$deps" -DZLIB_ROOT="$deps")
recipe_settings=("${web_cmake[@]}" "$(emcc --version | sed -n 1p)")

build_zlib() {
  fetch_source zlib
  rm -rf "$out/zlib-build" && cp -r "$fetched" "$out/zlib-build"
  logged zlib-configure bash -c "cd '$out/zlib-build' && emconfigure ./configure --static --prefix='$deps'"
  logged zlib-build bash -c "cd '$out/zlib-build' && emmake make -j 2 libz.a && emmake make install"
}
build_libpng() {
  fetch_source libpng1.6
  rm -rf "$out/libpng-build"
  logged libpng-setup emcmake cmake -S "$fetched" -B "$out/libpng-build" "${web_cmake[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_ARM_NEON=off
  logged libpng-build cmake --build "$out/libpng-build" -j 2 --target install
}
build_freeimage() {
  fetch_source freeimage
  rm -rf "$out/freeimage-build"
  logged freeimage-setup emcmake cmake -S "$source_dir/cmake/freeimage" -B "$out/freeimage-build" \
    "${web_cmake[@]}" -DFREEIMAGE_SOURCE_DIR="$fetched" -DORVANTH_FREEIMAGE_STATIC=ON
  logged freeimage-build cmake --build "$out/freeimage-build" -j 2 --target install
}

deps_start=$SECONDS
ensure zlib "zlib (static)"
ensure libpng "libpng (static, for FreeImage)"
ensure freeimage "FreeImage (static: PNG and the formats that need no other library)" cmake/freeimage/*
say "dependencies ready in $deps ($((SECONDS - deps_start)) s)"

# --- The demo ---------------------------------------------------------------------------------------------------
demo_start=$SECONDS
say "building the demo with emscripten"
logged demo-setup emcmake cmake -S "$source_dir" -B "$out/demo-build" "${web_cmake[@]}" \
  -DFREEIMAGE_LIBRARY="$deps/lib/libFreeImage.a" -DFREEIMAGE_INCLUDE_DIR="$deps/include" \
  -DORVANTH_WEB_LIBRARIES="$deps/lib/libpng16.a;$deps/lib/libz.a"
logged demo-build cmake --build "$out/demo-build" -j 2 --target orvanth
say "demo built ($((SECONDS - demo_start)) s)"

native_data_files

# --- The site -------------------------------------------------------------------------------------------------
rm -rf "$site" && mkdir -p "$site"
cp "$source_dir"/platform/web/page/* "$site/"
# data-files.json tells the page the names the demo opens its data files under, demo-facts.json its exit statuses.
cp "$out/demo-build/run/orvanth.js" "$out/demo-build/run/orvanth.wasm" "$out/demo-build/run/data-files.json" \
  "$out/demo-build/run/demo-facts.json" "$run_dir/$strip_file" "$site/"
# Opus in Ogg, which every current browser's own decoder reads; the soundtrack is over by the time it ends.
logged soundtrack-encode ffmpeg -nostdin -y -i "$run_dir/$soundtrack_file" -c:a libopus -b:a 64k \
  -map_metadata -1 "$site/$browser_soundtrack_file"

site_bytes=$(du -cb "$site"/* | tail -n 1 | cut -f1)
[ "$site_bytes" -le "$site_limit_bytes" ] ||
  fail "the site is $site_bytes bytes, over the $site_limit_bytes bytes a page of this demo may weigh"
say "wrote $site ($site_bytes bytes):"
(cd "$site" && ls -l -- *)
