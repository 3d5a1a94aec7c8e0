#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet; nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libbrotli-dev libssl-dev nlohmann-json3-dev libgtest-dev libsecret-1-dev libkeybinder-3.0-dev libdbusmenu-glib-dev libcurl4-openssl-dev gnome-keyring
  xvfb xauth dbus-x11 xdotool python3-gi libgtk-3-bin openbox
  chromium poppler-utils
  gstreamer1.0-tools gstreamer1.0-plugins-good
  libreoffice-writer-nogui libxml2-utils unzip
  python3-cryptography python3-argon2 argon2
  apache2 nginx libnginx-mod-http-dav-ext
  nodejs npm
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  # Node may come from elsewhere than Debian (a newer build on the machine): keep it if it runs.
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Page dependencies from the committed lockfile; never a downloaded browser.
stamp=node_modules/.deps-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  echo "deps: npm ci"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
  touch "$stamp"
fi
