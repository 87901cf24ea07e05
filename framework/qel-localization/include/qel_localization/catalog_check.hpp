#pragma once
// A check every package runs on its own catalog in its tests: each locale parses without errors,
// defines every message of the default locale (with the same attributes) and nothing else, uses
// no argument the default locale's text does not receive, and refers only to messages and terms
// it defines.

#include "qel_localization/localizer.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_localization {

// Every problem found, one line each ("fr: missing message qel_ok"); empty when the catalog is sound.
// With `expected_locales`, a locale of that list without an entry is a problem too.
std::vector<std::string> check_catalog(const Catalog& catalog, std::span<const std::string_view> expected_locales = {});

}  // namespace qel_localization
