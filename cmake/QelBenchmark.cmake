# Benchmarks (Google Benchmark), each declared with the libraries it measures:
#
#   qel_benchmark(<name> [SOURCE <file>] [ENVIRONMENT <VAR=value>...] <libraries>...)
#
# The source is <name>.cpp in the current source directory unless SOURCE names another. A short run
# in the test suite (<name>_smoke, label "bench") keeps the benchmark from rotting; the figures
# themselves come from running the program by hand. ENVIRONMENT is the smoke run's: a benchmark
# whose full run takes long reads there how much of it the smoke run does.
function(qel_benchmark name)
  cmake_parse_arguments(ARG "" "SOURCE" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCE)
    set(ARG_SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
  endif()
  if(NOT EXISTS "${ARG_SOURCE}")
    message(FATAL_ERROR "benchmark ${name}: no source ${ARG_SOURCE}")
  endif()
  add_executable(${name} "${ARG_SOURCE}")
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} benchmark::benchmark)
  # Timed with the allocator the program runs with.
  qel_link_allocator(${name})
  if(QEL_BENCH_SMOKE_ONLY)
    # A tree whose benchmarks only their smoke runs use compiles their own sources as the test
    # programs' (-Og): their figures are read from a tree built without this, and at -O2 they were an
    # eighth of the test command's optimised build. The libraries they time keep the build's flags.
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
  endif()
  add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.01)
  # QEL_BENCH_SMOKE_RUN tells a benchmark it runs as the short run, which leaves out what only the
  # figures need (the games' frames on large screens).
  set(smoke_environment QEL_BENCH_SMOKE_RUN=1 ${ARG_ENVIRONMENT})
  set_tests_properties(${name}_smoke PROPERTIES LABELS bench ENVIRONMENT "${smoke_environment}")
endfunction()
