#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given uses, when
# missing: as root directly, else through sudo, else prints the command.
#   install-deps.sh build   building and running tal (make build, make run)
#   install-deps.sh deb     building the Debian package (make deb)
#   install-deps.sh test    running the tests and benchmarks (make test)
# With no argument: build.
set -eu
# The compiler, CMake, Ninja and the libraries tal links or opens at run
# time (through their -dev packages: ncurses, ALSA audio, libharu, CUPS),
# and the statement readers' libraries.
build=(cmake ninja-build g++ pkg-config make libncurses-dev libasound2-dev libhpdf-dev libcups2-dev
       libexpat1-dev libcsv-dev)
# CPack's DEB generator works out Depends with dpkg-shlibdeps and file.
deb=(dpkg-dev file)
# GoogleTest, Google Benchmark, clang's libFuzzer, the end-to-end tools
# (tmux, faketime, strace for killing a save at a chosen call, a CUPS
# scheduler with a PDF queue, hledger, ledger, Python), groff and man
# for the manual page's test and lintian for the package's.
test=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev tmux faketime
      poppler-utils cups cups-client printer-driver-cups-pdf hledger ledger python3
      groff-base man-db strace lintian)

packages=()
for use in "${@:-build}"; do
  case $use in
    build) packages+=("${build[@]}") ;;
    deb) packages+=("${build[@]}" "${deb[@]}") ;;
    test) packages+=("${build[@]}" "${deb[@]}" "${test[@]}") ;;
    *) echo "install-deps.sh: unknown use $use (build, deb or test)" >&2; exit 2 ;;
  esac
done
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
