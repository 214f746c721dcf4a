#!/usr/bin/env bash
# The installed tree: `cmake --install` into a scratch prefix, then the
# installed programs run from an unrelated working folder. They must use the
# installed libraries and catalogue, never the build tree's, and the desktop
# files must pass their validators.
#
# Usage: install_tree.sh BUILD_DIR [CMAKE]
set -euo pipefail

build=$(cd "$1" && pwd -P)
cmake_cmd=${2:-cmake}
id=app.lumora.Lumora

scratch=$(cd "$(mktemp -d)" && pwd -P)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || fail "$1 not found (Debian: $2; scripts/install-deps.sh installs it)"
}
need readelf binutils
need desktop-file-validate desktop-file-utils
need appstreamcli appstream

prefix=$scratch/prefix
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere"

"$cmake_cmd" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log" >&2; fail "cmake --install $build"; }

mapfile -t found < <(find "$prefix" -name libApp.so)
[ "${#found[@]}" -eq 1 ] || fail "expected one libApp.so under $prefix, found: ${found[*]:-none}"
libdir=$(dirname "${found[0]}")
echo "libraries in ${libdir#"$prefix"/}"

stray=$(find "$prefix" \( -name 'test_*' -o -name 'bench_*' -o -name '*test_support*' \) -print)
[ -z "$stray" ] || fail "test or benchmark files installed: $stray"

# Every program and library finds its neighbours relative to itself.
for elf in "$prefix"/bin/* "$libdir"/*.so; do
  [ "$(head -c 4 "$elf" | tail -c 3)" = ELF ] || continue
  runpath=$(readelf -d "$elf" | awk -F'[][]' '/\((RUNPATH|RPATH)\)/ { print $2 }')
  case "$runpath" in
    *"$build"*) fail "$elf: RUNPATH names the build tree: $runpath" ;;
    *"\$ORIGIN"*) ;;
    *) fail "$elf: RUNPATH without \$ORIGIN: '$runpath'" ;;
  esac
done

# The libraries a run actually loaded (LD_DEBUG writes one file per process,
# child processes included): libApp from the installed tree, and nothing
# that bears the name of an installed library from anywhere else.
check_loaded() {
  local what=$1 trace=$2 name path
  local loaded=$trace-loaded
  grep -h 'calling init: ' "$trace".* | sed 's/.*calling init: //' | sort -u >"$loaded"
  grep -q "^$prefix/.*/libApp\.so\$" "$loaded" \
    || { cat "$loaded" >&2; fail "$what did not load libApp from $prefix"; }
  for lib in "$libdir"/*.so; do
    name=$(basename "$lib")
    while read -r path; do
      case "$path" in
        "$prefix"/*) ;;
        *) fail "$what loaded $path instead of the installed $name" ;;
      esac
    done < <(grep "/$name\$" "$loaded" || true)
  done
}

run_env=(env -u LUMORA_APP_LIBRARY -u LD_LIBRARY_PATH -u LD_PRELOAD
  QT_QPA_PLATFORM=offscreen
  XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
  LD_DEBUG=libs)

# Lumora: up past the start screen to the home screen. The start
# check in the host ends the program with 0 once the home page widget is
# visible.
status=0
(cd "$elsewhere" && exec timeout 120 "${run_env[@]}" LD_DEBUG_OUTPUT="$scratch/lumora-ld" \
  LUMORA_EXIT_WHEN_SHOWN=bottomNavHomePage "$prefix/bin/Lumora") >"$scratch/lumora.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q 'Lumora: bottomNavHomePage is shown' "$scratch/lumora.log"; then
  cat "$scratch/lumora.log" >&2
  fail "installed Lumora did not reach its home screen (status $status)"
fi
check_loaded Lumora "$scratch/lumora-ld"

# lumora-catalog: serving with no --root uses the installed catalogue.
catalogue=$(cd "$prefix/share/lumora/catalog" && pwd -P)
served=""
for attempt in 1 2 3; do
  port=$((20000 + RANDOM % 30000))
  log=$scratch/catalog-$attempt.log
  (cd "$elsewhere" && exec "${run_env[@]}" LD_DEBUG_OUTPUT="$scratch/catalog-ld" \
    "$prefix/bin/lumora-catalog" serve --state "$scratch/catalog-state" --port "$port") >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 600); do
    grep -q '^lumora-catalog: serving ' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  served=$(sed -n 's/^lumora-catalog: serving \(.*\) on https:.*/\1/p' "$log")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$served" ] && break
  # Most likely the port was taken: try another.
  cat "$log" >&2
done
[ -n "$served" ] || fail "installed lumora-catalog serve did not start"
[ "$served" = "$catalogue" ] || fail "lumora-catalog serves $served instead of the installed $catalogue"
check_loaded lumora-catalog "$scratch/catalog-ld"

# Desktop integration: the entry starts an installed program, names an
# installed icon, and both files pass their validators.
desktop=$prefix/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$program" ] || fail "Exec=$program is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in scalable 48x48 256x256; do
  compgen -G "$prefix/share/icons/hicolor/$size/apps/$icon.*" >/dev/null \
    || fail "Icon=$icon has no $size icon in share/icons/hicolor"
done
# validate-tree checks the metainfo and that its launchable desktop file is
# installed beside it.
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "no share/metainfo/$id.metainfo.xml"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree $prefix"

echo "installed tree OK"
