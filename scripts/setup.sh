#!/usr/bin/env bash
# Installs the Debian packages the project needs, and those named as
# arguments; does nothing when all are present.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  libarchive-dev zlib1g-dev
  qt6-base-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  # JSON (header only) and SHA-256 (libcrypto's EVP).
  nlohmann-json3-dev libssl-dev
  fonts-wqy-microhei
  libarchive-tools
  # The fuzz targets: clang, and libFuzzer's runtime with the sanitizers'.
  clang-14 libclang-rt-14-dev
  # The format check of the sources (scripts/check-format.sh).
  clang-format-14
  xvfb x11-utils xdotool libxcb1-dev
  desktop-file-utils appstream
  dpkg-dev file
  # The Debian package's own checks, and its manual pages made and read.
  lintian groff-base man-db
)
# More packages a caller needs, e.g. the benchmark's own.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
