#!/usr/bin/env bash
# Installs every Debian package the program, its build and its tests need. Idempotent and quiet when nothing is missing.
set -euo pipefail

BUILD=(cmake g++ ninja-build pkg-config tcl8.6-dev tk8.6-dev tcl-dev tk-dev libx11-dev libxext-dev libxfixes-dev libxtst-dev
       libxrandr-dev libxcomposite-dev libtesseract-dev libleptonica-dev libopencv-core-dev libopencv-imgproc-dev
       libfreetype-dev libfontconfig-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libgtest-dev libgmock-dev
       libicu-dev libnotify-dev)
RUN=(tk-tktray wamerican-large tesseract-ocr-eng tesseract-ocr-chi-sim fonts-wqy-microhei fonts-symbola xdg-utils ca-certificates libnotify4)
TEST=(xvfb xdotool x11-utils imagemagick openssl libcpp-httplib-dev xcompmgr openbox clang libclang-rt-14-dev libomp-dev dbus-daemon)

want=("${BUILD[@]}" "${RUN[@]}")
[ "${1:-}" = "--with-tests" ] && want+=("${TEST[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
