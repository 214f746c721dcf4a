#!/usr/bin/env bash
# Load and synthesis figures of the local catalogue host, on loopback only:
# requests per second and median latency with 50 concurrent clients (h2load
# over HTTP/1.1 with keep-alive) for
# a catalogue file and for an audio file already made, and the time to make
# the audio of one Bible chapter on first request.
# Usage: bench/catalog_host_load.sh [BUILD_DIR]   (needs nghttp2-client and curl)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tool="$build/bin/lumora-catalog"
state=$(mktemp -d)
port=9843
trap 'kill $pid 2>/dev/null || true; rm -rf "$state"' EXIT
"$tool" serve --state "$state" --port "$port" >"$state/serve.log" 2>&1 &
pid=$!
ca="$state/tls/ca.pem"
for _ in $(seq 1 100); do
  curl -sf --cacert "$ca" -o /dev/null "https://conf.lumora.localhost:$port/qvsn-cdn-r2-version.json" && break
  sleep 0.2
done

resolve() { "$tool" resolve --set "albumAudio=media.lumora.localhost:$port/album" \
  --set "bibleAudio=media.lumora.localhost:$port/bible" "$1"; }
john=$(resolve "https://mirror.code.invalid/lumora-media/verdell-bible/180701/2 New Testament/43/003.mp3")
psalm=$(resolve "https://mirror.code.invalid/lumora-media/verdell-bible/180701/1 Old Testament/19/119.mp3")
esv=$(resolve "https://vdl-bucket.storage.invalid/bible/esv_audio/43 John/03.mp3")

synth() {
  local label="$1" url="$2"
  local t
  t=$(curl -s --cacert "$ca" -o "$state/out.mp3" -w '%{time_total}' "$url")
  printf '%-34s %6.2f s  %8d bytes\n' "$label" "$t" "$(stat -c %s "$state/out.mp3")"
}
echo "== first request of a Bible chapter (synthesis + MP3 encoding)"
synth "John 3, Chinese (36 verses)" "$john"
synth "John 3, English (36 verses)" "$esv"
synth "Psalm 119, Chinese (176 verses)" "$psalm"

load() {
  local label="$1" url="$2" n="$3"
  echo "== $label: h2load --h1 -n $n -c 50"
  rm -f "$state/requests.log"
  h2load --h1 -n "$n" -c 50 --log-file="$state/requests.log" "$url" | grep -E "^finished|^requests:"
  # The log has one line per request: start, status, duration in microseconds.
  sort -n -k3 "$state/requests.log" | awk '{ d[NR] = $3 } END { printf "median latency: %.2f ms\n", d[int((NR + 1) / 2)] / 1000 }'
}
load "catalogue file (artist.json, 3 KB)" "https://catalog.lumora.localhost:$port/albums/artist.json" 20000
load "catalogue file (all_gt_songs.json, 1 MB)" "https://catalog.lumora.localhost:$port/songs/all_gt_songs.json" 2000
load "audio file already made (John 3, 2.2 MB)" "$john" 1000
