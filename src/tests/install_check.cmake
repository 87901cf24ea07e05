# Installs the build into a scratch prefix and checks what a person gets: the program reachable
# from bin/, its resources where it looks for them, the desktop files, and no debug information.
# Usage: cmake -DBUILD_DIR=<build> -DPREFIX=<scratch prefix> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE failed
                OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

foreach(expected
    bin/quindle
    lib/quindle/bin/quindle
    lib/quindle/Resources/assets/sounds/shared/select.wav
    lib/quindle/Resources/assets/sounds/2048/merge_m.wav
    lib/quindle/Resources/assets/qel-piece-tollivar/apps.json
    lib/quindle/Resources/assets/qel-piece-tollivar/mark.png
    lib/quindle/Resources/vectors/svg/prefs_sound.svg
    lib/quindle/Resources/vectors/svg/prefs_records.svg
    share/applications/org.tollivar.Quindle.desktop
    share/metainfo/org.tollivar.Quindle.metainfo.xml
    share/icons/hicolor/scalable/apps/org.tollivar.Quindle.svg)
  if(NOT EXISTS "${PREFIX}/${expected}")
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

# The link in bin/ leads to the program beside its resources.
file(REAL_PATH "${PREFIX}/bin/quindle" program)
file(REAL_PATH "${PREFIX}/lib/quindle/bin/quindle" expected_program)
if(NOT program STREQUAL expected_program)
  message(FATAL_ERROR "bin/quindle leads to ${program}")
endif()

execute_process(COMMAND readelf -S --wide "${program}" OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read the installed program")
endif()
if(sections MATCHES "\\.debug_" OR sections MATCHES "\\.symtab")
  message(FATAL_ERROR "the installed program is not stripped")
endif()
file(REMOVE_RECURSE "${PREFIX}")
