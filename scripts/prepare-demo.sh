#!/usr/bin/env bash
# Prepares the demonstration set-up under DEMO: the database folder with the sample
# cultivar data, the alias configuration that names it "KELVA", and both settings hives.
# An existing demo database is kept, so the grower's changes survive a second run.
set -euo pipefail
build=$1
mkdir -p "$2"
demo=$(cd "$2" && pwd)
mkdir -p "$demo/database" "$demo/config/machine" "$demo/config/user"
aliases=$demo/config/machine/aliases.ini
if [[ ! -f $aliases ]]; then
  printf '[KELVA]\nPATH=%s\n' "$demo/database" > "$aliases"
fi
if [[ -x $build/bin/kelvadorn-cli ]] && "$build/bin/kelvadorn-cli" help 2>&1 | grep -q 'sample-db'; then
  [[ -f $demo/database/kelvadorn.sqlite ]] || "$build/bin/kelvadorn-cli" sample-db --db "$demo/database"
fi
