#!/usr/bin/env bash
# Fails when code above the engine (domain, import, report, windows, programs) includes
# a storage library's header or names its handles and calls: the engine alone talks to SQLite and PostgreSQL, so every
# window, rule and command works on either storage. The benchmarks' floors read the
# storage libraries directly on purpose and are not checked.
# Usage: check-storage-includes.sh SOURCE_DIR
set -euo pipefail
src=$1/src
status=0
above=("$src/domain" "$src/import" "$src/report" "$src/ui" "$src/app")
while IFS= read -r hit; do
  echo "$hit: storage library used above the engine; go through engine/sql or engine/database"
  status=1
done < <(grep -rnE -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](sqlite3|libpq-fe)\.h[>"]' \
  -e '\b(sqlite3|sqlite3_[a-z0-9_]+|PGconn|PGresult|PQ[a-z]+)\b' "${above[@]}")
exit $status
