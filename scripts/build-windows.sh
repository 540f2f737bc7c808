#!/usr/bin/env bash
# Builds the demo for 64-bit Windows on Debian and packs build-windows/orvanth-windows.zip: orvanth.exe, the one
# DLL it needs beside the system's (FreeImage.dll), soundtrack.wav and the greetings strip.
#
# The Windows dependencies come from Debian's source packages (libepoxy, libpng, FreeImage), fetched with a
# private apt configuration inside build-windows/ that leaves the machine's own apt setup alone, and are built
# once into build-windows/deps (delete that folder to build them again). The demo is cross-built with mingw-w64
# from the same sources and CMake files as on Linux; the two data files come from the native build in build/run.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out=$source_dir/build-windows
deps=$out/deps
logs=$out/logs
toolchain=$source_dir/cmake/windows/mingw-w64-x86_64.cmake
mingw_sysroot=/usr/x86_64-w64-mingw32
strip_name="Texture_ShoutOut_Orvanth demo.png"

say() { echo "build-windows: $*"; }
fail() { echo "build-windows: $*" >&2; exit 1; }
# Runs a step with its output in a log, and shows the log's end if the step fails.
logged() {
  local log=$logs/$1.log
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "failed: $* (the whole output is in $log)"
  fi
}

say "installing the cross toolchain (Debian packages)"
bash scripts/install-deps.sh windows

mkdir -p "$out" "$logs"

# --- Debian's source packages, through a private apt configuration -------------------------------------------
# Its source list names the Debian archives the machine already uses, as deb-src lines; its lists and cache stay
# in build-windows/apt. apt checks every file it fetches against the archive's signed index.
apt_dir=$out/apt
apt_private=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
)
sources_ready=""
prepare_sources() {
  [ -n "$sources_ready" ] && return
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  apt-cache policy | awk '
    $2 ~ /^[a-z]+:\/\// && $NF == "Packages" { split($3, where, "/"); uri = $2; suite = where[1]; part = where[2]; next }
    uri != "" && /release/ {
      if ($0 ~ /o=Debian,/) print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]", uri, suite, part
      uri = ""
    }' | sort -u >"$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || fail "apt knows no Debian archive to fetch source packages from"
  say "reading the source package lists"
  logged apt-update apt-get "${apt_private[@]}" update
  sources_ready=yes
}

