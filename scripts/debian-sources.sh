# Sourced by the builds for other platforms (build-windows.sh, build-web.sh): fetching Debian's source packages
# through a private apt configuration, logged build steps, and libraries built once into a deps folder.
#
# The sourcing script sets, before calling anything here:
#   out      its build folder (the apt state lives in $out/apt, sources in $out/src)
#   logs     the folder for step logs
#   deps     the folder the libraries are installed into
#   say, fail  its own message functions
#   recipe_settings  (an array) the settings every library's build depends on, part of each library's recipe
#   source_dir  the checkout, for native_data_files

# Runs a step with its output in a log, and shows the log's end if the step fails.
logged() {
  local log=$logs/$1.log
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "failed: $* (the whole output is in $log)"
  fi
}

# --- Debian's source packages, through a private apt configuration -------------------------------------------
# Its source list names the Debian archives the machine already uses, as deb-src lines; its lists and cache stay
# in $out/apt. apt checks every file it fetches against the archive's signed index.
apt_private=(
  -o "Dir::Etc::SourceList=$out/apt/sources.list" -o "Dir::Etc::SourceParts=$out/apt/sources.list.d"
  -o "Dir::State::Lists=$out/apt/lists" -o "Dir::Cache=$out/apt/cache"
)
sources_ready=""
prepare_sources() {
  [ -n "$sources_ready" ] && return
  local apt_dir=$out/apt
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

# Fetches the source package PACKAGE into $out/src/PACKAGE and sets `fetched` to the folder it unpacked into.
# The newest version whose files the archive serves is taken. With "upstream-ok", a package whose Debian part
# cannot be fetched at all falls back to the upstream tarball alone (libepoxy, whose Debian changelog lists no
# change to the source).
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

# Builds the library NAME with build_NAME unless $deps holds it from the same recipe: the same build function
# and settings, and the same FILES of ours.
ensure() {  # NAME WHAT FILES...
  local name=$1 what=$2 recipe
  shift 2
  recipe=$({ declare -f "build_$name"; printf '%s\n' "${recipe_settings[@]}"; cat "$@"; } | sha256sum | cut -d' ' -f1)
  [ "$(cat "$deps/.built-$name" 2>/dev/null)" = "$recipe" ] && return
  say "building $what"
  "build_$name"
  echo "$recipe" >"$deps/.built-$name"
}

# The two data files come from the native build's generators: made in build/run where they are missing. Sets
# run_dir to that folder, and strip_file, soundtrack_file and browser_soundtrack_file to the files' names (from
# its data-files.sh).
native_data_files() {
  run_dir=$source_dir/build/run
  if ! run_dir_has_data_files; then
    say "making the data files with the native build"
    bash "$source_dir/scripts/build.sh" --no-tests --target orvanth_soundtrack_file orvanth_strip_file
    run_dir_has_data_files || fail "the native build left no data files in $run_dir"
  fi
}
# Whether run_dir names every data file the scripts use (a data-files.sh from before a name was added lacks it, so
# the folder is made again) and holds both files; reads their names on the way.
run_dir_has_data_files() {
  unset strip_file soundtrack_file browser_soundtrack_file
  [ -f "$run_dir/data-files.sh" ] && source "$run_dir/data-files.sh" &&
    [ -n "${strip_file:-}" ] && [ -n "${soundtrack_file:-}" ] && [ -n "${browser_soundtrack_file:-}" ] &&
    [ -f "$run_dir/$strip_file" ] && [ -f "$run_dir/$soundtrack_file" ]
}
