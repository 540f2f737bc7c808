#!/usr/bin/env bash
# Installs what building, playing and testing need, from Debian's packages only.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libepoxy-dev libfreeimage-dev
  libgl1-mesa-dri libegl1 libegl-dev mesa-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick libx11-dev
  ffmpeg gnuplot-nox
  slurm-wlm munge parallel
  libfreetype-dev fonts-dejavu-core
  clang libclang-rt-14-dev
  glslang-tools
)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${PACKAGES[@]}" >/dev/null
