#include "qel_pieces/sources.hpp"

#include "qel_core/tree/ops.hpp"

namespace qel_pieces {

void send_update(qel_core::NodeId node, qel_core::AnyValue update, bool needs_layout) {
    qel_core::tree::update_props(node, std::move(update), needs_layout);
}

namespace sources {

std::optional<qel_reactive::NodeKey> bind_text(Text text, qel_core::NodeId node, bool needs_layout,
                                               TextUpdateMaker make_update) {
    const TextFunction* function = text.function();
    if (function == nullptr) return std::nullopt;
    std::string built = text_get_untracked(text);
    return apply_on_change<std::string>(node, *function, std::move(built), needs_layout, std::move(make_update));
}

}  // namespace sources

}  // namespace qel_pieces
