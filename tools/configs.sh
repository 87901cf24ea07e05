# The two build configurations the tests run in, shared by the test command and the build-cost
# report so that both always measure the same thing. Sourced, not run.

# No debug information in the test builds: it is most of the compile time on a small machine, and
# failures are read from test output, not from a debugger. Sources compile in batches (QEL_UNITY),
# which parses the headers they share once per batch.
# g++ collects its garbage from a heap of 128 MB on; a batch peaks at 1 to 2 GB, and the collections
# on the way are 4 to 8 % of its compile. Where each processor has 4 GB or more, the heap starts at
# 1 GB: a batch then collects once or not at all and peaks about 0.5 GB higher. On a machine with
# less memory per processor, the parallel compiles would not fit.
compiler_heap=()
memory_kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${memory_kb:-0}" -ge $(( $(nproc) * 4 * 1024 * 1024 )) ]; then
  compiler_heap=("-DCMAKE_CXX_FLAGS=--param=ggc-min-heapsize=1048576")
fi
release_test_config=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQEL_WERROR=ON
                     -DQEL_UNITY=ON "${compiler_heap[@]}")
# The sanitizer build runs the tests that need no display only, so it builds no benchmarks, no
# display test programs (about 7 % of its compile time at 15 games, compiled there for nothing) and
# not the program, which only the scripts and the install check start. It carries no debug
# information at all: its reports name each frame's function from the symbol table (the
# undefined-behaviour checks carry their own file and line), and the line tables cost 7-8 % of its
# compile time. Each test program runs its cases in six processes rather than one per case.
sanitizer_test_config=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" -DQEL_SANITIZE=ON
                       -DQEL_BENCH=OFF -DQEL_DISPLAY_TESTS=OFF -DQUINDLE_PROGRAM=OFF -DQEL_WERROR=ON
                       -DQEL_UNITY=ON -DQEL_TEST_SHARDS=6 "${compiler_heap[@]}")
# The threads' sanitizer tree builds and runs only the tests of the code whose threads share memory
# with their callers: the preference store and its writer thread. The game kit's tests would add
# 190 CPU-s of compile and 38 of tests for code that runs on the UI thread alone. As the sanitizer
# tree, it carries no debug information and builds no program. Its tests mostly wait (for a lock
# held, the program's ending), so its test program runs its cases in four processes.
thread_sanitizer_test_config=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" -DQEL_SANITIZE_THREAD=ON
                              -DQEL_BENCH=OFF -DQEL_DISPLAY_TESTS=OFF -DQUINDLE_PROGRAM=OFF -DQEL_WERROR=ON
                              -DQEL_UNITY=ON -DQEL_TEST_SHARDS=4 "${compiler_heap[@]}")
thread_sanitizer_targets=(qel-part-preferences_tests)
# The test command's optimised tree: the sanitizer tree runs the tests that need no display, so this
# one builds the program, the display tests, the end-to-end scripts' needs and the benchmarks only,
# and the benchmarks only for their smoke runs.
release_ci_config=("${release_test_config[@]}" -DQEL_PURE_TESTS=OFF -DQEL_BENCH_SMOKE_ONLY=ON)
