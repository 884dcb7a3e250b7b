#!/usr/bin/env bash
# Runs scripts/demo under the offscreen platform until simbroker has printed its ports and
# the client has shown its login dialog, then stops the demo (client and simbroker). The
# demo folder starts with a Client.ini of the trader's own: it must keep it, changing only
# simbroker's site line.
# Usage: demo_check.sh <build folder>
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")/../../.." && pwd)
out=$(mktemp)
demo=$(mktemp -d)
trap 'rm -rf "$out" "$demo"' EXIT
site_name=$(printf '模拟站点' | iconv -f UTF-8 -t GBK)
# As the client writes it: "key = value".
printf '[Param]\r\nSaveId = 1\r\nLastId = 80001\r\n[LoginServer]\r\nCount = 2\r\nServer1 = other;127.0.0.2;80\r\nServer2 = %s;127.0.0.1;1\r\nindex = 2\r\n[Language]\r\nLType = 2\r\n' \
    "$site_name" >"$demo/Client.ini"

QT_QPA_PLATFORM=offscreen QM_REPORT_STARTUP=1 QM_DEMO_NO_BUILD=1 QM_BUILD_DIR="$build" QM_DEMO_DIR="$demo" \
    setsid "$here/scripts/demo" >"$out" 2>&1 &
pid=$!
ok=1
for _ in $(seq 1 300); do
    if grep -q "^    site [0-9]" "$out" && grep -q "^    push [0-9]" "$out" && grep -q "login dialog shown" "$out"; then
        ok=0
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
# The whole demo goes: the client, the script and, through the script's trap, simbroker.
kill -TERM -- "-$pid" 2>/dev/null
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL -- "-$pid" 2>/dev/null
wait "$pid" 2>/dev/null
cat "$out"
if [ "$ok" -ne 0 ]; then
    echo "demo_check: simbroker's ports and the login dialog did not both show" >&2
    exit 1
fi
test -f "$demo/Client.ini" || { echo "demo_check: no Client.ini in the demo folder" >&2; exit 1; }
port=$(awk '$1 == "site" { print $2; exit }' "$out")
for expected in "LastId = 80001" "Server1 = other;127.0.0.2;80" "Server2 = $site_name;127.0.0.1;$port" "Count = 2" "index = 2" "LType = 2"; do
    tr -d '\r' <"$demo/Client.ini" | grep -qxF "$expected" ||
        { echo "demo_check: Client.ini lost or did not get the line $expected" >&2; tr -d '\r' <"$demo/Client.ini" >&2; exit 1; }
done
echo "demo_check: simbroker's ports and the client's login dialog seen"
