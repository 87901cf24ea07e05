#pragma once
// The detail pages of a navigation sidebar. Side by side (modes 0 and 1) one page stands beside the
// list and a new selection replaces it; stacked (modes 2 and 3, narrow windows) each destination
// chosen is pushed as a page of its own and one chosen again is shown again, not rebuilt. Leaving
// the stacked form keeps only the current page and records which pages were stacked; coming back
// stacks them again in the same order before the current destination.

#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_pieces::nav {

struct NavPageEntry {
    std::string id;
    qel_reactive::OwnerKey owner;
    NodeId node;
    // The page pushed a back handler of its own (gating, beside the list).
    bool back_handler = false;
};

struct NavSplitState {
    std::shared_ptr<NavModel> model;
    qel_reactive::Signal<std::string> selection{std::string()};
    // Parent of every page's owner.
    qel_reactive::OwnerKey page_owner_parent;
    // The sidebar's node, page sizes and busy count; its flag reads true while the pages stand side
    // by side.
    NavScope scope;
    NavMode mode = NavMode::SideBySide;
    // Follows `mode` for whatever reads the mode tracked.
    qel_reactive::Signal<NavMode> mode_signal{NavMode::SideBySide};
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

    // With gating on the sidebar's gate page is a page of its own, shown in front of the
    // destinations the predicate marks (all without one) unless a binding opens the gate.
    bool gating = false;
    // Selections made in mode 1 wait for the gate binding before their page is built.
    bool gate_in_mode_one = false;
    bool has_gate_page = false;
    std::optional<qel_reactive::Signal<bool>> gate;
    std::shared_ptr<const std::function<bool(const std::string&)>> gate_predicate;
    // Titles a page that passes the gate while gating is on.
    std::optional<Text> fixed_title;
    // The predicate's answer for the selection, and the signal the gate page follows.
    bool outcome = true;
    std::optional<qel_reactive::Signal<bool>> passes;
    // A gated destination stands in for the gate page (mode 1 only).
    bool detail_shown = false;
    // Selected while the gate was closed: its page is built when the gate opens.
    std::optional<std::string> held_back;
    // Whether the sidebar counts as busy on its navigation scope.
    bool busy = false;
};

// Shows the destination's page; the empty id or an unknown one shows none. Reads the rows
// untracked.
void select_destination(NavSplitState& state, const std::string& id);
// Converts the pages to the new mode's form; outside mode 1 an empty selection is given the first
// destination.
void apply_nav_mode(NavSplitState& state, NavMode mode);
// Takes the destination's page away wherever it stands; the current destination is cleared when
// it was that one.
void drop_destination_page(NavSplitState& state, const std::string& id);

// The gate predicate's answer for a destination (true without a predicate).
bool gate_passes(const NavSplitState& state, const std::string& id);
// With gating on, records the predicate's answer for a newly selected destination; a changed
// answer goes to the gate page and to the sidebar's node (SidebarShown).
void refresh_gate_outcome(NavSplitState& state, const std::string& id);
// Back on the sidebar: closes the gate instead of clearing the selection when a gated destination
// is open through the binding. Answers whether it did.
bool back_closes_gate_first(NavSplitState& state);
// A back gesture the backend has not handled while the sidebar is busy with an open gate and no
// page of its own to go back from closes the gate. Answers whether it did.
bool busy_back_closes_gate(NavSplitState& state, bool done);
// The effects that follow the gate binding: with gating on in mode 1 the held-back destination is
// built when the gate opens and its page taken away when it closes; with a gate page that is not a
// page of its own, the sidebar is busy while a gated destination is open beside the list.
void create_gate_effects(const std::shared_ptr<NavSplitState>& state);

}  // namespace qel_pieces::nav
