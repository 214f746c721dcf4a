# Sourced by the test scripts: a PulseAudio server with a null sink, so the
# real audio player can play files to their end on a machine without sound.
start_null_sink() {
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/lumora-runtime-$(id -u)}"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit \
      --load="module-native-protocol-unix" --load="module-null-sink sink_name=lumora_null" \
      >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  pactl set-default-sink lumora_null >/dev/null 2>&1 || true
}
