#!/usr/bin/env bash
# Builds the parsers with clang + libFuzzer + ASan/UBSan into build-fuzz/ and
# runs every fuzz target. "smoke" (default) runs each briefly; "long SECONDS"
# runs each for that long.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-smoke}"
seconds="${2:-300}"
cmake -S . -B build-fuzz -G Ninja -DLUMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
shopt -s nullglob
targets=(build-fuzz/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  if [ "$mode" = long ]; then
    "$t" -max_total_time="$seconds" -print_final_stats=1 "$work"
  else
    "$t" -runs=20000 -max_total_time=30 "$work" 2>&1 | tail -n 2
  fi
  rm -rf "$work"
done
