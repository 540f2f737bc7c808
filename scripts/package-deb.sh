#!/usr/bin/env bash
# Makes the Debian packages, as a Debian maintainer would:
#   build/orvanth_VERSION_ARCH.deb        the demo, a launcher `orvanth` on the PATH that starts it in the data
#                                         files' folder, a desktop entry with an icon drawn from a frame of the demo
#                                         at build time
#   build/orvanth-data_VERSION_all.deb    its two data files, the same on every architecture
#   build/orvanth-tools_VERSION_ARCH.deb  orvanth-tracks, orvanth-capture and orvanth-view
# Each has its copyright file, its changelog, md5sums and a manual page for every command on the PATH, made from
# the command's own --help by help2man. Their Depends are computed from the libraries the executables link
# (dpkg-shlibdeps), plus the GL libraries libepoxy opens at run time; the binaries are stripped.
#
#   bash scripts/package-deb.sh [--from RUN_DIR] [--out DIR]
#
# Without --from it builds in build/deb with Debian's hardening flags (dpkg-buildflags). --from packs an already
# built run folder (the demo, its data files and the tools) instead; --out puts the packages elsewhere than build/.
#
# The maintainer is set here, once (DEBFULLNAME and DEBEMAIL, as Debian's tools read them, take its place).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
fail() { echo "package-deb: $*" >&2; exit 2; }

maintainer_name=${DEBFULLNAME:-Orvanth I developers}
maintainer_email=${DEBEMAIL:-maintainers@orvanth.example.org}
maintainer="$maintainer_name <$maintainer_email>"
section=graphics  # a real-time graphics demo and its picture tools; there is nothing to play in it

run_dir="" out_dir=$source_dir/build
while [ $# -gt 0 ]; do
  case $1 in
    --from) [ $# -ge 2 ] || fail "--from needs a folder"; run_dir=$(realpath -- "$2"); shift 2 ;;
    --out) [ $# -ge 2 ] || fail "--out needs a folder"; out_dir=$(realpath -m -- "$2"); shift 2 ;;
    *) fail "unknown argument '$1' (usage: package-deb.sh [--from RUN_DIR] [--out DIR])" ;;
  esac
done

tools="orvanth-tracks orvanth-capture orvanth-view"
if [ -z "$run_dir" ]; then
  bash scripts/install-deps.sh play package
  # Debian's flags, with every hardening feature: fortified functions, stack protector, full RELRO with
  # immediate binding, PIE. CMake reads no CPPFLAGS, so the preprocessor's go in with the compilers'.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  eval "$(dpkg-buildflags --export=sh)"
  export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
  cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=None -DORVANTH_BUILD_TESTS=OFF -DORVANTH_BUILD_BENCH=OFF >/dev/null
  # shellcheck disable=SC2086
  cmake --build build/deb -j "$(nproc)" --target orvanth $tools
  run_dir=$source_dir/build/deb/run
fi
# The run folder names its data files.
[ -f "$run_dir/data-files.sh" ] || fail "$run_dir has no 'data-files.sh': build the demo first"
source "$run_dir/data-files.sh"
for file in orvanth $tools "$soundtrack_file" "$strip_file"; do
  [ -f "$run_dir/$file" ] || fail "$run_dir has no '$file': build the demo and the tools first"
done
for program in dpkg-shlibdeps help2man; do
  command -v "$program" >/dev/null || fail "$program is missing (bash scripts/install-deps.sh package)"
done

