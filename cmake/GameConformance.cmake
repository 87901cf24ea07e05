# A game's checks for the conformance runner inside the program: every *.cpp in the package's
# conformance/ folder registers tests (QEL_TEST) that show the game's screen in the program's test
# host and play it through test actions. They become an object library linked into the program, so
# the registrars are kept; the program runs them on the automation step "run_tests"
# (tests/e2e/conformance_run.py).
#
#   quindle_game_conformance(<game-id> DIR <package dir> [LIBS <targets>...])
#
# LIBS defaults to the target named <game-id>, when there is one.
function(quindle_game_conformance game)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  get_filename_component(dir "${ARG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/conformance/*.cpp")
  if(NOT sources OR NOT QUINDLE_PROGRAM)
    return()
  endif()
  if(NOT ARG_LIBS AND TARGET ${game})
    set(ARG_LIBS ${game})
  endif()
  qel_batch_sources(sources ${game}-conformance ${sources})
  add_library(${game}-conformance OBJECT ${sources})
  target_link_libraries(${game}-conformance PUBLIC ${ARG_LIBS} gamekit qel-script qel-core)
  set_property(GLOBAL APPEND PROPERTY QUINDLE_CONFORMANCE_LIBRARIES ${game}-conformance)
endfunction()
