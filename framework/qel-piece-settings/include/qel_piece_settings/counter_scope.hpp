#pragma once
// The counter scope of a navigation piece: the pieces built inside it share one counter, which the
// navigation stacks among them take their registration numbers from.

#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace qel_piece_settings {

// Provided as a context value to the scope's owner; qel_reactive::use_context finds it from any
// owner built inside, and nothing outside.
struct NavCounterScope {
    std::shared_ptr<std::uint64_t> counter;
};

// Builds the pieces, in order, into `parent` under a new child of the current owner that provides a
// fresh counter starting at 0. Answers the node of the last piece built (`parent` when none is).
qel_core::NodeId mount_in_counter_scope(std::vector<qel_pieces::BoxedPiece> pieces, const qel_core::NodeId& parent);

}  // namespace qel_piece_settings
