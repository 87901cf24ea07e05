#include "qel_piece_settings/counter_scope.hpp"

#include <utility>

#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_piece_settings {

qel_core::NodeId mount_in_counter_scope(std::vector<qel_pieces::BoxedPiece> pieces, const qel_core::NodeId& parent) {
    const qel_reactive::OwnerKey scope = qel_reactive::create_child_owner();
    qel_reactive::provide_context(scope, NavCounterScope{std::make_shared<std::uint64_t>(0)});
    return qel_reactive::with_owner(scope, [&] {
        qel_core::NodeId built = parent;
        for (qel_pieces::BoxedPiece& piece : pieces) {
            if (piece) built = qel_pieces::build(std::move(piece), parent);
        }
        return built;
    });
}

}  // namespace qel_piece_settings
