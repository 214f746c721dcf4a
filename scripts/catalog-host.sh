# Sourced by run.sh and test.sh: the local catalogue host in the background.
#
# start_catalog_host STATE_DIR LOG_FILE
#   Trusts the host's own certificate authority system-wide (as root, once:
#   Qt and GStreamer read only the system store), starts
#   `lumora-catalog serve` with its state in STATE_DIR and waits until it
#   answers. Sets CATALOG_HOST_PID.
# stop_catalog_host
#   Stops it again.

install_catalog_ca() {
  local state="$1"
  # One file per state folder, so the app's and the tests' hosts are both trusted.
  local id
  id=$(realpath -m "$state" | sha256sum | cut -c1-12)
  local target=/usr/local/share/ca-certificates/lumora-local-ca-$id.crt
  local pem
  pem=$(build/bin/lumora-catalog serve --state "$state" --print-ca) || return 1
  if [ -f "$target" ] && [ "$(cat "$target")" = "$pem" ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "catalogue host: run as root once so its CA ($state/tls/ca.pem) can be added to the system trust store" >&2
    return 0
  fi
  printf '%s\n' "$pem" > "$target"
  # --fresh: a replaced certificate needs its hash links made again.
  update-ca-certificates --fresh >/dev/null 2>&1
  echo "catalogue host: installed its local CA (names under .localhost only) as $target and ran update-ca-certificates"
}

start_catalog_host() {
  local state="$1" log="$2"
  mkdir -p "$state"
  install_catalog_ca "$state" || { echo "catalogue host: could not make its certificates" >&2; return 1; }
  build/bin/lumora-catalog serve --state "$state" >"$log" 2>&1 &
  CATALOG_HOST_PID=$!
  for _ in $(seq 1 100); do
    if curl -sf --cacert "$state/tls/ca.pem" -o /dev/null \
        https://conf.lumora.localhost:8443/qvsn-cdn-r2-version.json; then
      echo "catalogue host: answering on https://*.lumora.localhost:8443 (log: $log)"
      return 0
    fi
    if ! kill -0 "$CATALOG_HOST_PID" 2>/dev/null; then
      echo "catalogue host: did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.2
  done
  echo "catalogue host: no answer after 20 s (log: $log)" >&2
  return 1
}

stop_catalog_host() {
  if [ -n "${CATALOG_HOST_PID:-}" ]; then
    kill "$CATALOG_HOST_PID" 2>/dev/null || true
    wait "$CATALOG_HOST_PID" 2>/dev/null || true
    CATALOG_HOST_PID=
  fi
}
