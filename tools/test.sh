#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the display tests under a virtual
# X server, the end-to-end scripts and the benchmarks' smoke runs in an optimised build, the tests
# that need no display in an AddressSanitizer + UBSan build, and the preference store's tests, whose
# writer thread shares memory with its callers, in a ThreadSanitizer build as well.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
# The layout check is cheap and fails fast, before anything compiles.
bash tools/format-check.sh
source tools/configs.sh

bash tools/build.sh build-test "${release_ci_config[@]}"
# The sanitizer tree compiles while the optimised tree's tests run, at the lowest priority: those
# tests spend much of their time waiting (the scripts on the program, the display tests on the
# virtual screen and on starting GTK), processor time the compile takes and the tests leave. It
# runs in a process group of its own, so that a run that stops early stops it too. A session of its
# own is also a scheduling group of its own where the kernel groups by session (autogroup), and such
# a group gets an equal share of the processors whatever its processes' nice values: the group
# itself is given the lowest priority, or the compile took half the processors from the header check
# and the tests, and then had finished when the scripts left processors waiting.
mkdir -p build-asan
setsid bash -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null; exec nice -n 19 bash tools/build.sh "$@"' build \
  build-asan "${sanitizer_test_config[@]}" >build-asan/build.log 2>&1 &
asan_build=$!
# The threads' sanitizer tree is small (the store's tests, some 30 CPU-s to compile cold) and
# compiles beside it the same way, two files at a time, so that the two trees' compiles together
# stay within the memory of a small machine.
mkdir -p build-tsan
CMAKE_BUILD_PARALLEL_LEVEL=2 \
  setsid bash -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null; exec nice -n 19 bash tools/build.sh "$@"' build \
  build-tsan "${thread_sanitizer_test_config[@]}" -- "${thread_sanitizer_targets[@]}" >build-tsan/build.log 2>&1 &
tsan_build=$!
trap 'kill -- "-$asan_build" "-$tsan_build" 2>/dev/null || true' EXIT
# The batches above hide a header that forgets an include; each public header is parsed alone.
bash tools/header-check.sh build-test --built
ctest --test-dir build-test -LE display -j "$jobs" --output-on-failure --no-tests=error
# The virtual screen's OpenGL is Mesa's software renderer. Its worker threads, handing the program's
# small frames round, nearly doubled the scripts' processor time (76 against 41 CPU-s for three of
# them), time the sanitizer tree's compile beside these tests needs: the same renderer draws on the
# calling thread with none.
export LP_NUM_THREADS=0
# grep reads the whole listing: with -q it would stop at the first match, ctest would die of SIGPIPE
# and, under pipefail, the display tests would be skipped without a word.
# -noreset: the server otherwise resets each time its last client leaves, and a test program that
# connects during the reset cannot open the display. One case runs in each process, so with few
# processors the count of clients falls to none often.
if ctest --test-dir build-test -L display -LE e2e -N | grep 'Test *#' >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build-test -L display -LE e2e -j "$jobs" --output-on-failure
fi
# Each end-to-end script starts its own virtual screen and spends most of its time waiting on the
# program, so four run side by side even on two processors.
if ctest --test-dir build-test -L e2e -N | grep 'Test *#' >/dev/null; then
  ctest --test-dir build-test -L e2e -j "$(( jobs > 4 ? jobs : 4 ))" --output-on-failure
fi

if ! wait "$tsan_build"; then
  tail -40 build-tsan/build.log
  echo "test: the threads' sanitizer tree did not build (build-tsan/build.log)" >&2
  exit 1
fi
# Its tests wait more than they compute (for a held lock, the ending's few seconds), so they run
# while the sanitizer tree may still compile. A child forked from a process with threads starts
# threads of its own here, as the program's store does. The tests of stores near their 64 MiB cap
# are left to the sanitizer tree: the threads' checks of every byte took them 20 s, and their
# threads do nothing the other tests do not.
TSAN_OPTIONS=die_after_fork=0:halt_on_error=1 GTEST_FILTER='-*TheCap*' \
  ctest --test-dir build-tsan -R "^($(IFS='|'; echo "${thread_sanitizer_targets[*]}"))/" -j "$jobs" \
  --output-on-failure --no-tests=error
if ! wait "$asan_build"; then
  tail -40 build-asan/build.log
  echo "test: the sanitizer tree did not build (build-asan/build.log)" >&2
  exit 1
fi
trap - EXIT
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -LE 'display|bench' -j "$jobs" --output-on-failure --no-tests=error
