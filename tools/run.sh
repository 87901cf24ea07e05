#!/usr/bin/env bash
# Installs what is missing, builds Quindle and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/src/quindle "$@"
