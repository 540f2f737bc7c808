#!/usr/bin/env bash
# Builds the web site (scripts/build-web.sh) and tests the page in Debian's chromium, headless under Xvfb so that
# its WebGL2 draws with Mesa's llvmpipe, driven by puppeteer-core (tests/web; npm installs it from the lockfile and
# downloads no browser). The pictures are compared with the native build's captures of the same moments.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

bash scripts/install-deps.sh web

bash scripts/build-web.sh
if [ ! -x build/run/orvanth-capture ] || [ ! -f build/run/demo-facts.sh ]; then
  bash scripts/build.sh --no-tests --target orvanth-capture orvanth_soundtrack_file orvanth_strip_file
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A soundtrack of three seconds, encoded as the site's is, for the music's end.
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=3" -ac 2 -c:a libopus -b:a 64k \
  "$work/short.opus"

(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
export ORVANTH_SITE=$source_dir/build-web/site
export ORVANTH_CAPTURE=$source_dir/build/run/orvanth-capture
export ORVANTH_SHORT_SOUNDTRACK=$work/short.opus
export ORVANTH_WORK=$work
source build/run/demo-facts.sh  # the virtual screen
cd tests/web
xvfb-run -a -s "-screen 0 $virtual_screen -noreset" node --test --test-concurrency=1 page.test.mjs
