#include "pieces.hpp"

#include <utility>

#include "qel_core/input/native_event.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"

namespace sudoku {

using qel_core::NodeId;

BoxedPiece with_keys(BoxedPiece piece, const ScreenPtr& screen) {
    return qel_pieces::make_piece([piece = std::move(piece), screen](const NodeId& parent) mutable {
        NodeId node = qel_pieces::build(std::move(piece), parent);
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(node, [screen](const qel_core::NativeEvent& event) {
            if (event.kind != qel_core::EventKind::Key) return;
            const auto* key = event.as<qel_core::event::Key>();
            if (key == nullptr) return;
            qel_reactive::untrack([&] { on_key(*screen, *key); });
        });
        return node;
    });
}

BoxedPiece aspect(BoxedPiece piece, double ratio) {
    return qel_pieces::make_piece([piece = std::move(piece), ratio](const NodeId& parent) mutable {
        NodeId node = qel_core::tree::mount_layout_node(parent, std::make_shared<qel_core::layout::AspectLayout>(ratio),
                                                        {}, false);
        qel_pieces::build(std::move(piece), node);
        return node;
    });
}

BoxedPiece overlay(std::vector<BoxedPiece> layers) {
    return qel_pieces::make_piece([layers = std::move(layers)](const NodeId& parent) mutable {
        NodeId node = qel_core::tree::mount_layout_node(
            parent, std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {},
            false);
        for (BoxedPiece& layer : layers) qel_pieces::build(std::move(layer), node);
        return node;
    });
}

BoxedPiece keyed(std::function<std::uint8_t()> key, std::function<BoxedPiece(std::uint8_t)> build) {
    return qel_pieces::make_piece([key = std::move(key), build = std::move(build)](const NodeId& parent) mutable {
        NodeId group =
            qel_core::tree::mount_layout_node(parent, std::make_shared<qel_core::layout::FillLayout>(), {}, false);
        namespace structure = qel_pieces::structure;
        structure::KeyedRegion region;
        region.conditional.condition = structure::shared_fn([] { return false; });
        region.conditional.then_branch = structure::shared_fn([] { return qel_pieces::ChildBuilder(); });
        region.key = std::make_shared<const std::function<std::uint8_t()>>(std::move(key));
        region.builder = std::make_shared<const std::function<qel_pieces::ChildBuilder(std::uint8_t)>>(
            [build = std::move(build)](std::uint8_t value) { return qel_pieces::ChildBuilder(build(value)); });
        structure::mount_keyed(std::move(region), group);
        return group;
    });
}

}  // namespace sudoku
