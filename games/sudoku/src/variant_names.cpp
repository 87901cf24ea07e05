#include "sudoku/variant_names.hpp"

#include <optional>
#include <string>

namespace sudoku::detail {

std::size_t read_variant_name(qel_json::Reader& reader, std::span<const std::string_view> names) {
    std::string expected = "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) expected.append(i == 0 ? "" : ", ").append(names[i]);

    std::size_t at = reader.value_offset();
    std::string name;
    if (reader.peek() == qel_json::Kind::Object) {
        reader.begin_object();
        std::optional<std::string> member = reader.next_member();
        if (!member) reader.fail_at(at, expected);
        name = *member;
        reader.read_null();
        if (reader.next_member()) reader.fail_at(at, "expected an object with a single member");
    } else {
        name = reader.read_string();
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    reader.fail_at(
        at, "unknown variant \"" + std::string(qel_json::detail::cut_on_character(name, 40)) + "\", " + expected);
}

}  // namespace sudoku::detail
