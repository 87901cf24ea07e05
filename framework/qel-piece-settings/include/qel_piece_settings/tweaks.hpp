#pragma once
// Changes the settings piece makes to a native widget directly, after the element tree made it.
// The tree is told the node carries such a change, so it warns if it ever replaces the widget and
// the change is lost with the old one.

#include "qel_piece_settings/model.hpp"
#include "qel_core/tree/node_id.hpp"

namespace qel_piece_settings::gtk {

// The button of an Action row in the platform's destructive style when the row is destructive.
// Builds the button and answers the button's own node: the tweak adds no node of its own. Read
// once: a later change of the flag shows when the row is built again.
BoxedPiece destructive_tweak(BoxedPiece button, bool destructive);

// Adds the "destructive-action" style class to the node's GTK widget when it has one and
// `destructive` is set; answers whether a class was added.
bool add_destructive_class(qel_core::NodeId node, bool destructive);

}  // namespace qel_piece_settings::gtk
