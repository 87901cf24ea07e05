#!/usr/bin/env bash
# Checks that every public header compiles on its own, with only the include paths and flags of its
# own package. The test builds compile sources in batches, where a header that forgets an include
# still compiles because an earlier file of the batch brought it in; a developer's per-file build
# then fails. Parsing each header alone (no code generation) finds that for a fraction of the cost
# of a second build. Usage: tools/header-check.sh <configured build dir> [headers...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
jobs=${HEADER_CHECK_JOBS:-$(nproc)}
python3 - "$dir" "$jobs" "$@" <<'EOF'
import concurrent.futures
import json
import os
import pathlib
import shlex
import subprocess
import sys

build_dir = pathlib.Path(sys.argv[1]).resolve()
jobs = int(sys.argv[2])
root = pathlib.Path.cwd().resolve()
commands = json.loads((build_dir / "compile_commands.json").read_text())

# The compile command of one of the package's own library sources holds its include paths and
# those of everything it depends on. A library's command is preferred to a test's, which may see
# more than the package does.
def flags_of(command):
    words = shlex.split(command["command"])
    if words and os.path.basename(words[0]) == "ccache":
        words = words[1:]
    kept, skip = [], False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ", "-c"):
            skip = word != "-c"
            continue
        if word in ("-MD", "-MMD") or word == command["file"]:
            continue
        kept.append(word)
    return words[0], kept

by_include = {}
for command in commands:
    words = shlex.split(command["command"])
    is_test = "_tests.dir" in command["command"]
    for word in words:
        if word.startswith("-I") and word.endswith("/include"):
            include = pathlib.Path(word[2:]).resolve()
            best = by_include.get(include)
            if best is None or (best[0] and not is_test):
                by_include[include] = (is_test, command)

wanted = [pathlib.Path(h).resolve() for h in sys.argv[3:]]
headers = []
for include, (_, command) in sorted(by_include.items()):
    if not include.is_relative_to(root) or include.is_relative_to(build_dir):
        continue
    for header in sorted(include.rglob("*.hpp")):
        if wanted and header not in wanted:
            continue
        headers.append((header, include, command))

def check(entry):
    header, include, command = entry
    compiler, flags = flags_of(command)
    name = header.relative_to(include).as_posix()
    run = subprocess.run([compiler, *flags, "-fsyntax-only", "-x", "c++", "-"], input=f'#include "{name}"\n',
                         cwd=command["directory"], capture_output=True, text=True)
    return header, run.returncode, run.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for header, code, errors in pool.map(check, headers):
        if code != 0:
            failed += 1
            print(f"header-check: {header.relative_to(root)} does not compile on its own", file=sys.stderr)
            print(errors, file=sys.stderr)
print(f"header-check: {len(headers) - failed} of {len(headers)} headers compile on their own", file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
