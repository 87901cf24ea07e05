#include "sudoku/variant_names.hpp"

#include <string>

namespace sudoku::detail {

std::size_t read_variant_name(qel_json::Reader& reader, std::span<const std::string_view> names) {
    std::string expected = "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) expected.append(i == 0 ? "" : ", ").append(names[i]);

    std::size_t at = reader.value_offset();
    std::string name = qel_json::detail::read_enum_name(reader);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    reader.fail_at(
        at, "unknown variant \"" + std::string(qel_json::detail::cut_on_character(name, 40)) + "\", " + expected);
}

}  // namespace sudoku::detail
