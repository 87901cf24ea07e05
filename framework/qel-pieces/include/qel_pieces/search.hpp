#pragma once
// The search field of a navigation container. Depending on what the backend offers, the field
// lives in the window toolbar (item "qel::search") or in the element tree (a
// "qel.piece.searchfield" node that the container mounts from `SearchProps`). Either way the piece
// keeps the field's text, suggestions and selected scope in step with the app's values and reports
// typing and submission back, without echoing the user's own typing to the field. UI thread only.

#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/runtime.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_pieces::nav {

using SuggestionsCallback = std::shared_ptr<const std::function<std::vector<std::string>(const std::string&)>>;
using SubmitCallback = std::shared_ptr<const std::function<void(const std::string&)>>;

inline constexpr const char* kSearchItemId = "qel::search";
inline constexpr const char* kSearchFieldKind = "qel.piece.searchfield";

// Where the field goes: chosen by the backend's capabilities, preferably in the toolbar, or in the
// tree (as for any value past the named ones).
enum class SearchLocation : std::uint8_t { Automatic = 0, Toolbar = 1, InTree = 2 };

struct Search {
    // Titles of the search scopes.
    std::vector<Text> scopes;
    std::optional<Text> placeholder;
    Binding<std::string> query;
    // The selected scope.
    std::optional<Source<std::uint64_t>> scope;
    // Suggestions for the current text.
    SuggestionsCallback suggestions;
    SubmitCallback on_submit;
    SearchLocation location = SearchLocation::Automatic;
};

struct SearchProps {
    std::string text;
    std::string placeholder;
    std::vector<std::string> scopes;
    std::vector<std::string> suggestions;
    std::uint64_t scope = 0;
    // Resolved: the toolbar or the tree.
    SearchLocation location = SearchLocation::InTree;
    static constexpr auto kLeadingText = &SearchProps::text;
    friend bool operator==(const SearchProps&, const SearchProps&) = default;
};

// The update of an in-tree field node (variant words 1 to 3).
struct SearchUpdate {
    struct SetText {
        std::string text;
        friend bool operator==(const SetText&, const SetText&) = default;
    };
    struct SetScope {
        std::uint64_t scope = 0;
        friend bool operator==(const SetScope&, const SetScope&) = default;
    };
    struct SetSuggestions {
        std::vector<std::string> suggestions;
        friend bool operator==(const SetSuggestions&, const SetSuggestions&) = default;
    };
    std::variant<SetText, SetScope, SetSuggestions> value;
    std::uint64_t variant() const { return value.index() + 1; }
    friend bool operator==(const SearchUpdate&, const SearchUpdate&) = default;
};

// Every source read once, untracked, and the location resolved against the backend.
SearchProps search_props(const Search& search);

// Wires the field up: in the toolbar at `toolbar_target` (as the toolbar piece addresses it) or as
// the in-tree `field` node, as `props.location` says. Everything lives until the current owner is
// disposed. Answers the key of the last effect it created.
qel_reactive::NodeKey search(Search search, NodeId field, std::optional<NodeId> toolbar_target,
                             const SearchProps& props);

}  // namespace qel_pieces::nav
