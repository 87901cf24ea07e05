#!/usr/bin/env bash
# What a build of the two test configurations costs, measured in a fresh clone of HEAD in a
# temporary folder: per configuration the CPU-seconds of the whole build (user + system, every
# compiler and linker it ran), the sum of ninja's step times, the wall time and the costliest
# targets.
#
#   tools/build-cost.sh           a cold build: the compiler cache is not used
#   tools/build-cost.sh --cached  through the shared compiler cache, with its hit rate; run it twice
#                                 to see what a second clone of the same tree costs
#
# JOBS (default: the number of cores) sets the build's parallelism; KEEP=1 keeps the clone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cached=false
if [ "${1:-}" = --cached ]; then cached=true; fi
jobs=${JOBS:-$(nproc)}

clone=$(mktemp -d /tmp/quindle-cost.XXXXXX)
if [ "${KEEP:-0}" != 1 ]; then trap 'rm -rf "$clone"' EXIT; fi
git clone -q "$root" "$clone"
cd "$clone"
source tools/configs.sh

export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quindle-ccache}"
if $cached; then
  export CCACHE_BASEDIR="$clone" CCACHE_NOHASHDIR=true
else
  export CCACHE_DISABLE=1
fi

measure() {
  local name=$1; shift
  cmake -S . -B "$name" -G Ninja "$@" >/dev/null
  $cached && ccache -z >/dev/null
  local TIMEFORMAT="%R %U %S" timing
  timing=$( { time ninja -C "$name" -j "$jobs" >"$name.log" 2>&1; } 2>&1 ) ||
    { tail -20 "$name.log"; echo "build-cost: $name failed" >&2; exit 1; }
  read -r wall user sys <<<"$timing"
  awk -v name="$name" -v wall="$wall" -v user="$user" -v sys="$sys" -v packages_list="$(ls games | tr '\n' ' ')" '
    BEGIN { split(packages_list, listed, " "); for (i in listed) packages[listed[i]] = 1 }
    /^#/ { next }
    { t = ($2 - $1) / 1000; last[$4] = t }
    END {
      for (out in last) {
        total += last[out]
        target = out
        if (match(out, /CMakeFiles\/[^\/]+\.dir/)) target = substr(out, RSTART + 11, RLENGTH - 15)
        per[target] += last[out]
      }
      printf "%s: %.0f CPU-s (user %.0f + sys %.0f), ninja steps %.0f s, wall %.0f s\n",
             name, user + sys, user, sys, total, wall
      n = 0
      for (t in per) order[++n] = t
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
        if (per[order[j]] > per[order[i]]) { x = order[i]; order[i] = order[j]; order[j] = x }
      for (i = 1; i <= n && i <= 12; i++) printf "  %7.1f s  %s\n", per[order[i]], order[i]
      # What one game costs: the steps of the packages under games/ (and their benchmarks), as a
      # share of the whole build spread over its CPU-seconds, averaged over the games built.
      for (out in last) {
        game = ""
        if (match(out, /^games\/[^\/]+\//)) game = substr(out, 7, RLENGTH - 7)
        else if (match(out, /^bench\/CMakeFiles\/[a-z0-9]+_bench\.dir\//)) game = substr(out, 18, RLENGTH - 28)
        else if (match(out, /^bench\/[a-z0-9]+_bench$/)) game = substr(out, 7, RLENGTH - 12)
        if (game == "") continue
        steps[game] += last[out]
      }
      games = 0; game_steps = 0
      for (game in steps) if (game in packages) { games++; game_steps += steps[game] }
      if (games > 0 && total > 0)
        printf "  games: %d packages, %.0f%% of the steps, ~%.1f CPU-s a package\n", games,
               100 * game_steps / total, (user + sys) * game_steps / total / games
    }' "$name/.ninja_log"
  if $cached; then ccache -s | grep -Ei 'hits|misses' | sed 's/^/  /'; fi
}

measure build-test "${release_ci_config[@]}"
measure build-asan "${sanitizer_test_config[@]}"
