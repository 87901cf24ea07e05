# Embeds a package's Fluent catalog into its library.
#
#   qel_embed_catalog(<target>
#     DIRECTORY <dir>          # holds <locale>/<FILE> for every locale
#     FILE <name.ftl>
#     LOCALES <tag>...         # in the order of the catalog's entries
#     ENTRIES <c++ name>       # qualified name of the generated std::array of CatalogEntry
#     HEADER <path>            # generated header, relative to the build's include directory
#     [KEYS_NAMESPACE <ns>])   # also declare one constant per message of the first locale's file
#
# The generated header declares the entries array (and the key constants); the generated source
# holds each FTL file as a string literal. Both are rebuilt when a catalog file changes. Every call
# is recorded in the global property QEL_EMBEDDED_CATALOGS ("<target>|<entries>|<header>"), so a
# test can check every catalog the build ships, including one a new package adds.
set(QEL_CATALOG_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedCatalog.cmake" CACHE INTERNAL "")

function(qel_embed_catalog target)
  cmake_parse_arguments(ARG "" "DIRECTORY;FILE;ENTRIES;HEADER;KEYS_NAMESPACE" "LOCALES" ${ARGN})
  set(include_root "${CMAKE_CURRENT_BINARY_DIR}/generated/include")
  string(MAKE_C_IDENTIFIER "${ARG_ENTRIES}" stem)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/generated/${stem}.cpp")
  set(header "${include_root}/${ARG_HEADER}")
  set(inputs "")
  foreach(locale IN LISTS ARG_LOCALES)
    list(APPEND inputs "${ARG_DIRECTORY}/${locale}/${ARG_FILE}")
  endforeach()
  string(REPLACE ";" "," locales "${ARG_LOCALES}")
  add_custom_command(
    OUTPUT "${source}" "${header}"
    COMMAND "${CMAKE_COMMAND}" "-DDIRECTORY=${ARG_DIRECTORY}" "-DFILE=${ARG_FILE}" "-DLOCALES=${locales}"
            "-DENTRIES=${ARG_ENTRIES}" "-DHEADER=${header}" "-DHEADER_NAME=${ARG_HEADER}"
            "-DSOURCE=${source}" "-DKEYS_NAMESPACE=${ARG_KEYS_NAMESPACE}" -P "${QEL_CATALOG_SCRIPT}"
    DEPENDS ${inputs} "${QEL_CATALOG_SCRIPT}"
    COMMENT "Embedding catalog ${ARG_ENTRIES}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}" "${header}")
  target_include_directories(${target} PUBLIC "${include_root}")
  set_property(GLOBAL APPEND PROPERTY QEL_EMBEDDED_CATALOGS "${target}|${ARG_ENTRIES}|${ARG_HEADER}")
endfunction()
