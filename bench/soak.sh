#!/usr/bin/env bash
# Soak run: the real app plays one long programme queue by itself against the
# local catalogue host for MINUTES (default 30), offscreen, into a PulseAudio
# null sink. Every minute it records the app's resident memory; at the end
# it prints a table of minute and RSS, how many entries were started, how
# many played marks the host stored, and every stall (more than 60 s with no
# new entry started). Exits non-zero when the app ended by itself (a crash),
# or when no entry started at all.
#
# Usage: bench/soak.sh [MINUTES]
#   SOAK_ARTIST=<short name>  the programme to play (default gt: ten years
#                             of daily episodes, the longest in the catalogue)
#
# Needs a build (bash scripts/build.sh) and port 8443 free. The host keeps
# its state in build/soak/host-state (its CA is trusted system-wide as
# scripts/run.sh does it, so run as root once); each run writes its logs to
# build/soak/run-<time>/.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes="${1:-30}"
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: bench/soak.sh [MINUTES]" >&2
  exit 2
fi
artist="${SOAK_ARTIST:-gt}"
stall_seconds=60

for program in build/bin/Lumora build/bin/lumora-catalog; do
  if [ ! -x "$program" ]; then
    echo "soak: $program is missing: build first (bash scripts/build.sh)" >&2
    exit 2
  fi
done
# Another host on the port would answer in place of this run's.
if (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null; then
  echo "soak: port 8443 is taken (another catalogue host?); stop it first" >&2
  exit 2
fi

state="$PWD/build/soak/host-state"
run="$PWD/build/soak/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$state" "$run"
app_log="$run/app.log"

# The GStreamer plug-in registry of the user's cache, before the app gets
# a cache folder of its own: otherwise every run scans every plug-in again.
if [ -z "${GST_REGISTRY_1_0:-}" ]; then
  for registry in "${XDG_CACHE_HOME:-$HOME/.cache}"/gstreamer-1.0/registry.*.bin; do
    [ -f "$registry" ] && export GST_REGISTRY_1_0="$registry"
    break
  done
fi

source scripts/audio-env.sh
start_null_sink
source scripts/catalog-host.sh

app_pid=
# Running, not ended: an ended child stays a zombie (and answers kill -0)
# until it is waited for.
app_alive() {
  [ -n "$app_pid" ] && [ -r "/proc/$app_pid/status" ] &&
    ! grep -q '^State:[[:space:]]*Z' "/proc/$app_pid/status" 2>/dev/null
}
stop_app() {
  if app_alive; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do app_alive || break; sleep 0.2; done
    app_alive && kill -9 "$app_pid" 2>/dev/null
  fi
  [ -z "$app_pid" ] || wait "$app_pid" 2>/dev/null || true
}
trap 'stop_app; stop_catalog_host' EXIT

# The played marks in the host's store (earlier runs' too); "?" when the
# store cannot be read.
marks_played() {
  local listing
  if ! listing=$(build/bin/lumora-catalog marks --state "$state" 2>/dev/null); then
    echo "?"
    return 0
  fi
  awk '$1 == "song-played" { n = $2 } END { print n + 0 }' <<<"$listing"
}

start_catalog_host "$state" "$run/host.log"
marks_before=$(marks_played)

# The app with preferences, caches and downloads of its own (a first start,
# so it takes its hosts from this host's configuration), its debug lines
# time-stamped in seconds since its start, and the soak hook that opens the
# programme and starts its first episode.
for d in config cache data state; do mkdir -p "$run/$d"; done
XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_DATA_HOME="$run/data" \
  XDG_STATE_HOME="$run/state" \
  QT_QPA_PLATFORM=offscreen \
  QT_LOGGING_RULES="*.debug=false;default.debug=true" \
  QT_MESSAGE_PATTERN="%{time process} %{message}" \
  LUMORA_SOAK_ARTIST="$artist" \
  build/bin/Lumora >"$app_log" 2>&1 &
app_pid=$!
echo "soak: Lumora (pid $app_pid) plays \"$artist\" for $minutes min; logs in $run"

rss_mb() {
  awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$app_pid/status" 2>/dev/null
}
started() { grep -c -e 'next: path: ' -e 'soak: playing' "$app_log" || true; }

printf 'minute\tRSS MB\tentries started\n' >"$run/rss.tsv"
app_status=
start_time=$SECONDS
for minute in $(seq 1 "$minutes"); do
  while [ $((SECONDS - start_time)) -lt $((minute * 60)) ]; do
    if ! app_alive; then
      app_status=0
      wait "$app_pid" || app_status=$?
      break 2
    fi
    sleep 2
  done
  printf '%s\t%s\t%s\n' "$minute" "$(rss_mb)" "$(started)" >>"$run/rss.tsv"
done
ran_for=$((SECONDS - start_time))
stop_app
app_pid_was=$app_pid
app_pid=
marks_after=$(marks_played)

echo
echo "== resident memory of Lumora (pid $app_pid_was)"
column -t -s $'\t' "$run/rss.tsv"

entries=$(started)
nexts=$(grep -c 'next: path: ' "$app_log" || true)
echo
echo "entries started: $entries (the first by the soak hook, then $nexts by the queue moving on)"
if [ "$marks_before" = "?" ] || [ "$marks_after" = "?" ]; then
  echo "played marks stored by the host: unknown (lumora-catalog marks --state $state failed)"
else
  echo "played marks stored by the host: $((marks_after - marks_before))"
fi
failures=$(grep -c -e 'play failed' -e 'playback failed' -e 'audio player error' "$app_log" || true)
echo "playback failures logged: $failures"

# Stalls: gaps of more than a minute between entry starts, counting from the
# soak hook's first start (or the app's start) to the end of the run.
echo
awk -v limit="$stall_seconds" -v end="$ran_for" '
  /soak: playing|next: path: / { t[n++] = $1 + 0 }
  END {
    last = n ? t[0] : 0
    for (i = 1; i < n; i++) {
      if (t[i] - last > limit)
        printf "stall: no entry started from %.0f s to %.0f s (%.0f s)\n", last, t[i], t[i] - last
      last = t[i]
    }
    if (end - last > limit)
      printf "stall: no entry started from %.0f s to the end at %.0f s (%.0f s)\n", last, end, end - last
  }' "$app_log" | tee "$run/stalls.txt"
[ -s "$run/stalls.txt" ] || echo "no stall (no gap of more than $stall_seconds s between entry starts)"

if [ -n "$app_status" ]; then
  echo "soak: Lumora ended by itself after $ran_for s with status $app_status (see $app_log)" >&2
  exit 1
fi
if [ "$entries" -eq 0 ]; then
  echo "soak: no entry started (see $app_log)" >&2
  exit 1
fi
echo "soak: Lumora ran the whole $minutes min"
