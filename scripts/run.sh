#!/usr/bin/env bash
# Sets up the machine, builds, and runs the system: the server with its embedded
# database in the home folder run/server and the client in run/client, connected
# to it on loopback.
#
# A fresh server home gets the default ports (TCP 2013, HTTP 8081). Its database
# comes from the setup wizard, which the server opens when its settings name no
# database; where the server has no notification area (no desktop, Xvfb) the
# wizard cannot open, so set HALVORAN_ADMIN_PASSWORD (and optionally
# HALVORAN_ADMIN_USER, default Admin) to have the database created without it.
# A fresh client home is pointed at the server's TCP port on this machine.
#
# The server speaks TLS with its certificate (server.crt, server.key in its
# home, made when missing); the client started here is handed that
# certificate's fingerprint, so it trusts its own server without a question.
# Switching the client's language restarts the client, not the server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh"
build=${HALVORAN_BUILD_DIR:-$top/build}
server_home=${HALVORAN_SERVER_HOME:-$top/run/server}
client_home=${HALVORAN_CLIENT_HOME:-$top/run/client}
server_ini="$server_home/HalvoranSvr.ini"
client_ini="$client_home/HalvoranClient.ini"
mkdir -p "$server_home" "$client_home" "$client_home/Reports"
[ -d "$top/reports" ] && cp -r "$top/reports/." "$client_home/Reports/" 2>/dev/null || true

# The value of a key in a section of an ini file (names without regard to case), or nothing.
ini_value() {
  [ -f "$1" ] || return 0
  awk -v want_section="$2" -v want_key="$3" '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); in_section = (tolower(s) == tolower(want_section)); next }
    in_section && index($0, "=") > 0 {
      k = substr($0, 1, index($0, "=") - 1); v = substr($0, index($0, "=") + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (tolower(k) == tolower(want_key)) { print v; exit }
    }' "$1"
}

if [ -z "$(ini_value "$server_ini" Port TCP)" ]; then
  printf '[Port]\r\nTCP=2013\r\nHTTP=8081\r\n' >> "$server_ini"
fi
tcp_port=$(ini_value "$server_ini" Port TCP)
http_port=$(ini_value "$server_ini" Port HTTP)

server="$build/apps/HalvoranSvr/HalvoranSvr"
if [ -z "$(ini_value "$server_ini" Connection Host)" ] && [ -n "${HALVORAN_ADMIN_PASSWORD:-}" ]; then
  printf '%s\n%s\n' "$HALVORAN_ADMIN_PASSWORD" "$HALVORAN_ADMIN_PASSWORD" |
    "$server" --home "$server_home" --create-database HalvoranDB \
      --admin-group Administrators --admin-user "${HALVORAN_ADMIN_USER:-Admin}"
fi

if [ -z "$(ini_value "$client_ini" Connection Type)" ]; then
  printf '[Connection]\r\nTCP=%s\r\nHTTP=%s\r\nType=0\r\nHost=\r\nPath=\r\n' "$tcp_port" "${http_port:-8081}" >> "$client_ini"
fi

# The fingerprint of the certificate the server will show (made now when it has none).
fingerprint=$("$server" --home "$server_home" --fingerprint)
"$server" --home "$server_home" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT

# The client starts once the server listens (after the setup wizard, where it runs).
until (exec 3<>"/dev/tcp/127.0.0.1/$tcp_port") 2>/dev/null; do
  kill -0 "$server_pid" 2>/dev/null || { echo "run: the server stopped before serving" >&2; exit 1; }
  sleep 0.2
done
HALVORAN_SERVER_FINGERPRINT="$fingerprint" "$build/apps/HalvoranClient/HalvoranClient" --home "$client_home"
