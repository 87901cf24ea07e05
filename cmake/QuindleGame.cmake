# The games of the program. Each game is one package under games/ whose CMakeLists.txt is one call:
#
#   quindle_game(<id> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...]
#                [BENCH <name>...] [BENCH_DEPS <targets>...] [BENCH_ENVIRONMENT <VAR=value>...]
#                [E2E <script>...] [TILE_ART [TILE_ART_FORMS <count>]])
#
# <id> is the game's id: its route string, its target, its C++ namespace and the prefix of its
# document keys. The call declares the package (qel_package, linked to the game kit), embeds its
# catalog (catalogs/<locale>/<id>.ftl, one per locale of QUINDLE_LOCALES, with one constant per key
# in <id>::key, so that a misspelt key does not compile) when it has one, lays out
# its assets (GameAssets.cmake), declares its checks for the conformance runner (GameConformance.cmake), and enters it in the table the program is built with: the game's header
# <id>/descriptor.hpp declares `const gamekit::GameDescriptor& <id>::descriptor()`.
#
# The rest of what is the game's own lives in its folder too, so that removing the folder leaves a
# build and tests that know nothing of it (the shell's table keeps its route and place, as a stand-in). BENCH names its benchmarks, bench/<name>.cpp, each linked to the game and BENCH_DEPS,
# with BENCH_ENVIRONMENT for their smoke runs (qel_benchmark, QelBenchmark.cmake). E2E names its
# end-to-end scripts, e2e/<script>.py, run against the program as the shell's are
# (quindle_e2e_script below). TILE_ART says that its descriptor's `tile_art` is still (the same at
# every start): the build draws it once to <id>/tile_art.png and <id>/tile_art@2x.png, with how the
# interface font measured its texts in <id>/tile_art.fonts (src/tools/tile_art.cpp), which the home
# screen shows; art that follows a setting says how many forms it takes with TILE_ART_FORMS, and
# each form after the first is drawn to <id>/tile_art-<form>.png and the like. Its tests/program/*_test.cpp start the whole program and drive it over
# the automation connection (src/tests/display/driven_program.hpp): they join the shell's display
# tests, which run one at a time beside the program they start.

# The languages of the program, in the order every catalog lists them.
set(QUINDLE_LOCALES ar de en es fr hi id it ja ko pt-BR ru zh-CN)

