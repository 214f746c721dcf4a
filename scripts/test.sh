#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Qt
# Test suites (offscreen, with a PulseAudio null sink for the real-audio
# test) and a short smoke run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"

source scripts/audio-env.sh
start_null_sink

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 300

bash scripts/fuzz.sh smoke
