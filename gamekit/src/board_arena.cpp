#include "board_arena.hpp"
#include "board_party.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "decorate.hpp"
#include "gamekit/board_cards.hpp"
#include "gamekit/chrome.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit::board_game {

namespace canvas = qel_pieces::canvas;
using decorate::Axis;
using decorate::Decorated;
using qel_core::NodeId;

namespace {

// The canvas has a size: kept for the touch input, and handed to a game whose field follows it.
// Outside drawing, so the pictures only ever read the field.
void board_resized(BoardContext& context, double width, double height) {
    {
        auto writing = context.state.borrow_mut();
        writing->width = width;
        writing->height = height;
        if (width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) {
            context.game->resize(*writing->model, width, height);
        }
    }
    context.redraw.notify();
}

void mouse_input(BoardContext& context, BoardPointer pointer) {
    const BoardCard shown = context.cards.get_untracked();
    std::vector<BoardCue> cues;
    std::string cursor;
    {
        auto writing = context.state.borrow_mut();
        detail::ModelSlot& model = *writing->model;
        const arena::Fit fit = field_fit(context, model, writing->width, writing->height);
        arena::Point at = fit.to_field({pointer.x, pointer.y});
        pointer.x = at.x;
        pointer.y = at.y;
        // An offset only scales; the identity while the canvas has no size.
        if (fit.scale > 0) {
            pointer.dx /= fit.scale;
            pointer.dy /= fit.scale;
        }
        cues = context.game->pointer_event(model, pointer, shown);
        cursor = context.game->cursor(model);
    }
    if (cursor != context.cursor.get_untracked()) context.cursor.set(cursor);
    // A click may end what it answers with a card (a celebration cut short shows the result).
    party_layout::take_card(context);
    play_cues(context, cues);
    redraw_board(context);
}

}  // namespace

arena::Fit field_fit(const BoardContext& context, const detail::ModelSlot& model, double width, double height) {
    std::optional<arena::Size> field = context.game->arena(model);
    if (!field) return {};
    return arena::contain(*field, {width, height});
}

void board_event(BoardContext& context, const qel_core::NativeEvent& event) {
    using Kind = BoardPointer::Kind;
    switch (event.kind) {
        case qel_core::EventKind::SizeChanged:
            if (const auto* size = event.as<qel_core::event::Pair>()) board_resized(context, size->first, size->second);
            break;
        case qel_core::EventKind::Touches:
            if (const auto* touches = event.as<qel_core::event::Touches>()) pointer_input(context, touches->points);
            break;
        case qel_core::EventKind::Hover:
            if (const auto* hover = event.as<qel_core::event::Hover>()) {
                mouse_input(context, {.kind = Kind::Hover, .hover = hover->phase, .x = hover->x, .y = hover->y});
            }
            break;
        case qel_core::EventKind::Drag:
            if (const auto* drag = event.as<qel_core::event::Drag>()) {
                mouse_input(context, {.kind = Kind::Drag,
                                      .drag = drag->phase,
                                      .x = drag->x,
                                      .y = drag->y,
                                      .dx = drag->dx,
                                      .dy = drag->dy});
            }
            break;
        case qel_core::EventKind::Tap: {
            BoardPointer tap{.kind = Kind::Tap};
            if (const auto* point = event.as<qel_core::event::Point>()) {
                tap.x = point->x;
                tap.y = point->y;
            }
            // A click of the party layout's board, or a tap of a pointer board.
            if (context.spec.input == BoardInput::Pointer) {
                mouse_input(context, tap);
            } else if (event.as<qel_core::event::Point>() != nullptr) {
                tap_input(context, tap.x, tap.y);
            }
            break;
        }
        case qel_core::EventKind::Key:
            if (const auto* key = event.as<qel_core::event::Key>()) key_input(context, *key);
            break;
        default:
            break;
    }
}

void draw_layer_of(BoardContext& context, std::size_t layer, canvas::Painter& painter, double width, double height) {
    BoardImages images;
    images.reserve(context.images.size());
    for (const sprites::ImageSignal& image : context.images) images.push_back(image.get());
    for (auto& extra : context.game->extra_images(width, height)) images.push_back(std::move(extra));
    auto reading = context.state.borrow();
    const detail::ModelSlot& model = *reading->model;
    BoardView view{.width = width,
                   .height = height,
                   .fit = field_fit(context, model, width, height),
                   .leftover = reading->clock.leftover(),
                   .alpha = reading->clock.alpha()};
    context.game->draw_layer(model, layer, images, view, painter);
}

