#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format. Run by the test command; `--fix` rewrites the
# files instead. Only files git tracks are read, so build trees and generated files are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror 2>/tmp/format-check.$$; then
  head -40 /tmp/format-check.$$ >&2
  rm -f /tmp/format-check.$$
  echo "format: files differ from .clang-format; run tools/format-check.sh --fix" >&2
  exit 1
fi
rm -f /tmp/format-check.$$
