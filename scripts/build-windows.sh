#!/usr/bin/env bash
# Builds the demo for 64-bit Windows on Debian and packs build-windows/orvanth-windows.zip: orvanth.exe, the one
# DLL it needs beside the system's (FreeImage.dll), the soundtrack and the greetings strip.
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

say() { echo "build-windows: $*"; }
fail() { echo "build-windows: $*" >&2; exit 1; }
say "installing the cross toolchain (Debian packages)"
bash scripts/install-deps.sh windows

mkdir -p "$out" "$logs"
source "$source_dir/scripts/debian-sources.sh"

# --- The Windows dependencies, built once into build-windows/deps ---------------------------------------------
mkdir -p "$deps"
cross_cmake=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVANTH_WINDOWS_DEPS="$deps"
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps"
             -DZLIB_LIBRARY="$mingw_sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw_sysroot/include")
recipe_settings=("${cross_cmake[@]}")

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
  logged freeimage-setup cmake -S "$source_dir/cmake/freeimage" -B "$out/freeimage-build" \
    "${cross_cmake[@]}" -DFREEIMAGE_SOURCE_DIR="$fetched"
  logged freeimage-build cmake --build "$out/freeimage-build" -j 2 --target install
}
deps_start=$SECONDS
ensure libepoxy "libepoxy (static)" cmake/windows/meson-cross.txt
ensure libpng "libpng (static, for FreeImage)" "$toolchain"
ensure freeimage "FreeImage (FreeImage.dll)" "$toolchain" cmake/freeimage/*
say "dependencies ready in $deps ($((SECONDS - deps_start)) s)"

# --- The demo ---------------------------------------------------------------------------------------------------
cross_start=$SECONDS
say "cross-building the demo"
logged demo-setup cmake -S "$source_dir" -B "$out/demo-build" "${cross_cmake[@]}"
logged demo-build cmake --build "$out/demo-build" -j 2 --target orvanth
say "demo built ($((SECONDS - cross_start)) s)"

native_data_files

# --- The package ----------------------------------------------------------------------------------------------
package=$out/package
rm -rf "$package" && mkdir -p "$package"
cp "$out/demo-build/run/orvanth.exe" "$deps/bin/FreeImage.dll" "$run_dir/$soundtrack_file" "$run_dir/$strip_file" \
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
