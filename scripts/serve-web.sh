#!/usr/bin/env bash
# Serves the page that scripts/build-web.sh wrote (build-web/site) on this machine only, and prints its address.
# Usage: bash scripts/serve-web.sh [PORT]   (8019 unless given; Ctrl+C stops it)
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
port=${1:-8019}
[ -f "$site/index.html" ] || { echo "serve-web: no site yet: run bash scripts/build-web.sh first" >&2; exit 1; }
[[ "$port" =~ ^[0-9]+$ ]] || { echo "serve-web: the port must be a number, not \"$port\"" >&2; exit 2; }
echo "serve-web: open http://127.0.0.1:$port/ (a moment: http://127.0.0.1:$port/?t=95.5, a still: ?t=95.5&paused)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