function(quindle_game id)
  cmake_parse_arguments(ARG "TILE_ART" "TILE_ART_FORMS" "DEPS;PRIVATE_DEPS;TEST_DEPS;BENCH;BENCH_DEPS;BENCH_ENVIRONMENT;E2E" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quindle_game(${id}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  qel_package(${id} DEPS gamekit ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS} TEST_DEPS ${ARG_TEST_DEPS})
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/catalogs/en/${id}.ftl")
    qel_embed_catalog(${id}
      DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/catalogs"
      FILE ${id}.ftl
      LOCALES ${QUINDLE_LOCALES}
      ENTRIES ${id}::detail::catalog_entries
      HEADER ${id}/catalog_entries.hpp
      KEYS_NAMESPACE ${id}::key)
  endif()
  quindle_game_assets(${id} DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  quindle_game_conformance(${id} DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY QUINDLE_GAMES ${id})
  if(ARG_TILE_ART)
    set(forms 1)
    if(ARG_TILE_ART_FORMS)
      set(forms ${ARG_TILE_ART_FORMS})
    endif()
    if(forms EQUAL 1)
      set_property(GLOBAL APPEND PROPERTY QUINDLE_TILE_ART ${id})
    else()
      set_property(GLOBAL APPEND PROPERTY QUINDLE_TILE_ART "${id}=${forms}")
    endif()
    # gamekit::kStillTileSide at each of gamekit::kStillTileScales, for each form.
    math(EXPR last_form "${forms} - 1")
    foreach(form RANGE ${last_form})
      set(stem "${id}/tile_art")
      if(form GREATER 0)
        set(stem "${id}/tile_art-${form}")
      endif()
      set_property(GLOBAL APPEND PROPERTY QUINDLE_ART_SHEETS "${stem}.png|134|134" "${stem}@2x.png|268|268")
      set_property(GLOBAL APPEND PROPERTY QUINDLE_TILE_ART_FILES "${stem}.png" "${stem}@2x.png" "${stem}.fonts")
    endforeach()
  elseif(ARG_TILE_ART_FORMS)
    message(FATAL_ERROR "quindle_game(${id}): TILE_ART_FORMS without TILE_ART")
  endif()
  file(GLOB program_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/program/*_test.cpp")
  set_property(GLOBAL APPEND PROPERTY QUINDLE_PROGRAM_TESTS ${program_tests})
  if(QEL_BENCH)
    foreach(bench IN LISTS ARG_BENCH)
      qel_benchmark(${bench} ${id} gamekit-bench ${ARG_BENCH_DEPS} SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/bench/${bench}.cpp"
                    ENVIRONMENT ${ARG_BENCH_ENVIRONMENT})
    endforeach()
  endif()
  if(QUINDLE_PROGRAM)
    foreach(script IN LISTS ARG_E2E)
      quindle_e2e_script("${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script}.py")
    endforeach()
  endif()
endfunction()

# quindle_e2e_script(<file> [OPENGL])
# One end-to-end script, run with the program's path as test e2e_<name of the file>. Scripts import
# their shared library, tests/e2e/quindle_driver.py, wherever they live.
#
# The virtual screen has no graphics processor, so OpenGL there is Mesa's software renderer: every
# frame the program shows is composed by emulating a GPU on the processor, which took 380 CPU-s of
# the forty scripts' 230 s on two processors, against 272 with GTK's own software renderer (cairo),
# which composes the same drawing. The scripts drive the program's behaviour, not the renderer, so
# they run on cairo; those marked OPENGL (the home grid and the window's reflow, whose layout and
# frames a desktop with a graphics processor shows through OpenGL) keep the renderer such a desktop
# uses, as the display tests all do.
function(quindle_e2e_script script)
  cmake_parse_arguments(ARG "OPENGL" "" "" ${ARGN})
  set(renderer "GSK_RENDERER=cairo;")
  if(ARG_OPENGL)
    set(renderer "")
  endif()
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "no end-to-end script ${script}")
  endif()
  get_filename_component(name "${script}" NAME_WE)
  add_test(NAME e2e_${name} COMMAND Python3::Interpreter -B "${script}" "$<TARGET_FILE:quindle>"
           WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/e2e")
  # Each script starts its own virtual screen, session bus, folders and port, so scripts run side
  # by side.
  # Each run of the program gets fresh cache folders, but the graphics driver's cache of compiled
  # shaders is shared by every run, as a user's is across sessions: compiling them again in the
  # software renderer took about a second of processor time at each start.
  set_tests_properties(e2e_${name} PROPERTIES LABELS "display;e2e" SKIP_RETURN_CODE 77 TIMEOUT 900 PROCESSORS 1
                       ENVIRONMENT "${renderer}MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/tests/e2e/shader-cache;PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/e2e")
  # The longest scripts first, so that none starts last and runs on alone: CTest orders by the times
  # of earlier runs in the tree and, in a fresh tree (as on CI), by COST, which comes from the
  # scripts' measured seconds in tests/e2e/costs.txt. A script not named there starts after them.
  set(costs_file "${CMAKE_SOURCE_DIR}/tests/e2e/costs.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${costs_file}")
  file(STRINGS "${costs_file}" cost REGEX "^e2e_${name} ")
  if(cost)
    string(REGEX REPLACE "^[^ ]+ +" "" cost "${cost}")
    set_tests_properties(e2e_${name} PROPERTIES COST "${cost}")
  endif()
endfunction()

# quindle_link_games(<target>)
# Links every declared game into <target> with the generated table of their descriptors
# (quindle::built_games). Call it after the games are declared.
function(quindle_link_games target)
  get_property(games GLOBAL PROPERTY QUINDLE_GAMES)
  list(SORT games)
  set(includes "")
  set(entries "")
  foreach(game IN LISTS games)
    string(APPEND includes "#include \"${game}/descriptor.hpp\"\n")
    string(APPEND entries "        &${game}::descriptor(),\n")
  endforeach()
  list(LENGTH games count)
  set(table "${CMAKE_CURRENT_BINARY_DIR}/generated/built_games.cpp")
  file(CONFIGURE OUTPUT "${table}" CONTENT "// Generated by quindle_link_games from the games the build declares.
#include <array>
#include <span>

#include \"quindle/built_games.hpp\"
${includes}
namespace quindle {

std::span<const gamekit::GameDescriptor* const> built_games() {
    static const std::array<const gamekit::GameDescriptor*, ${count}> games = {
${entries}    };
    return games;
}

}  // namespace quindle
" @ONLY)
  target_sources(${target} PRIVATE "${table}")
  target_link_libraries(${target} PUBLIC ${games})
endfunction()
