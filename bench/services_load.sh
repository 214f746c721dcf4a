#!/usr/bin/env bash
# The count service and a catalogue file under load, with the marks kept in
# SQLite (the default) and in PostgreSQL (a throwaway cluster on a Unix
# socket, as the test command makes one): requests per second, failures and
# median latency at 50 and 500 concurrent clients (h2load over HTTP/1.1 with
# keep-alive, on loopback).
# Usage: bench/services_load.sh [BUILD_DIR]   (needs nghttp2-client, curl, postgresql)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tool="$build/bin/lumora-catalog"
work=$(mktemp -d)
port=9844
pid=
source scripts/postgres-test-cluster.sh
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo '{"appType":6,"songId":101,"albumId":null,"artistId":5,"sermonTitle":"每日灵粮"}' >"$work/mark.json"

serve() {
  local state="$1"; shift
  "$tool" serve --state "$state" --port "$port" "$@" >"$state.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    curl -sf --cacert "$state/tls/ca.pem" -o /dev/null \
      "https://conf.lumora.localhost:$port/qvsn-cdn-r2-version.json" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "services_load: the host did not start" >&2
  cat "$state.log" >&2
  return 1
}

load() {
  local label="$1" clients="$2" n="$3"; shift 3
  rm -f "$work/requests.log"
  local out
  out=$(h2load --h1 -n "$n" -c "$clients" --log-file="$work/requests.log" "$@" 2>&1 || true)
  local rps ok failed median
  rps=$(echo "$out" | awk '/^finished in/ { print $4 }')
  ok=$(echo "$out" | awk '/^requests:/ { print $8 }')
  failed=$(echo "$out" | awk '/^requests:/ { print $10 }')
  median=$(sort -n -k3 "$work/requests.log" 2>/dev/null | awk '{ d[NR] = $3 } END { if (NR) printf "%.1f", d[int((NR + 1) / 2)] / 1000; else print "-" }')
  printf '%-40s %4d clients  %8s req/s  %6s ok  %5s failed  median %s ms\n' \
    "$label" "$clients" "$rps" "$ok" "$failed" "$median"
}

run_all() {
  local db="$1"
  for clients in 50 500; do
    load "marks ($db)" "$clients" 5000 -d "$work/mark.json" -H 'Content-Type: application/json' \
      "https://count.lumora.localhost:$port/api/app/song/mark-song-played"
    load "catalogue file artist.json ($db host)" "$clients" 20000 \
      "https://catalog.lumora.localhost:$port/albums/artist.json"
  done
}

serve "$work/sqlite"
run_all SQLite
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

start_test_postgres
# Its own exit trap stops the cluster; ours ends the host first.
trap 'cleanup; stop_test_postgres' EXIT
if [ -n "${LUMORA_TEST_POSTGRES:-}" ]; then
  serve "$work/pg" --database "$LUMORA_TEST_POSTGRES"
  run_all PostgreSQL
else
  echo "services_load: no PostgreSQL here; its rows are left out"
fi
