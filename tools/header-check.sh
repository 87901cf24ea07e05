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

# A library source's compile command that sees the header's include directory holds the paths of
# everything the header may include, except those that only the packages using it add (librsvg's,
# say): the header passes when it compiles alone under any one of those commands, libraries' first,
# the one with the most flags first.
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
    rank = ("_tests.dir" not in command["command"], len(words))
    for word in words:
        if word.startswith("-I") and word.endswith("/include"):
            by_include.setdefault(pathlib.Path(word[2:]).resolve(), {})[tuple(flags_of(command)[1])] = (rank, command)

wanted = [pathlib.Path(h).resolve() for h in sys.argv[3:]]
headers = []
for include, candidates in sorted(by_include.items()):
    if not include.is_relative_to(root) or include.is_relative_to(build_dir):
        continue
    ordered = [command for _, command in sorted(candidates.values(), key=lambda entry: entry[0], reverse=True)]
    for header in sorted(include.rglob("*.hpp")):
        if wanted and header not in wanted:
            continue
        headers.append((header, include, ordered))

def check(entry):
    header, include, ordered = entry
    name = header.relative_to(include).as_posix()
    first_errors = None
    for command in ordered:
        compiler, flags = flags_of(command)
        run = subprocess.run([compiler, *flags, "-fsyntax-only", "-x", "c++", "-"], input=f'#include "{name}"\n',
                             cwd=command["directory"], capture_output=True, text=True)
        if run.returncode == 0:
            return header, 0, ""
        if first_errors is None:
            first_errors = run.stderr
        # A forgotten include fails the same way everywhere; only a missing search path differs.
        if "No such file or directory" not in run.stderr:
            break
    return header, 1, first_errors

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
