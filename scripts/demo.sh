#!/usr/bin/env bash
# Builds VANTO and the host simulator, starts the simulator on a free local
# TCP port, and runs VANTO in this terminal with a modem on COM1 whose phone
# book has the simulator as "demo": ATDS=demo (or F1, which also logs on)
# makes the call.  Everything of the session (downloads, dumps, captured
# pictures) stays in a work folder outside the checkout, and the simulator
# keeps its service there too (its members, forums, mail and the libraries
# callers upload into, under service/).  Installs the Debian packages it needs first.  Alt-X ends VANTO;
# the simulator is stopped with it.
#
#   VANTO_DEMO_DIR   the work folder (default ~/.cache/vanto-demo)
#   VANTO_DEMO_PORT  the simulator's port (default: any free one)
#   VANTO_BUILD      the build folder (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
build=${VANTO_BUILD:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTO_TESTS=OFF -DVANTO_BENCH=OFF >/dev/null
# Every program, so that the README's commands (TINTOR, BRASKO, installing
# from this tree) work after the demo as well.
cmake --build "$build" -j"$(nproc)"
build=$(cd "$build" && pwd)

work=${VANTO_DEMO_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vanto-demo}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The simulator fills service/ on its first start: a few boards, a welcome
# message, and copies of the sample library and pictures.
log="$work/hostsim.log"
"$build/hostsim/vanto-hostsim" --port="${VANTO_DEMO_PORT:-0}" --data="$work/service" \
  2>"$log" &
host=$!
trap 'kill $host 2>/dev/null || true' EXIT
# Wait until the simulator says where it listens; stop if it gives up.
address=
for _ in $(seq 100); do
  address=$(sed -n 's/^vanto-hostsim: listening on \([0-9.]*:[0-9]*\)$/\1/p' "$log" | head -n 1)
  [ -n "$address" ] && break
  if ! kill -0 "$host" 2>/dev/null; then
    echo "demo: the host simulator did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "demo: the host simulator did not say where it listens:" >&2
  cat "$log" >&2
  exit 1
fi

cat >"$work/phonebook.txt" <<EOF
# The demo's phone book: ATDS=demo (or ATDT demo) calls the host simulator.
demo  $address
EOF
# F1 dials and logs on; F2 only dials.  An edited macros file is kept.  It
# is written beside its name and renamed, so that a demo broken off here
# leaves no half file that would then be kept.
if [ ! -e "$work/VANTO.FKS" ]; then
  printf '%s\r\n' 'ATDS=demo|@W"CONNECT"@W"log on."|@W"User ID:"GUEST|@W"Password:"demo|' \
    'ATDS=demo|' >"$work/.VANTO.FKS.$$"
  mv -f "$work/.VANTO.FKS.$$" "$work/VANTO.FKS"
fi

cat <<EOF

The host simulator answers at $address ("demo" in the phone book).
In VANTO:  type  ATDS=demo  and Enter to call it (user GUEST, password demo),
           or press F1 to dial and log on in one go.
           B and Enter at the service's menu hang up; ATDS=demo calls again.
           Home lists VANTO's command keys; Alt-X ends VANTO.
Work folder: $work

EOF
if [ -t 0 ]; then
  read -r -p "Press Enter to start VANTO. " _
fi

cd "$work"
"$build/src/app/vanto" --com1=modem --phonebook="$work/phonebook.txt" "$@"
