#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: its data and its Unix socket in FOLDER,
# trust authentication on the socket only (no TCP port), one database "kelvadorn_test".
#
#   pg-test-cluster.sh start FOLDER   prints the connection URI on its last line
#   pg-test-cluster.sh stop FOLDER
#
# The server refuses to run as root; under root it runs as the "postgres" user that
# Debian's postgresql package creates.
set -euo pipefail
action=$1
folder=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z $bin ]]; then
  echo "pg-test-cluster: no PostgreSQL server installed (Debian package postgresql)" >&2
  exit 1
fi

as_server_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_server_user=(setpriv --reuid=postgres --regid=postgres --init-groups)
fi

case $action in
start)
  mkdir -p "$folder"
  folder=$(cd "$folder" && pwd)
  mkdir -p "$folder/socket"
  [[ $(id -u) -eq 0 ]] && chown -R postgres:postgres "$folder"
  if [[ ! -f $folder/data/PG_VERSION ]]; then
    "${as_server_user[@]}" "$bin/initdb" -D "$folder/data" -A trust -U kelvadorn --encoding=UTF8 \
      --locale=C.UTF-8 >"$folder/initdb.log" 2>&1
  fi
  "${as_server_user[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "-k $folder/socket -c listen_addresses='' -c fsync=off" start >/dev/null
  "${as_server_user[@]}" "$bin/createdb" -h "$folder/socket" -U kelvadorn kelvadorn_test 2>/dev/null || true
  echo "postgresql:///kelvadorn_test?host=$folder/socket&user=kelvadorn"
  ;;
stop)
  if [[ -f $folder/data/postmaster.pid ]]; then
    "${as_server_user[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null || true
  fi
  ;;
*)
  echo "usage: pg-test-cluster.sh start|stop FOLDER" >&2
  exit 2
  ;;
esac
