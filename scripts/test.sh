#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Qt
# Test suites (offscreen, with a PulseAudio null sink for the real-audio
# tests) and a short smoke run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"

source scripts/audio-env.sh
start_null_sink

# The catalogue host suite plays from the host through GStreamer, which
# trusts only the system store: give the suite a state folder whose CA this
# machine trusts (made and installed once, as run.sh does).
source scripts/catalog-host.sh
if [ "$(id -u)" -eq 0 ]; then
  export LUMORA_CATALOG_TEST_STATE="$PWD/build/catalog-test-state"
  mkdir -p "$LUMORA_CATALOG_TEST_STATE"
  install_catalog_ca "$LUMORA_CATALOG_TEST_STATE"
fi

# The services' suites run their PostgreSQL rows against a throwaway
# server on a Unix socket; without one those rows skip.
source scripts/postgres-test-cluster.sh
start_test_postgres

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 300

bash scripts/fuzz.sh smoke
