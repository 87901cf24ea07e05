#pragma once
// Named operations that a piece package offers on the elements it renders, so that code knowing
// nothing of the package (the automation layer, for one) can ask an element to do something by
// name. An operation is found by the element's kind as the tree reports it and the operation name.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qel_core::piece_ops {

// Called with the node, two opaque words of the caller and a payload the handler then owns.
using PieceOpHandler = std::shared_ptr<const std::function<void(NodeId, std::uint64_t, std::uint64_t, AnyValue)>>;

// Registers (or replaces) the handler of an operation on one element kind, on this thread.
void register_op(std::string kind, std::string operation, PieceOpHandler handler);

// A shared copy of the registered handler.
std::optional<PieceOpHandler> handler_for(const std::string& kind, const std::string& operation);

// True when a handler was found and called. Without one (or when the node is gone) the payload is
// dropped here.
bool invoke(NodeId node, const std::string& operation, std::uint64_t first, std::uint64_t second, AnyValue payload);

}  // namespace qel_core::piece_ops
