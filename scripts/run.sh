#!/usr/bin/env bash
# Builds Lumora, starts the local catalogue host in the background, then the
# app; the host stops when the app exits. Without a display the app runs
# under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
source scripts/catalog-host.sh
state="${XDG_DATA_HOME:-$HOME/.local/share}/lumora-catalog"
start_catalog_host "$state" "$state/serve.log"
trap stop_catalog_host EXIT
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x900x24" build/bin/Lumora "$@" || status=$?
else
  build/bin/Lumora "$@" || status=$?
fi
exit "$status"
