#pragma once
// Layouts of the cover: the cover node itself (the native side places its page) and the card
// container used when a page is presented as a card over a backdrop.

#include <memory>
#include <optional>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/nav.hpp"

namespace qel_pieces::nav {

// The size the native side last reported for the cover.
using SizeCell = std::shared_ptr<qel::BorrowCell<std::optional<std::pair<double, double>>>>;

qel_core::layout::LayoutHandle make_cover_layout(SizeCell size);

// Mounts a backdrop and a card holding the page under `parent`.
void mount_card(const NodeId& parent, bool large, ChildBuilder page);

}  // namespace qel_pieces::nav
