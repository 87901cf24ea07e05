#!/usr/bin/env bash
# Checks that every public header compiles on its own, with only the include paths and flags of its
# own package. The test builds compile sources in batches, where a header that forgets an include
# still compiles because an earlier file of the batch brought it in; a developer's per-file build
# then fails. Parsing each header alone (no code generation) finds that for a fraction of the cost
# of a second build. A header whose first line of code includes another header proves that one
# too: parsing it alone parses the other first, alone. So does a batch's first source that the
# build just compiled, for the header it includes first; the check parses neither header again.
# That is why headers include the project's headers before the standard library's, and among them
# first one that no other header of the project already includes first: each header the check
# parses then proves a chain of them, and a header costs its parse (almost all of it the standard
# headers) only at the head of a chain. A source includes first the header that declares what it
# defines, for the same reason when it is the first of its batch.
# Usage: tools/header-check.sh <configured build dir> [--built] [headers...]
#   --built  the tree's default targets were just built without error (its sources prove headers)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
jobs=${HEADER_CHECK_JOBS:-$(nproc)}
python3 - "$dir" "$jobs" "$@" <<'EOF'
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import threading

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

# The header a file includes before anything else (comments, blank lines and `#pragma once` aside),
# or None when its first line of code is anything but an include of a file by name.
INCLUDE = re.compile(r'#\s*include\s*([<"])([^>"]+)[>"]\s*(//.*)?$')


def first_include(path):
    in_comment = False
    for line in path.read_text(errors="replace").splitlines():
        text = line.strip()
        if in_comment:
            if "*/" in text:
                in_comment = False
                text = text.split("*/", 1)[1].strip()
            if not text:
                continue
        if not text or text.startswith("//") or text == "#pragma once":
            continue
        if text.startswith("/*"):
            if "*/" not in text:
                in_comment = True
            elif text.endswith("*/"):
                continue
            return None
        match = INCLUDE.match(text)
        return (match.group(1), match.group(2)) if match else None
    return None


def include_dirs(command):
    words = shlex.split(command["command"])
    directory = pathlib.Path(command["directory"])
    return [(directory / word[2:]).resolve() for word in words if word.startswith("-I")]


# Where the compiler finds `wanted` (the form and name of an include) from `includer`: a quoted name
# next to the includer first, then along the command's -I directories in order.
def resolve(wanted, includer, command):
    form, name = wanted
    places = ([includer.parent] if form == '"' else []) + include_dirs(command)
    for place in places:
        candidate = place / name
        if candidate.is_file():
            return candidate.resolve()
    return None


arguments = sys.argv[3:]
just_built = "--built" in arguments
wanted = [pathlib.Path(h).resolve() for h in arguments if h != "--built"]
headers = []
for include, candidates in sorted(by_include.items()):
    if not include.is_relative_to(root) or include.is_relative_to(build_dir):
        continue
    ordered = [command for _, command in sorted(candidates.values(), key=lambda entry: entry[0], reverse=True)]
    for header in sorted(include.rglob("*.hpp")):
        if wanted and header not in wanted:
            continue
        headers.append((header, include, ordered))

include_of = {header: include for header, include, _ in headers}
proven = set()
proven_lock = threading.Lock()


# Marks as compiling alone the chain of headers that `path`, compiled alone under `command`, parsed
# first. A header counts only where `command` searches its own include directory: then it is one of
# the commands the header would have been checked under.
def prove_chain(path, command):
    dirs = set(include_dirs(command))
    while (wanted_include := first_include(path)) is not None:
        path = resolve(wanted_include, path, command)
        if path is None or include_of.get(path) not in dirs:
            return
        with proven_lock:
            proven.add(path)


def output_of(words):
    return next((words[i + 1] for i, word in enumerate(words[:-1]) if word == "-o"), None)


# With --built (the caller has just built the tree's default targets without error), every source
# the build compiled (declared programs that are not built do not count) that is a batch's first:
# its compile parsed the chain of headers it includes first alone.
if just_built:
    listing = subprocess.run(["ninja", "-C", str(build_dir), "-t", "commands"], capture_output=True, text=True,
                             check=True)
    built = {output_of(line.split()) for line in listing.stdout.splitlines()} - {None}
    for command in commands:
        batch = pathlib.Path(command["file"])
        if output_of(shlex.split(command["command"])) not in built or not batch.is_relative_to(build_dir):
            continue
        match = INCLUDE.match(batch.read_text().splitlines()[0]) if batch.is_file() else None
        if match:
            prove_chain((batch.parent / match.group(2)).resolve(), command)


# A header's parse alone peaks below 1 GB; with the heap starting there, g++ spends no time
# collecting its garbage, a tenth of the parse otherwise.
PARSE_ONLY = ["-fsyntax-only", "--param=ggc-min-heapsize=1048576"]


def check(entry):
    header, include, ordered = entry
    with proven_lock:
        if header in proven:
            return header, 0, "", True
    name = header.relative_to(include).as_posix()
    first_errors = None
    for command in ordered:
        compiler, flags = flags_of(command)
        run = subprocess.run([compiler, *flags, *PARSE_ONLY, "-x", "c++", "-"], input=f'#include "{name}"\n',
                             cwd=command["directory"], capture_output=True, text=True)
        if run.returncode == 0:
            prove_chain(header, command)
            return header, 0, "", False
        if first_errors is None:
            first_errors = run.stderr
        # A forgotten include fails the same way everywhere; only a missing search path differs.
        if "No such file or directory" not in run.stderr:
            break
    return header, 1, first_errors, False


# Headers that no other header includes first go before those that one does, so that a header
# proven by its includer is not parsed again.
included_first = set()
for header, include, ordered in headers:
    wanted_include = first_include(header)
    found = resolve(wanted_include, header, ordered[0]) if wanted_include and ordered else None
    if found is not None:
        included_first.add(found)
headers.sort(key=lambda entry: entry[0] in included_first)

failed = skipped = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for header, code, errors, by_includer in pool.map(check, headers):
        skipped += by_includer
        if code != 0:
            failed += 1
            print(f"header-check: {header.relative_to(root)} does not compile on its own", file=sys.stderr)
            print(errors, file=sys.stderr)
print(f"header-check: {len(headers) - failed} of {len(headers)} headers compile on their own "
      f"({skipped} shown by what includes them first)", file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
