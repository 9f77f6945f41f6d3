#!/usr/bin/env bash
# Sets up the machine, builds, and runs the system: the server with its embedded
# database in the home folder run/server (created on first start through the
# setup wizard), and the client in run/client, connected to it on loopback.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh"
build=${HALVORAN_BUILD_DIR:-$top/build}
server_home=${HALVORAN_SERVER_HOME:-$top/run/server}
client_home=${HALVORAN_CLIENT_HOME:-$top/run/client}
mkdir -p "$server_home" "$client_home"
mkdir -p "$client_home/Reports"
[ -d "$top/reports" ] && cp -r "$top/reports/." "$client_home/Reports/" 2>/dev/null || true

"$build/apps/HalvoranSvr/HalvoranSvr" --home "$server_home" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
"$build/apps/HalvoranClient/HalvoranClient" --home "$client_home"
