#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: tools/build.sh <build dir> [extra cmake options...] [-- targets...] (all targets by default)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
options=()
while (($#)) && [ "$1" != "--" ]; do options+=("$1"); shift; done
if (($#)); then shift; fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
# The compiler cache lives outside the clone, so a fresh clone on the same machine rebuilds fast.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quindle-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Cache keys hold no path of the clone: paths below its root are rewritten relative to it and the
# working directory is left out, so a clone in another folder hits what an earlier clone compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
mkdir -p "$CCACHE_DIR"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
fi
cmake --build "$dir" "${targets[@]}"
