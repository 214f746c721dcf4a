#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-multimedia-dev libqt6multimedia6 qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev
  qt6-qpa-plugins libqt6svg6
  qcoro-qt6-dev libsimdjson-dev nlohmann-json3-dev
  libbenchmark-dev clang-14 libclang-rt-14-dev clang-format
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  pulseaudio pulseaudio-utils sox espeak-ng lame libqt6sql6-sqlite
  # the services on a shared database, and the throwaway server their tests use
  libqt6sql6-psql postgresql
  fonts-noto-cjk fonts-dejavu-core fonts-material-design-icons-iconfont fonts-roboto
  xvfb xauth imagemagick x11-utils
  libnss-myhostname openssl ca-certificates curl
  # the package (cpack: dpkg-shlibdeps, file), the desktop-file validators,
  # the icon renderer of tools/icons
  dpkg-dev file desktop-file-utils appstream librsvg2-bin
  # a private session bus for the media-control suite; colour emoji
  dbus-daemon fonts-noto-color-emoji
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
# *.localhost names must resolve to loopback for the test hosts.
if [ -f /etc/nsswitch.conf ] && ! grep -qE '^hosts:.*myhostname' /etc/nsswitch.conf; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i -E 's/^(hosts:.*)$/\1 myhostname/' /etc/nsswitch.conf
  fi
fi
