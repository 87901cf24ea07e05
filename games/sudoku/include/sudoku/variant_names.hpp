#pragma once
// How the sudoku documents read an enumeration stored by name: a JSON string holding the name, or an
// object whose only member is the name with a null value ({"Hard":null}), names compared exactly.
// The one reading of that form in this package; the codecs of `Difficulty` and `DigitFont` call it.

#include "qel_json/reader.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace sudoku::detail {

// The index in `names` of the name read next; any other name or value fails the read.
std::size_t read_variant_name(qel_json::Reader& reader, std::span<const std::string_view> names);

}  // namespace sudoku::detail