BoxedPiece with_cursor(const std::shared_ptr<BoardContext>& context, BoxedPiece top) {
    return qel_pieces::make_piece([top = std::move(top), cursor = context->cursor](const NodeId& parent) mutable {
        qel_pieces::decorators::CursorDecorator decorator{
            .cursor = qel_pieces::Source<std::string>::from_fn([cursor] { return cursor.get(); }),
            .child = qel_pieces::ChildBuilder(std::move(top)),
        };
        return qel_pieces::decorators::cursor(std::move(decorator), parent);
    });
}

BoxedPiece under_layers(const std::shared_ptr<BoardContext>& context, BoxedPiece top) {
    std::vector<BoxedPiece> layers;
    const std::size_t count = std::max<std::size_t>(context->spec.layers, 1);
    for (std::size_t layer = 0; layer + 1 < count; ++layer) {
        // Evaluated on every redraw of the board, but the layer's canvas hears only of a new version.
        qel_reactive::Memo<std::uint64_t> version([context, layer] {
            context->redraw.track();
            auto reading = context->state.borrow();
            return context->game->layer_version(*reading->model, layer);
        });
        BoxedPiece drawn =
            decorate::canvas_of([context, layer, version](canvas::Painter& painter, double width, double height) {
                (void)version.get();
                draw_layer_of(*context, layer, painter, width, height);
            });
        layers.push_back(Decorated(std::move(drawn)).expand(Axis::Both).boxed());
    }
    layers.push_back(std::move(top));
    // Later layers lie over earlier ones, each filling the whole.
    return qel_pieces::make_piece([layers = std::move(layers)](const NodeId& parent) mutable {
        NodeId root = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        for (BoxedPiece& layer : layers) qel_pieces::build(std::move(layer), root);
        return root;
    });
}

BoxedPiece drawn_status_cell(const std::shared_ptr<BoardContext>& context, std::size_t cell,
                             qel_reactive::Memo<std::string> value) {
    const StatusCell& spec = context->spec.status[cell];
    BoxedPiece drawn =
        decorate::canvas_of([context, cell, value](canvas::Painter& painter, double width, double height) {
            (void)value.get();
            auto reading = context->state.borrow();
            context->game->draw_status(*reading->model, cell, width, height, painter);
        });
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::accent_caption(spec.caption));
    LocalizedText label = spec.drawn_label.value_or(spec.caption);
    // A picture of a count (a row of lives) is heard as the count, after the label, as a counter
    // cell's value is.
    BoxedPiece named = spec.drawn_count
                           ? Decorated(std::move(drawn))
                                 .accessibility_label_value(std::move(label),
                                                            qel_pieces::Text::dynamic([value] { return value.get(); }))
                                 .boxed()
                           : Decorated(std::move(drawn)).accessibility_label(std::move(label)).boxed();
    parts.push_back(
        Decorated(std::move(named)).element_id(spec.id).frame(spec.drawn->width, spec.drawn->height).boxed());
    return decorate::stack(qel_pieces::containers::Axis::Vertical, 2, qel_core::layout::CrossAlignment::Center,
                           std::move(parts));
}

void redraw_board(BoardContext& context) {
    context.redraw.notify();
    context.animate.notify();
}

void BoardScreen::show(BoardCard card) const { show_card(*context_, card); }

void BoardScreen::open(BoardCard card) const { open_card(*context_, card); }

void BoardScreen::back() const { board_game::back(*context_); }

void BoardScreen::new_game() const { board_game::new_game(*context_); }

void BoardScreen::play(std::span<const BoardCue> cues) const { play_cues(*context_, cues); }

qel_reactive::Signal<bool> BoardScreen::sounds() const { return context_->sounds; }

qel_reactive::Signal<bool> BoardScreen::vibrations() const { return context_->vibrations; }

BoardCard BoardScreen::shown() const { return context_->cards.get_untracked(); }

void BoardScreen::focus_board() const {
    // Set even when the flag still reads true: the press moved the focus without telling it.
    context_->board_focus.set(false);
    context_->board_focus.set(true);
}

}  // namespace gamekit::board_game
