#!/usr/bin/env bash
# The unit suite stays without GL and without the executables: a build folder of its own (build-unit-alone/)
# builds the unit suite's target alone, from an empty run folder, then
#   - nothing executable may be in its run folder (the demo and the tools were not built on the way), and
#   - neither the suite's link line nor the libraries it needs at run time may name a GL or X11 library.
# Fails with one line per finding. The folder is kept, so a second run builds only what changed; the first is cheap
# where ccache is on the PATH (the libraries' objects are the main build's).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-unit-alone
# What the run folder holds afterwards is what building the unit suite put there.
rm -rf "$dir/run"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTH_BUILD_TESTS=ON -DORVANTH_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target orvanth_unit_tests >/dev/null

suite=$dir/tests/orvanth_unit_tests
problems=()
[ -x "$suite" ] || problems+=("no unit suite was built at $suite")
while IFS= read -r built; do
  problems+=("building the unit suite built ${built#"$dir"/} too")
done < <(find "$dir/run" -type f -perm -u+x 2>/dev/null)

# The libraries of the GL binding, the GL itself and X11, as a link line or the dynamic section names them.
gl_or_x11='(^|[/ ])(lib)?(epoxy|GL|GLX|EGL|OpenGL|GLESv2|X11|Xext|xcb)([.]|$)|-l(epoxy|GL|GLX|EGL|OpenGL|GLESv2|X11|Xext|xcb)( |$)'
link_line=$dir/tests/CMakeFiles/orvanth_unit_tests.dir/link.txt
if [ -f "$link_line" ]; then
  while IFS= read -r item; do
    problems+=("the unit suite's link line names $item")
  done < <(tr ' ' '\n' <"$link_line" | grep -E "$gl_or_x11" || true)
fi
if [ -x "$suite" ]; then
  while IFS= read -r needed; do
    problems+=("the unit suite needs $needed at run time")
  done < <(readelf -d "$suite" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -E "$gl_or_x11" || true)
fi

if [ ${#problems[@]} -gt 0 ]; then
  printf 'check-unit-suite: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "check-unit-suite: the unit suite builds alone, without the executables, and links no GL or X11 library"
