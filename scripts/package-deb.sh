#!/usr/bin/env bash
# Makes a Debian package of the demo: build/orvanth_VERSION_amd64.deb with the demo, its two data files, a
# launcher `orvanth` on the PATH that starts it in the data files' folder, and a desktop entry. Its Depends are
# computed from the libraries the executable links (dpkg-shlibdeps), plus the GL library that libepoxy opens at
# run time.
#
#   bash scripts/package-deb.sh [--from RUN_DIR] [--out DIR]
#
# --from packs an already built run folder (the demo and its data files) instead of building one in build/;
# --out puts the package elsewhere than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
fail() { echo "package-deb: $*" >&2; exit 2; }

run_dir="" out_dir=$source_dir/build
while [ $# -gt 0 ]; do
  case $1 in
    --from) [ $# -ge 2 ] || fail "--from needs a folder"; run_dir=$(realpath -- "$2"); shift 2 ;;
    --out) [ $# -ge 2 ] || fail "--out needs a folder"; out_dir=$(realpath -m -- "$2"); shift 2 ;;
    *) fail "unknown argument '$1' (usage: package-deb.sh [--from RUN_DIR] [--out DIR])" ;;
  esac
done

if [ -z "$run_dir" ]; then
  bash scripts/install-deps.sh play package
  bash scripts/build.sh --no-tests --target orvanth
  run_dir=$source_dir/build/run
fi
# The run folder names its data files.
[ -f "$run_dir/data-files.sh" ] || fail "$run_dir has no 'data-files.sh': build the demo first"
source "$run_dir/data-files.sh"
for file in orvanth "$soundtrack_file" "$strip_file"; do
  [ -f "$run_dir/$file" ] || fail "$run_dir has no '$file': build the demo first"
done
command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is missing (Debian package dpkg-dev)"

version=$(sed -n 's/^project(orvanth VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt names no project version"
arch=$(dpkg --print-architecture)
mkdir -p "$out_dir"
work=$(mktemp -d "$out_dir/.package-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

# The executable lives apart from its data, as Debian lays things out; the launcher runs it in the data folder,
# where the demo looks its files up by name. The launcher finds both from its own place, so the unpacked tree
# also runs from wherever it is unpacked.
install -D -m 0755 "$run_dir/orvanth" "$root/usr/lib/orvanth/orvanth"
install -D -m 0644 "$run_dir/$soundtrack_file" "$root/usr/share/orvanth/$soundtrack_file"
install -D -m 0644 "$run_dir/$strip_file" "$root/usr/share/orvanth/$strip_file"
install -D -m 0755 /dev/stdin "$root/usr/bin/orvanth" <<'EOF'
#!/bin/sh
# Starts the demo in the folder of its data files, which it reads from its working folder.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/orvanth" || exit 1
exec "$here/../lib/orvanth/orvanth" "$@"
EOF
install -D -m 0644 /dev/stdin "$root/usr/share/applications/orvanth.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Orvanth I
Comment=A real-time demo: a raymarched scene with its soundtrack, about four and a half minutes
Exec=orvanth
Terminal=false
Categories=Game;
EOF
strip --strip-unneeded "$root/usr/lib/orvanth/orvanth"

# dpkg-shlibdeps reads a source package's control file; a minimal one in the work folder is enough.
mkdir -p "$work/debian"
printf 'Source: orvanth\n\nPackage: orvanth\nArchitecture: any\n' >"$work/debian/control"
shlib_depends=$(cd "$work" && dpkg-shlibdeps -O "$root/usr/lib/orvanth/orvanth" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlib_depends" ] || fail "dpkg-shlibdeps found no libraries for the demo"

installed_size=$(du -sk "$root" | cut -f1)
mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<EOF
Package: orvanth
Version: $version
Architecture: $arch
Maintainer: Orvanth I developers <orvanth@localhost>
Installed-Size: $installed_size
Depends: $shlib_depends, libgl1
Recommends: libgl1-mesa-dri
Section: games
Priority: optional
Description: Orvanth I, a self-running real-time demo
 A raymarched distance-field scene with a bloom glow and its soundtrack,
 following a fixed script of about four and a half minutes. It takes the
 screen at 1280 x 720 and ends with the music or on Escape.
EOF
package=$out_dir/orvanth_${version}_${arch}.deb
# gzip: the soundtrack barely compresses, and xz would take minutes over it.
dpkg-deb --root-owner-group -Zgzip --build "$root" "$package" >/dev/null
echo "package-deb: $package"
