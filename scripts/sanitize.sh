#!/usr/bin/env bash
# Builds Lumora and its test suites with g++'s sanitizers and runs them.
#
#   scripts/sanitize.sh [asan]   AddressSanitizer + UndefinedBehaviorSanitizer
#                                into build-asan/, then the whole CTest suite
#   scripts/sanitize.sh tsan     ThreadSanitizer into build-tsan/, then only the
#                                suites whose code runs on worker threads
#
# Slow (a full build per mode) and not part of scripts/test.sh. The first
# report ends a sanitized run (halt_on_error); the CTest summary lists the
# suites that stopped. Leaks and races inside system libraries that keep
# state until exit on purpose are suppressed by scripts/sanitize/*.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-asan}"

case "$mode" in
  asan)
    tree=build-asan
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
    ;;
  tsan)
    tree=build-tsan
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    ;;
  *)
    echo "usage: scripts/sanitize.sh [asan|tsan]" >&2
    exit 2
    ;;
esac

# The suites whose code hands work to other threads: the worker parse of
# catalogue lists (QtConcurrent::run in app/repositories/background_parse.h,
# used by the album, episode and Bible data providers), Bible chapters cut
# out on the worker, image decoding on the global QThreadPool
# (platform/plugins/qt/images/qt_network_image_cache.cpp), and the catalogue
# host's suite, which serves and synthesises while the client parses.
tsan_suites=(
  repositories_song_sources
  repositories_album_sources
  repositories_bible_sources
  repositories_asset_bundle
  blocs_catalogue_blocs
  blocs_song_bloc
  platform_network_image_cache
  platform_network_image_widgets
  catalog_host_catalog_host
)

bash scripts/install-deps.sh

# g++ with ccache (the top CMakeLists puts ccache in front when it finds it)
# and Ninja; no fuzz targets (they are clang's) and no benchmarks.
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=g++ -DLUMORA_FUZZ=OFF -DLUMORA_BUILD_BENCH=OFF -DLUMORA_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$flags"

if [ "$mode" = asan ]; then
  cmake --build "$tree" --parallel "$(nproc)"
else
  # Only what the chosen suites need, and the host tool for the CA below.
  targets=(--target lumora-catalog)
  for s in "${tsan_suites[@]}"; do targets+=(--target "test_$s"); done
  cmake --build "$tree" --parallel "$(nproc)" "${targets[@]}"
fi

supp="$PWD/scripts/sanitize"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# Qt and the other system libraries are not instrumented: races seen only
# through their interceptors are left out, the rest is reported in full.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$supp/tsan.supp"

# As scripts/test.sh: a null sink for the real-audio suites, and a state
# folder whose certificate authority this machine trusts, so GStreamer can
# play from the catalogue host in the host and walk suites.
source scripts/audio-env.sh
start_null_sink
if [ "$(id -u)" -eq 0 ]; then
  export LUMORA_CATALOG_TEST_STATE="$PWD/$tree/catalog-test-state"
  mkdir -p "$LUMORA_CATALOG_TEST_STATE"
  # The same file name scheme as install_catalog_ca (scripts/catalog-host.sh),
  # with this tree's own tool.
  id=$(realpath -m "$LUMORA_CATALOG_TEST_STATE" | sha256sum | cut -c1-12)
  target=/usr/local/share/ca-certificates/lumora-local-ca-$id.crt
  if pem=$(ASAN_OPTIONS=detect_leaks=0 "$tree/bin/lumora-catalog" serve --state "$LUMORA_CATALOG_TEST_STATE" --print-ca 2>/dev/null); then
    if [ ! -f "$target" ] || [ "$(cat "$target")" != "$pem" ]; then
      printf '%s\n' "$pem" >"$target"
      update-ca-certificates --fresh >/dev/null 2>&1
      echo "sanitize: installed the test host's local CA (names under .localhost only) as $target"
    fi
  else
    echo "sanitize: no CA for the test host; the suites that play from it skip those checks" >&2
    unset LUMORA_CATALOG_TEST_STATE
  fi
fi
export QT_QPA_PLATFORM=offscreen

# The sanitizer runtimes of g++ 12 cannot map their shadow memory under the
# larger address randomisation of newer kernels: run without it.
norandom=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi

if [ "$mode" = asan ]; then
  "${norandom[@]}" ctest --test-dir "$tree" --output-on-failure --timeout 900
else
  pattern="^($(IFS='|'; echo "${tsan_suites[*]}"))\$"
  "${norandom[@]}" ctest --test-dir "$tree" --output-on-failure --timeout 900 -R "$pattern"
fi
