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

BoxedPiece either(std::function<bool()> condition, std::function<BoxedPiece()> then_build,
                  std::function<BoxedPiece()> else_build) {
    return qel_pieces::make_piece([condition = std::move(condition), then_build = std::move(then_build),
                                   else_build = std::move(else_build)](const NodeId& parent) mutable {
        namespace structure = qel_pieces::structure;
        structure::ConditionalRegion region;
        region.condition = std::make_shared<const std::function<bool()>>(std::move(condition));
        region.then_branch = structure::shared_fn([then_build] { return qel_pieces::ChildBuilder(then_build()); });
        region.else_branch = structure::shared_fn([else_build] { return qel_pieces::ChildBuilder(else_build()); });
        return structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece labelled(BoxedPiece piece, std::function<std::string()> label) {
    return qel_pieces::make_piece([piece = std::move(piece), label = std::move(label)](const NodeId& parent) mutable {
        qel_pieces::AccessibilitySpec spec;
        spec.label = qel_pieces::Text::dynamic(std::move(label));
        return qel_pieces::decorators::accessible({std::move(spec), qel_pieces::ChildBuilder(std::move(piece))},
                                                  parent);
    });
}

}  // namespace sudoku
