#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demonstration database and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${KELVADORN_BUILD_DIR:-$root/build}
demo=$root/demo
"$root/scripts/prepare-demo.sh" "$build" "$demo"
export KELVADORN_MACHINE_CONFIG=$demo/config/machine
export KELVADORN_USER_CONFIG=$demo/config/user
# The demo's machine-wide settings live in the checkout: the demo user may change them.
export KELVADORN_ASSUME_ADMIN=${KELVADORN_ASSUME_ADMIN:-1}
exec "$build/bin/kelvadorn" "$@"
