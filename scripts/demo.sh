#!/usr/bin/env bash
# Builds VANTO and the host simulator, starts the simulator on a local TCP
# port and runs VANTO in this terminal, connected to it on COM1.  Installs
# the Debian packages it needs first.  Alt-X ends VANTO; the simulator is
# stopped with it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
build=${VANTO_BUILD:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTO_TESTS=OFF -DVANTO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vanto vanto-hostsim
port=${VANTO_DEMO_PORT:-2323}
library=${VANTO_DEMO_LIBRARY:-$PWD/hostsim/library}
"$build/hostsim/vanto-hostsim" --port="$port" --library="$library" 2>/dev/null &
host=$!
trap 'kill $host 2>/dev/null || true' EXIT
# Wait until the simulator accepts calls.
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done
"$build/src/app/vanto" --com1=tcp:127.0.0.1:"$port" "$@"
