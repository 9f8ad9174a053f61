#!/usr/bin/env bash
# Builds the Debian package and tries what it installs:
#   scripts/package.sh            install into a temporary prefix with
#                                 `cmake --install`, try it, make the package
#                                 and check that it depends on exactly what
#                                 its programs need
#   scripts/package.sh --install  the same, then install the package itself
#                                 with apt-get (as root), try the installed
#                                 programs and remove the package again
# The package is left in build/package.  Installs the Debian packages it
# needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
build=${VANTO_PACKAGE_BUILD:-build/package}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTO_TESTS=OFF -DVANTO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
build=$(cd "$build" && pwd)

# Tries the programs in BIN, with the data under SHARE.
try() {
  local bin=$1 share=$2
  echo "== trying $bin"
  "$bin/vanto" --help | grep -q -- '--com1=LINE'
  "$bin/vanto" --help | grep -q 'vanto /? lists them'
  "$bin/vanto-hostsim" --help | grep -q -- '--library=DIR'
  test -s "$share/doc/vanto/VANTO.DOC"
  gzip -dc "$share/man/man1/vanto.1.gz" | grep -q '^\.SH THE MODEM'
  test -s "$share/vanto/library/SAMPLE.BIN"
  # The terminal description the programs on exec: lines are told of.
  TERMINFO_DIRS="$share/terminfo" infocmp vanto | grep -q 'cup=\\E\[%i%p1%d;%p2%dH'

  # The host simulator, from where it is installed: it must find its
  # sample library by itself.  One caller logs on and lists the library.
  local log work
  work=$(mktemp -d)
  log=$work/hostsim.log
  # Its store and libraries go to a folder of the trial's own.
  (cd "$work" && exec "$bin/vanto-hostsim" --port=0 --once --data="$work/service" 2>"$log") &
  local host=$!
  local address=
  for _ in $(seq 100); do
    address=$(sed -n 's/^vanto-hostsim: listening on \([0-9.]*:[0-9]*\)$/\1/p' "$log")
    [ -n "$address" ] && break
    sleep 0.1
  done
  if [ -z "$address" ]; then
    cat "$log" >&2
    kill "$host" 2>/dev/null || true
    echo "package: the host simulator did not start" >&2
    return 1
  fi
  local port=${address##*:}
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf '\rguest\rdemo\r7\r' >&3
  timeout 5 cat <&3 >"$work/session" || true
  exec 3<&-
  if ! grep -q 'SAMPLE.BIN' "$work/session" || ! test -s "$work/service/host.db"; then
    echo "package: the host simulator's library did not list SAMPLE.BIN:" >&2
    cat "$work/session" >&2
    kill "$host" 2>/dev/null || true
    return 1
  fi
  # --once: the simulator ends after its caller has gone.
  for _ in $(seq 50); do
    kill -0 "$host" 2>/dev/null || break
    sleep 0.1
  done
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
  rm -rf "$work"
  echo "== $bin works"
}

# The Debian package that holds FILE (a library as ldd names it, which may
# be under /lib or /usr/lib on a merged /usr).
owner() {
  local file=$1 alt
  case "$file" in
    /usr/*) alt=${file#/usr} ;;
    *) alt=/usr$file ;;
  esac
  for f in "$file" "$alt" "$(readlink -f "$file")"; do
    dpkg-query -S "$f" 2>/dev/null | sed -n '1s/^\([^:,]*\).*/\1/p' | grep . && return 0
  done
  echo "package: no Debian package holds $file" >&2
  return 1
}

# The packages the programs in BIN need when they run: those of the
# libraries they are linked with (their NEEDED entries, found where ldd
# finds them; a library ldd cannot find fails), and nothing else: the fonts
# are compiled in, the terminal description is the package's own, and the
# /bin/sh of exec: lines is essential.
needed_packages() {
  local bin=$1 program ldd_out soname path
  for program in "$bin"/vanto "$bin"/tintor "$bin"/brasko "$bin"/vanto-hostsim; do
    ldd_out=$(ldd "$program")
    if grep -q 'not found' <<<"$ldd_out"; then
      echo "package: $program: a library is missing:" >&2
      grep 'not found' <<<"$ldd_out" >&2
      return 1
    fi
    for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
      path=$(awk -v s="$soname" '$1 == s && $2 == "=>" {print $3}' <<<"$ldd_out")
      [ -n "$path" ] || { echo "package: $program: ldd does not say where $soname is" >&2; return 1; }
      owner "$path"
    done
  done | sort -u
}

# Fails unless the package DEB depends on exactly the packages its programs
# need (installed under BIN).
check_depends() {
  local deb=$1 bin=$2 needed declared
  needed=$(needed_packages "$bin") || return 1
  declared=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/[|(].*//; s/ //g' | grep . | sort -u)
  if [ "$needed" != "$declared" ]; then
    echo "package: its dependencies are not what its programs need" >&2
    diff <(echo "$declared") <(echo "$needed") | sed 's/^</  declared only:/; s/^>/  needed only:/' | grep only >&2
    return 1
  fi
  echo "== it depends on exactly what its programs need: $(echo $needed)"
}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
try "$prefix/bin" "$prefix/share"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vanto_*.deb)
echo "== made $deb"
dpkg-deb --info "$deb" | sed -n 's/^ *\(Package\|Version\|Depends\):/  &/p'
check_depends "$deb" "$prefix/bin"

if [ "${1:-}" = "--install" ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb" >/dev/null
  try /usr/bin /usr/share
  check_depends "$deb" /usr/bin
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq vanto >/dev/null
  echo "== the package installs, runs and is removed again"
fi
