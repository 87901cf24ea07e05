# The two build configurations the tests run in, shared by the test command and the build-cost
# report so that both always measure the same thing. Sourced, not run.

# No debug information in the test builds: it is most of the compile time on a small machine, and
# failures are read from test output, not from a debugger. Sources compile in batches (QEL_UNITY),
# which parses the headers they share once per batch.
release_test_config=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQEL_WERROR=ON
                     -DQEL_UNITY=ON)
# The sanitizer build runs the tests that need no display only, so it builds no benchmarks, no
# display test programs (about 7 % of its compile time at 15 games, compiled there for nothing) and
# not the program, which only the scripts and the install check start. It carries no debug
# information at all: its reports name each frame's function from the symbol table (the
# undefined-behaviour checks carry their own file and line), and the line tables cost 7-8 % of its
# compile time.
sanitizer_test_config=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" -DQEL_SANITIZE=ON
                       -DQEL_BENCH=OFF -DQEL_DISPLAY_TESTS=OFF -DQUINDLE_PROGRAM=OFF -DQEL_WERROR=ON
                       -DQEL_UNITY=ON)
# The test command's optimised tree: the sanitizer tree runs the tests that need no display, so this
# one builds the program, the display tests, the end-to-end scripts' needs and the benchmarks only.
release_ci_config=("${release_test_config[@]}" -DQEL_PURE_TESTS=OFF)
