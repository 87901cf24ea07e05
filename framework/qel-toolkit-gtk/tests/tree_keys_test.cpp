// Tree rows carry their node keys as text; anything that is not exactly a 64-bit key is no node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_toolkit_gtk/tree_view.hpp"

namespace qel_toolkit_gtk {
namespace {

TEST(TreeKeys, OnlyDecimalKeysWithinSixtyFourBitsParse) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {" 1", std::nullopt},
        {"++1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_tree_key(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace qel_toolkit_gtk
