#!/usr/bin/env bash
# Installs the Debian packages that building and testing VANTO need, when
# any of them is missing.  Usage: scripts/deps.sh [build|test|all]
set -euo pipefail

# The host simulator's picture library is made while building, with
# ImageMagick, netpbm and giflib.  The Debian package (scripts/package.sh)
# needs file and dpkg-dev for its dependency list.  console-data and
# vgabios bring the code page 437 fonts the display adapters draw text
# with, which the build compiles in (zlib reads the gzipped console font):
# they are needed to build, not to run.  The window and its sound are SDL2;
# screenshots are written with libpng.  The host simulator keeps its
# service's members, forums and mail in SQLite and hashes their passwords
# with libsodium.  tic (ncurses-bin) compiles the terminal description of
# VANTO's emulation; the terminal display reads the terminfo database
# (libncurses-dev's libtinfo) for the colours a terminal has.
build_pkgs=(build-essential cmake g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
            libgif-dev netpbm imagemagick file dpkg-dev zlib1g-dev console-data vgabios
            libsdl2-dev libpng-dev libsqlite3-dev libsodium-dev ncurses-bin libncurses-dev)
# The test corpus of the picture decoder is made with these tools, and the
# independent decoder it is compared with comes from libgif-dev.  The
# window's tests run on a bare X server (xvfb), type with xdotool, paste
# what xclip holds and look at the window through libX11.  less, a vi and
# top are the full-screen programs run on an exec: line against the
# terminal description.  telnet is the plain client the host simulator's
# telnet port is tried with.
test_pkgs=(libgif-dev giflib-tools netpbm imagemagick gifsicle clang libclang-rt-14-dev tmux
           xvfb xdotool xclip libx11-dev less vim-tiny procps telnet)

want=("${build_pkgs[@]}")
case "${1:-all}" in
  build) ;;
  test|all) want+=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