version=$(sed -n 's/^project(orvanth VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt names no project version"
arch=$(dpkg --print-architecture)
# The packages' dates are the sources' (the last commit), so the same sources make the same files.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)}
mkdir -p "$out_dir"
work=$(mktemp -d "$out_dir/.package-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What both packages carry: the copyright file and the changelog, under /usr/share/doc/PACKAGE.
docs() {
  local root=$1 package=$2 doc=$1/usr/share/doc/$2
  install -d "$doc"
  cat >"$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: orvanth
Upstream-Contact: $maintainer

Files: *
Copyright: $(date -u -d "@$epoch" +%Y) $maintainer_name
License: other
 Orvanth I, its data files and its tools are the work of their developers, who
 made this package. No licence for copying or changing them has been chosen
 yet: ask the maintainer before giving them on.
EOF
  cat >"$work/changelog" <<EOF
orvanth ($version) unstable; urgency=medium

  * Release $version: the demo, its data files and its tools.

 -- $maintainer  $(LC_ALL=C date -u -R -d "@$epoch")
EOF
  gzip -9n -c "$work/changelog" >"$doc/changelog.gz"
  chmod 0644 "$doc/copyright" "$doc/changelog.gz"
}

# A manual page from a command's --help, gzipped into man1.
manual() {
  local root=$1 command=$2 name=$3
  install -d "$root/usr/share/man/man1"
  help2man --no-info --section=1 --version-string="$version" --name="$name" --output="$work/$command.1" \
    "$command_dir/$command" || fail "help2man could not make the manual page of $command"
  gzip -9n -c "$work/$command.1" >"$root/usr/share/man/man1/$(basename "$command").1.gz"
  chmod 0644 "$root/usr/share/man/man1/$(basename "$command").1.gz"
}

# Stripped as dh_strip strips: no symbols, no comment or note sections.
strip_binary() { strip --strip-unneeded --remove-section=.comment --remove-section=.note "$1"; }

# dpkg-shlibdeps reads a source package's control file; a minimal one in the work folder is enough.
depends_of() {
  (cd "$work" && dpkg-shlibdeps -O "$@" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
}

# The control file, the sums of every file, and the package itself.
finish() {
  local root=$1 package=$2 control=$3 arch=${4:-$arch}
  installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
  install -d "$root/DEBIAN"
  printf 'Package: %s\nSource: orvanth\nVersion: %s\nArchitecture: %s\nMaintainer: %s\nInstalled-Size: %s\nSection: %s\nPriority: optional\n%s\n' \
    "$package" "$version" "$arch" "$maintainer" "$installed_size" "$section" "$control" >"$root/DEBIAN/control"
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
    >"$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  # gzip: the soundtrack barely compresses, and xz would take minutes over it.
  dpkg-deb --root-owner-group -Zgzip --build "$root" "$out_dir/${package}_${version}_${arch}.deb" >/dev/null
  echo "package-deb: $out_dir/${package}_${version}_${arch}.deb"
}

mkdir -p "$work/debian"
printf 'Source: orvanth\n\nPackage: orvanth\nArchitecture: any\n\nPackage: orvanth-tools\nArchitecture: any\n' \
  >"$work/debian/control"

# The demo. The executable lives apart from its data, as Debian lays things out; the launcher runs it in the data
# folder, where the demo looks its files up by name. The launcher finds both from its own place, so the unpacked
# tree also runs from wherever it is unpacked.
root=$work/orvanth
install -D -m 0755 "$run_dir/orvanth" "$root/usr/lib/orvanth/orvanth"
strip_binary "$root/usr/lib/orvanth/orvanth"
install -D -m 0755 /dev/stdin "$root/usr/bin/orvanth" <<EOF
#!/bin/sh
# Starts the demo in the folder of its data files, which it reads from its working folder.
case \${1:-} in
  --help|-h)
    cat <<'HELP'
Usage: orvanth [--help] [--version]

Plays Orvanth I, a real-time graphics demo: a raymarched distance-field scene
with a bloom glow, following a fixed script of about four and a half minutes
with its soundtrack. It takes the screen at 1280x720 (or covers the desktop at
its own size) and ends when the music ends, or on Escape.

Options:
  -h, --help     print this help and stop
  --version      print the version and stop

Exit status: 0 when the music has ended or on Escape, 1 when there is no
display or no usable GL.
HELP
    exit 0 ;;
  --version) echo "orvanth $version"; exit 0 ;;
esac
here=\$(dirname "\$(readlink -f "\$0")")
cd "\$here/../share/orvanth" || exit 1
exec "\$here/../lib/orvanth/orvanth" "\$@"
EOF
# The icon: a frame of the demo at 150 s (the sculpture), drawn by the capture tool.
icon=$root/usr/share/icons/hicolor/64x64/apps/orvanth.png
install -d "$(dirname "$icon")"
"$run_dir/orvanth-capture" --at 150 --size 64x64 --strip "$run_dir/$strip_file" --quiet --out "$icon" ||
  fail "the capture tool could not draw the icon (it needs a GL: a display, or EGL without one)"
chmod 0644 "$icon"
install -D -m 0644 /dev/stdin "$root/usr/share/applications/orvanth.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Orvanth I
Comment=A real-time demo: a raymarched scene with its soundtrack, about four and a half minutes
Icon=orvanth
Exec=orvanth
Terminal=false
Categories=AudioVideo;
Keywords=demo;real-time;raymarching;3D;music;
EOF
command_dir=$root/usr/bin
manual "$root" orvanth "real-time graphics demo with its soundtrack"
docs "$root" orvanth
finish "$root" orvanth "Depends: orvanth-data (= $version), $(depends_of "$root/usr/lib/orvanth/orvanth"), libgl1
Recommends: libgl1-mesa-dri, libdecor-0-plugin-1-cairo
Description: self-running real-time graphics demo with its soundtrack
 A raymarched distance-field scene with a bloom glow and its soundtrack,
 following a fixed script of about four and a half minutes. It takes the
 screen at 1280 x 720 and ends with the music or on Escape."

# The data files, where the launcher starts the demo.
root=$work/orvanth-data
install -D -m 0644 "$run_dir/$soundtrack_file" "$root/usr/share/orvanth/$soundtrack_file"
install -D -m 0644 "$run_dir/$strip_file" "$root/usr/share/orvanth/$strip_file"
docs "$root" orvanth-data
finish "$root" orvanth-data "Multi-Arch: foreign
Description: data files of the Orvanth I real-time graphics demo
 The greetings strip and the soundtrack that the demo orvanth reads, made at
 build time by the demo's own programs." all

# The tools: on the PATH as they are. The capture tool draws offscreen through EGL where there is no display;
# videos need ffmpeg and the tracks' plot gnuplot, and the viewer's window has its decorations on a Wayland
# desktop through libdecor's plugin: each is recommended, since the rest of the tools work without it.
root=$work/orvanth-tools
for tool in $tools; do
  install -D -m 0755 "$run_dir/$tool" "$root/usr/bin/$tool"
  strip_binary "$root/usr/bin/$tool"
done
command_dir=$root/usr/bin
manual "$root" orvanth-tracks "the demo's parameter tracks at given times, as CSV or a plot"
manual "$root" orvanth-capture "the demo drawn offscreen at exact times: stills, frames and video"
manual "$root" orvanth-view "the demo in a window with a timeline, for working on it"
docs "$root" orvanth-tools
# shellcheck disable=SC2046
finish "$root" orvanth-tools "Depends: $(depends_of $(for tool in $tools; do echo "$root/usr/bin/$tool"; done)), libgl1, libegl1
Recommends: orvanth (= $version), ffmpeg, gnuplot-nox | gnuplot, libgl1-mesa-dri, libdecor-0-plugin-1-cairo
Description: tools for inspecting, recording and viewing the Orvanth I demo
 orvanth-tracks prints the demo's parameter tracks at given times as CSV, or
 plots the whole script through gnuplot. orvanth-capture draws the demo
 offscreen at exact times into stills, numbered frames or a video with the
 soundtrack (through ffmpeg), also split over many machines. orvanth-view
 plays it in a window with a timeline, render scale and live shader reload."
