#pragma once
// The sidebar's followers that live beside its build: the row states sent to the navigation menu,
// the layout mode following the window's size classes, and the column around the list.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qel_piece_settings/sidebar.hpp"

namespace qel_pieces::nav {

// Sends the menu element the states of the rows the app's requests name: again after every bump
// of `revision` (the rows were sent anew), otherwise only when the mapped states changed.
void follow_row_states(NodeId menu, RowStatesSource states, qel_reactive::Signal<std::uint64_t> revision,
                       std::function<std::vector<std::string>()> row_ids);

// Recomputes the layout mode whenever the size classes of `window` change; a mode other than the
// one applied last is sent to the nav element and handed to `apply`.
void follow_layout_mode(LayoutInput input, NodeId window, NodeId nav, NavMode initial,
                        std::function<void(NavMode)> apply);

// Mounts the sidebar's column into its page: the header above the list, the footer below it,
// spaced 4 apart. Answers where the list goes; `finish` builds the footer after the list.
struct SidebarColumn {
    NodeId list_parent;
    std::function<void()> finish;
};
SidebarColumn mount_sidebar_column(const NodeId& page, const std::shared_ptr<const std::function<BoxedPiece()>>& header,
                                   const std::shared_ptr<const std::function<BoxedPiece()>>& footer);

}  // namespace qel_pieces::nav
