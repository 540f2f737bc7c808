#!/usr/bin/env bash
# Installs from Debian's packages what a job needs, and nothing for the jobs it is not doing:
#
#   bash scripts/install-deps.sh JOB...
#
#   play     build the demo and play it (with a virtual display and a screenshot tool where there is no display)
#   test     build everything and run the whole suite under a virtual display (its farm tests start a private
#            Slurm cluster, its capture tests run ffmpeg, its sound tests a private PipeWire with a null sink and
#            a slow disk of their own over FUSE)
#   package  make the Debian packages of the demo and its tools (after `play`), and check them with lintian
#   fuzz     the suites under the sanitizers and the libFuzzer targets (clang and its runtime), after `test`
#   farm     capture shards on a worker and the assembly (the tools, GNU parallel, ffmpeg, jq for the bench's
#            figures); Slurm itself comes from the cluster
#   windows  cross-build the Windows package and smoke-test it under Wine
#   web      build the web site with emscripten and test it in chromium (npm, for the tests' browser driver)
set -euo pipefail

usage="usage: install-deps.sh play|test|package|fuzz|farm|windows|web ..."
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }

# Building the demo: the compiler, the libraries it links, Mesa's GL, and what makes its two data files; the EGL
# headers of the device layer's surfaceless context (libEGL itself is opened at run time); and the libraries of the
# tools beside it (their command lines, their figures for scripts, the viewer's track panel), which every configure
# of the tree reads.
build=(
  cmake g++ make pkg-config
  libsdl2-dev libepoxy-dev libfreeimage-dev libx11-dev libegl-dev libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core
  libcli11-dev nlohmann-json3-dev libimgui-dev
)
# The tools beside it: an offscreen GL context through EGL, ffmpeg for videos, gnuplot for the tracks' plot.
tools=(libegl1 ffmpeg gnuplot-nox)
virtual_display=(xvfb xauth)

packages=()
for job in "$@"; do
  case $job in
    play)
      packages+=("${build[@]}")
      if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        packages+=("${virtual_display[@]}" imagemagick)
      fi
      ;;
    test)
      packages+=("${build[@]}" "${tools[@]}" "${virtual_display[@]}"
        libgtest-dev libgmock-dev libbenchmark-dev xdotool imagemagick dpkg-dev glslang-tools
        slurm-wlm munge parallel jq help2man lintian man-db
        pipewire wireplumber pipewire-pulse pipewire-bin pulseaudio-utils fuse3 python3-fusepy)
      ;;
    package) packages+=(dpkg-dev binutils help2man lintian libegl1 libegl-dev) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    farm) packages+=("${build[@]}" "${tools[@]}" parallel jq) ;;
    windows)
      # The cross toolchain and what builds the libraries from Debian's sources; the native build for the data
      # files; Wine with a virtual display, a key sender and a sound server for the Windows suite (which the
      # native test tree builds: with `test`).
      packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64
        ninja-build meson dpkg-dev xz-utils ca-certificates
        "${build[@]}" libegl1 libegl-dev
        wine64 "${virtual_display[@]}" xdotool pulseaudio)
      ;;
    web)
      # emscripten and what builds the libraries from Debian's sources; ffmpeg for the page's soundtrack; the
      # native build for the data files and the capture tool the page is compared with; chromium under a
      # virtual display, and Node.js with npm for the tests' browser driver.
      packages+=(emscripten ffmpeg ninja-build dpkg-dev xz-utils ca-certificates
        "${build[@]}" libegl1 libegl-dev
        chromium "${virtual_display[@]}" nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *) echo "install-deps.sh: no job named '$job'; $usage" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# How long to wait for another apt (a fresh machine's unattended upgrades) to let go of its locks.
lock_wait=600
# dpkg's lock is waited for by apt itself; the package lists' lock is not (apt-get update fails at once while
# another update holds it), so the update is tried again until it gets that lock.
update_lists() {
  local waited=0 said
  while ! said=$($SUDO env LC_ALL=C apt-get -o DPkg::Lock::Timeout=$lock_wait update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$said" || [ "$waited" -ge "$lock_wait" ]; then
      printf '%s\n' "$said" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "install-deps.sh: another apt holds the package lists; waiting up to $lock_wait s" >&2
    sleep 5
    waited=$((waited + 5))
  done
  [ -z "$said" ] || printf '%s\n' "$said" >&2
}
update_lists
$SUDO apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