# Fetches the source package PACKAGE into build-windows/src/PACKAGE and sets `fetched` to the folder it unpacked
# into. The newest version whose files the archive serves is taken. With "upstream-ok", a package whose Debian
# part cannot be fetched at all falls back to the upstream tarball alone (libepoxy, whose Debian changelog lists
# no change to the source).
fetched=""
fetch_source() {
  local package=$1 fallback=${2:-}
  local dir=$out/src/$package log=$logs/source-$1.log
  if [ ! -f "$dir/.unpacked" ]; then
    prepare_sources
    rm -rf "$dir" && mkdir -p "$dir"
    local versions version
    versions=$(apt-cache "${apt_private[@]}" showsrc --only-source "$package" | awk '/^Version:/ { print $2 }' |
               sort -u -r -V)
    [ -n "$versions" ] || fail "no source package $package in the Debian archives"
    for version in $versions; do
      if (cd "$dir" && apt-get "${apt_private[@]}" source -qq "$package=$version") >>"$log" 2>&1; then
        break
      fi
      rm -rf "${dir:?}"/*
    done
    if [ -z "$(find "$dir" -mindepth 1 -maxdepth 1 -type d)" ]; then
      [ "$fallback" = upstream-ok ] || fail "could not fetch the source package $package (see $log)"
      version=$(echo "$versions" | head -n 1)
      say "$package: Debian's part of the source package cannot be fetched; using its upstream tarball"
      (cd "$dir" && apt-get "${apt_private[@]}" source -qq --tar-only "$package=$version") >>"$log" 2>&1 ||
        fail "could not fetch the source of $package (see $log)"
      tar -xf "$dir"/*.orig.tar.* -C "$dir"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1 >"$dir/.unpacked"
  fi
  fetched=$(cat "$dir/.unpacked")
}

# --- The Windows dependencies, built once into build-windows/deps ---------------------------------------------
mkdir -p "$deps"
cross_cmake=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVANTH_WINDOWS_DEPS="$deps"
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps"
             -DZLIB_LIBRARY="$mingw_sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw_sysroot/include")

build_libepoxy() {
  fetch_source libepoxy upstream-ok
  rm -rf "$out/libepoxy-build"
  logged libepoxy-setup meson setup "$out/libepoxy-build" "$fetched" \
    --cross-file "$source_dir/cmake/windows/meson-cross.txt" --prefix "$deps" --libdir lib --buildtype release \
    -Ddefault_library=static -Dglx=no -Degl=no -Dx11=false -Dtests=false -Ddocs=false
  logged libepoxy-build ninja -C "$out/libepoxy-build" -j 2 install
}
build_libpng() {
  fetch_source libpng1.6
  rm -rf "$out/libpng-build"
  logged libpng-setup cmake -S "$fetched" -B "$out/libpng-build" "${cross_cmake[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  logged libpng-build cmake --build "$out/libpng-build" -j 2 --target install
}
build_freeimage() {
  fetch_source freeimage
  rm -rf "$out/freeimage-build"
  logged freeimage-setup cmake -S "$source_dir/cmake/windows/freeimage" -B "$out/freeimage-build" \
    "${cross_cmake[@]}" -DFREEIMAGE_SOURCE_DIR="$fetched"
  logged freeimage-build cmake --build "$out/freeimage-build" -j 2 --target install
}
# Builds the library NAME with build_NAME unless build-windows/deps holds it from the same recipe: the same
# build function and settings, and the same FILES of ours.
ensure() {  # NAME WHAT FILES...
  local name=$1 what=$2 recipe
  shift 2
  recipe=$({ declare -f "build_$name"; printf '%s\n' "${cross_cmake[@]}"; cat "$@"; } | sha256sum | cut -d' ' -f1)
  [ "$(cat "$deps/.built-$name" 2>/dev/null)" = "$recipe" ] && return
  say "building $what"
  "build_$name"
  echo "$recipe" >"$deps/.built-$name"
}

deps_start=$SECONDS
ensure libepoxy "libepoxy (static)" cmake/windows/meson-cross.txt
ensure libpng "libpng (static, for FreeImage)" "$toolchain"
ensure freeimage "FreeImage (FreeImage.dll)" "$toolchain" cmake/windows/freeimage/*
say "dependencies ready in $deps ($((SECONDS - deps_start)) s)"

# --- The demo ---------------------------------------------------------------------------------------------------
cross_start=$SECONDS
say "cross-building the demo"
logged demo-setup cmake -S "$source_dir" -B "$out/demo-build" "${cross_cmake[@]}"
logged demo-build cmake --build "$out/demo-build" -j 2 --target orvanth
say "demo built ($((SECONDS - cross_start)) s)"

# The data files are made by the native build's generators.
run_dir=$source_dir/build/run
if [ ! -f "$run_dir/soundtrack.wav" ] || [ ! -f "$run_dir/$strip_name" ]; then
  say "making the data files with the native build"
  bash scripts/build.sh --target orvanth_soundtrack_file orvanth_strip_file
fi

# --- The package ----------------------------------------------------------------------------------------------
package=$out/package
rm -rf "$package" && mkdir -p "$package"
cp "$out/demo-build/run/orvanth.exe" "$deps/bin/FreeImage.dll" "$run_dir/soundtrack.wav" "$run_dir/$strip_name" \
  "$package/"
cp "$deps/share/FreeImage-license.txt" "$package/"

# Everything shipped may import only Windows' own DLLs and the DLLs shipped beside it.
system_dlls=" kernel32.dll user32.dll gdi32.dll winmm.dll opengl32.dll msvcrt.dll advapi32.dll "
shipped_dlls=" $(cd "$package" && ls -- *.dll | tr '[:upper:]' '[:lower:]' | tr '\n' ' ') "
for binary in "$package"/*.exe "$package"/*.dll; do
  while read -r dll; do
    lower=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
    case "$system_dlls$shipped_dlls" in
      *" $lower "*) ;;
      *) fail "$(basename "$binary") needs $dll, which is neither a Windows DLL nor in the package" ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }')
done

zip=$out/orvanth-windows.zip
rm -f "$zip"
(cd "$package" && cmake -E tar cf "$zip" --format=zip -- *)
say "packed $zip:"
(cd "$package" && ls -l -- *)
