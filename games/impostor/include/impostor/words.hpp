#pragma once
// The word lists, one file per word language under the resources' assets ("impostor/english.json"
// ...): a JSON array of categories {"id", "title", "words"}. A file is taken whole or not at all,
// read again at every use (round set-ups and the settings card's list), never cached.

#include "impostor/model.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace impostor {

// The asset of each word language, in the settings' order.
inline constexpr std::array<std::string_view, 6> kWordListAssets = {
    "impostor/english.json", "impostor/spanish.json", "impostor/french.json",
    "impostor/german.json",  "impostor/italian.json", "impostor/portuguese.json",
};

// The asset a language index reads; beyond the last, the last.
std::string_view word_list_asset(std::uint64_t language);
// The categories of a file's text, or the reader's description of the first fault.
std::expected<std::vector<Category>, std::string> parse_word_list(std::string_view text);
// The list of a language; empty when its file is missing or does not read.
std::vector<Category> load_word_list(std::uint64_t language);

// A category switch of the settings card turned to `on` for `id`: on adds the id once; off removes
// every occurrence, unless the id is all that is enabled. Answers whether the switch may stay as
// it was turned (false: turn it back on).
bool switch_category(std::vector<std::uint64_t>& enabled, std::uint64_t id, bool on);

}  // namespace impostor

template <>
struct qel_json::Codec<impostor::Category> {
    static impostor::Category read(Reader& reader);
    static void write(Writer& writer, const impostor::Category& category);
};
