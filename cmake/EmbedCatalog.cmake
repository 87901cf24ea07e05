# Run with cmake -P by qel_embed_catalog(); see QelCatalog.cmake for the arguments.
string(REPLACE "," ";" locales "${LOCALES}")
list(LENGTH locales count)

string(REGEX MATCH "^(.*)::([A-Za-z_][A-Za-z0-9_]*)$" qualified "${ENTRIES}")
if(qualified)
  set(entries_namespace "${CMAKE_MATCH_1}")
  set(entries_name "${CMAKE_MATCH_2}")
else()
  message(FATAL_ERROR "ENTRIES must be a qualified name, got '${ENTRIES}'")
endif()

set(body "")
foreach(locale IN LISTS locales)
  set(path "${DIRECTORY}/${locale}/${FILE}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "missing catalog file ${path}")
  endif()
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # 32 bytes per source line: mark the breaks in the hex text first, then escape every byte.
  string(REGEX REPLACE "(................................................................)" "\\1|" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REPLACE "|" "\"\n        \"" escaped "${escaped}")
  string(APPEND body "    qel_localization::CatalogEntry{\"${locale}\", std::string_view(\n        \"${escaped}\", ${size})},\n")
endforeach()

set(keys "")
if(KEYS_NAMESPACE)
  list(GET locales 0 first)
  file(STRINGS "${DIRECTORY}/${first}/${FILE}" lines REGEX "^[A-Za-z][A-Za-z0-9_-]*[ ]*=")
  string(APPEND keys "\nnamespace ${KEYS_NAMESPACE} {\n")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[A-Za-z][A-Za-z0-9_-]*" key "${line}")
    if(key MATCHES "-")
      message(FATAL_ERROR "catalog key '${key}' is not a C++ identifier (use letters, digits and underscores)")
    endif()
    string(APPEND keys "inline constexpr std::string_view ${key} = \"${key}\";\n")
  endforeach()
  string(APPEND keys "}  // namespace ${KEYS_NAMESPACE}\n")
endif()

set(header_text "#pragma once
// Generated from the catalog files in ${DIRECTORY}; edit those, not this file.

#include <array>
#include <string_view>

#include \"qel_localization/localizer.hpp\"

namespace ${entries_namespace} {
extern const std::array<qel_localization::CatalogEntry, ${count}> ${entries_name};
}  // namespace ${entries_namespace}
${keys}")

set(source_text "// Generated from the catalog files in ${DIRECTORY}; edit those, not this file.
#include \"${HEADER_NAME}\"

namespace ${entries_namespace} {
const std::array<qel_localization::CatalogEntry, ${count}> ${entries_name} = {{
${body}}};
}  // namespace ${entries_namespace}
")

file(WRITE "${HEADER}" "${header_text}")
file(WRITE "${SOURCE}" "${source_text}")
