#pragma once
// Element ids as steps name them: which ids a step targets, how an id splits into its declared
// family and an instance key, and the one accepted (percent-escaped UTF-8) form of a key.

#include "qel_script_protocol/step.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_script_protocol::ids {

// One declared family as the check reads it.
struct Family {
    std::string_view family;
    bool keyed = false;
};

struct SplitId {
    std::string_view family;
    std::optional<std::string_view> key;
};

// The family is the text before the first colon that is not half of a "::" pair; the key follows
// that colon. "su_cell:12" -> su_cell / 12, "qel::search" -> whole, ":::x" -> "::" / x.
SplitId split(std::string_view id);

// The ids a step names: its "id", "relative_to" and "item_id" members when they are texts, then a
// toolbar step's item. Order and repeats are kept.
std::vector<std::string> step_targets(const Step& step);

// The index in `catalog` of the id's family (the first equal one), or the reason the id is not a
// valid id of a declared family.
std::expected<std::size_t, std::string> parse_element_key(std::span<const Family> catalog, std::string_view id);

}  // namespace qel_script_protocol::ids
