# One library per package: include/<namespace>/*.hpp is public, src/*.cpp is the library,
# tests/*_test.cpp are the package's pure tests and tests/display/*_test.cpp the ones that need a
# display (CTest label "display", run under Xvfb by tools/test.sh; not declared without
# QEL_DISPLAY_TESTS).
#
#   qel_package(<target> [WHOLE] [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...])
#
# WHOLE marks a package whose sources declare link-table records (qel_core/tree/link_table.hpp): its
# own test programs link it whole, as every program that reads the records must, or the linker drops
# the files that hold nothing but records.
function(qel_package name)
  cmake_parse_arguments(ARG "WHOLE" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp"
                                      "${CMAKE_CURRENT_SOURCE_DIR}/src/*/*.cpp")
  qel_batch_sources(sources ${name} ${sources})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
  qel_batch_sources(tests ${name}_tests ${tests})
  if(tests)
    qel_test_executable(${name}_tests "" ${tests} LIBS ${name} ${ARG_TEST_DEPS})
  endif()
  if(QEL_DISPLAY_TESTS)
    file(GLOB display_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/display/*_test.cpp")
    qel_batch_sources(display_tests ${name}_display_tests ${display_tests})
    if(display_tests)
      qel_test_executable(${name}_display_tests display ${display_tests} LIBS ${name} ${ARG_TEST_DEPS})
    endif()
  endif()
  if(ARG_WHOLE)
    foreach(test_target ${name}_tests ${name}_display_tests)
      if(TARGET ${test_target})
        set_property(TARGET ${test_target} PROPERTY LINK_LIBRARY_OVERRIDE_${name} WHOLE_ARCHIVE)
      endif()
    endforeach()
  endif()
endfunction()

# qel_test_executable(<target> <label or ""> [ALONE] <sources>... LIBS <targets>...)
# A test executable whose cases CTest lists when it runs them, with the shared test helpers
# (qel/testing/*). A package that brings its own main (tests/main.cpp) links GTest::gtest,
# otherwise GTest::gtest_main. ALONE runs each case with no other test beside it: for tests that
# drive a whole program on the shared virtual screen, where another test's windows would take its
# input or show up in its screenshots.
function(qel_test_executable target label)
  cmake_parse_arguments(ARG "ALONE" "" "LIBS" ${ARGN})
  set(main_lib GTest::gtest_main)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp")
    list(APPEND ARG_UNPARSED_ARGUMENTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp")
    set(main_lib GTest::gtest)
  endif()
  # Without QEL_PURE_TESTS a test program that needs no display is still declared (packages add
  # its definitions and dependencies), but neither built by default nor listed for CTest.
  set(pure_left_out FALSE)
  if(NOT label AND NOT QEL_PURE_TESTS)
    set(pure_left_out TRUE)
  endif()
  if(pure_left_out)
    add_executable(${target} EXCLUDE_FROM_ALL ${ARG_UNPARSED_ARGUMENTS})
  else()
    add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qel-support-testing ${main_lib} GTest::gmock)
  if(label STREQUAL "display")
    # A display test that cannot open its display fails rather than being reported skipped.
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/framework/qel-support/testing/src/display_required.cpp")
  endif()
  # The test's own sources compile at -Og in an optimised build: test code runs once, test programs
  # are about half of that build's compile time, and -Og compiles a batch of tests a quarter to two
  # fifths faster than -O2 (gtest's macros expand to much code the optimiser then works through).
  # Only the test's own sources: the libraries it tests and the program keep the build's flags, so
  # what is tested is what ships. A later -O overrides the build type's.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
  # Linked at a fixed address: a position-independent program has the loader rewrite every address
  # its data holds (vtables, type descriptors, the sanitizers' tables of globals and check sites)
  # before main, which touches most of its data pages. Each case runs in a process of its own, and
  # in the sanitizer build that was 20-25 ms of every start.
  target_link_options(${target} PRIVATE -no-pie)
  if(pure_left_out)
    return()
  endif()
  set(properties "")
  if(label)
    set(properties LABELS ${label})
  endif()
  if(ARG_ALONE)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(QEL_TEST_SHARDS GREATER 0 AND NOT label)
    # The program's cases run in that many processes, each taking every so-many-th case (gtest's
    # own sharding), rather than a process per case: in the sanitizer build a process costs about
    # 60 ms of start and leak check, which over three thousand cases was a third of the tests' time.
    math(EXPR last_shard "${QEL_TEST_SHARDS} - 1")
    foreach(shard RANGE 0 ${last_shard})
      add_test(NAME ${target}/${shard} COMMAND ${target})
      set_tests_properties(${target}/${shard} PROPERTIES ${properties} TIMEOUT 600
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${QEL_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties} TIMEOUT 120)
endfunction()

# qel_batch_sources(<out var> <name> <sources>...)
# With QEL_UNITY, replaces the sources by generated files that each include up to QEL_UNITY_BATCH
# of them, so that the headers they share are parsed, and the templates and inline functions they
# share compiled, once per batch rather than once per source. The sources are spread evenly over
# the fewest batches that hold them (33 sources make batches of 17 and 16, not of 32 and 1). The
# generated files name the sources by paths relative to themselves: their text, and so the compiler
# cache's key, is the same in every clone (CMake's own unity build writes absolute paths). Names at
# namespace scope, anonymous ones included, must therefore be unique within a target's library
# sources and within its tests.
function(qel_batch_sources out_var name)
  if(NOT QEL_UNITY)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/batches/${name}")
  list(LENGTH ARGN total)
  if(total EQUAL 0)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/games/" in_games)
  if(in_games EQUAL 0)
    # A game's package keeps batches of sixteen, filled in order, so that adding a source to a game
    # moves none of its others to another batch; a game's own code, not the headers it shares, is
    # most of what it costs, so larger batches gain it little.
    set(per_batch 16)
  else()
    # ceil(total / QEL_UNITY_BATCH) batches, then ceil(total / batches) sources in each.
    math(EXPR batch_count "(${total} + ${QEL_UNITY_BATCH} - 1) / ${QEL_UNITY_BATCH}")
    math(EXPR per_batch "(${total} + ${batch_count} - 1) / ${batch_count}")
  endif()
  set(batches "")
  set(content "")
  set(count 0)
  set(index 0)
  set(seen 0)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative "${dir}" "${source}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR seen "${seen} + 1")
    if(count EQUAL per_batch OR seen EQUAL total)
      set(batch "${dir}/batch_${index}.cpp")
      # Written only when its text changes, so an unchanged batch is not compiled again.
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
      list(APPEND batches "${batch}")
      set(content "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()
