#!/usr/bin/env bash
# Installs what is missing, builds Quindle and starts it. The program is built in the configuration
# the tests prove (tools/configs.sh, sources compiled in batches), and only the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/configs.sh
bash tools/build.sh build "${release_test_config[@]}" -- quindle
exec build/src/quindle "$@"
