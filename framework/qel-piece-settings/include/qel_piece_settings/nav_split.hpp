#pragma once
// The detail pages of a navigation sidebar. Side by side (modes 0 and 1) one page stands beside the
// list and a new selection replaces it; stacked (modes 2 and 3, narrow windows) each destination
// chosen is pushed as a page of its own and one chosen again is shown again, not rebuilt. Leaving
// the stacked form keeps only the current page and records which pages were stacked; coming back
// stacks them again in the same order before the current destination.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::nav {

struct NavPageEntry {
    std::string id;
    qel_reactive::OwnerKey owner;
    NodeId node;
};

struct NavSplitState {
    std::shared_ptr<NavModel> model;
    qel_reactive::Signal<std::string> selection{std::string()};
    // Parent of every page's owner.
    qel_reactive::OwnerKey page_owner_parent;
    // The sidebar's node, page sizes and busy count; its flag reads true while the mode is 0.
    NavScope scope;
    std::uint8_t mode = 0;
    // Follows `mode` for whatever reads the mode tracked.
    qel_reactive::Signal<std::uint8_t> mode_signal{std::uint8_t{0}};
    // Builds a destination's page; absent, the model's page for it is built.
    std::shared_ptr<const std::function<BoxedPiece(const std::string&)>> page_builder;
    // The destination whose page is shown.
    std::optional<std::string> current;
    // Oldest first.
    std::vector<NavPageEntry> pages;
    // The destinations stacked when the pages last went side by side, bottom first.
    std::vector<std::string> recorded_path;
    // Told of every known destination selected, before its page is shown.
    std::function<void(const std::string&)> on_select;
};

bool nav_mode_stacked(std::uint8_t mode);

// Shows the destination's page; the empty id or an unknown one shows none. Reads the rows
// untracked.
void select_destination(NavSplitState& state, const std::string& id);
// Converts the pages to the new mode's form; outside mode 1 an empty selection is given the first
// destination.
void apply_nav_mode(NavSplitState& state, std::uint8_t mode);
// Takes the destination's page away wherever it stands; the current destination is cleared when
// it was that one.
void drop_destination_page(NavSplitState& state, const std::string& id);

}  // namespace qel_pieces::nav
