#include "gamekit/cursor_board.hpp"

#include <memory>
#include <utility>

#include "gamekit/decorate.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit::cursor {

namespace {

using qel_core::NodeId;

struct Input {
    std::function<void(double, double)> tap;
    std::function<void(const qel_core::event::Key&)> key;
};

void board_event(const Input& input, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        if (event.kind == qel_core::EventKind::Touches) {
            if (const auto* touches = event.as<qel_core::event::Touches>()) {
                // Every finger that comes down plays where it lands.
                for (const qel_core::event::TouchPoint& point : touches->points) {
                    if (point.phase == qel_core::event::TouchPhase::Began && input.tap) input.tap(point.x, point.y);
                }
            }
        } else if (event.kind == qel_core::EventKind::Key) {
            if (const auto* pressed = event.as<qel_core::event::Key>(); pressed != nullptr && input.key) {
                input.key(*pressed);
            }
        }
    });
}

}  // namespace

qel_pieces::BoxedPiece board_piece(BoardPiece parts) {
    auto input = std::make_shared<const Input>(Input{std::move(parts.tap), std::move(parts.key)});
    parts.canvas.on_mount.emplace_back([input](NodeId node) {
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Touches, false);
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(node, [input](const qel_core::NativeEvent& event) { board_event(*input, event); });
    });
    qel_pieces::BoxedPiece drawn = qel_pieces::canvas::canvas_piece(std::move(parts.canvas));
    qel_pieces::BoxedPiece focused = gamekit::decorate::focused(std::move(drawn), parts.active);
    qel_pieces::BoxedPiece labelled =
        qel_pieces::make_piece([focused = std::move(focused), label = std::move(parts.label),
                                value = std::move(parts.value)](const NodeId& parent) mutable {
            qel_pieces::AccessibilitySpec spec;
            spec.label = qel_pieces::text_from_localized(label);
            spec.value = qel_pieces::Text::dynamic(value);
            return qel_pieces::decorators::accessible({std::move(spec), qel_pieces::ChildBuilder(std::move(focused))},
                                                      parent);
        });
    return decorate::Decorated(std::move(labelled))
        .element_id(std::move(parts.id))
        .expand(decorate::Axis::Both)
        .boxed();
}

}  // namespace gamekit::cursor
