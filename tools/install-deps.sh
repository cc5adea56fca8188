#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing:
# as root directly, else through sudo, else prints the command to run.
set -eu
packages=(cmake ninja-build g++ pkg-config make libgtest-dev libgmock-dev
          libncurses-dev libsdl2-dev tmux faketime clang libclang-rt-14-dev libbenchmark-dev
          libhpdf-dev libcups2-dev poppler-utils cups cups-client printer-driver-cups-pdf
          hledger ledger python3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Please run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
