#!/usr/bin/env bash
# Builds Lumora and starts it. Without a display it runs under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" build/bin/Lumora "$@"
fi
exec build/bin/Lumora "$@"
