// The canvas piece: one render effect per canvas rebuilds the list and sends it only when it
// changed; a size watcher re-runs the effect when the element gets a new frame.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::canvas {

namespace {

struct RedrawState {
    qel_reactive::Trigger trigger;
    NodeId node;
    std::shared_ptr<DrawFunction> draw;
    qel::BorrowCell<std::optional<DrawCommands>> last{"qel-pieces: canvas list borrowed re-entrantly"};
};

void redraw(RedrawState& state) {
    state.trigger.track();
    double width = 0;
    double height = 0;
    // The frame is read without tracking: only the size watcher's trigger stands for the size.
    if (auto frame = qel_reactive::untrack([&] { return qel_core::tree::element_frame(state.node); })) {
        width = frame->width;
        height = frame->height;
    }
    Painter painter;
    if (*state.draw) (*state.draw)(painter, width, height);
    {
        auto last = state.last.borrow_mut();
        // Identical lists (a NaN included) are equal, so an idle board is never repainted.
        if (last->has_value() && (*last)->size() == painter.commands.size() && **last == painter.commands) return;
    }
    // The list kept for the comparison is a copy at its own size; the painter's, grown as it was
    // drawn, goes to the tree and is let go once it is drawn.
    DrawCommands kept = painter.commands;
    qel_reactive::untrack(
        [&] { qel_core::tree::set_draw_commands(state.node, qel_core::AnyValue(std::move(painter.commands))); });
    auto last = state.last.borrow_mut();
    *last = std::move(kept);
}

// Every mounted canvas, for `drawn_texts`; a canvas gone lets its state go and drops out.
std::vector<std::weak_ptr<RedrawState>>& live_canvases() {
    thread_local std::vector<std::weak_ptr<RedrawState>> canvases;
    return canvases;
}

void remember(const std::shared_ptr<RedrawState>& state) {
    std::vector<std::weak_ptr<RedrawState>>& canvases = live_canvases();
    std::erase_if(canvases, [](const std::weak_ptr<RedrawState>& kept) { return kept.expired(); });
    canvases.push_back(state);
}

}  // namespace

std::vector<std::pair<NodeId, std::vector<std::string>>> drawn_texts() {
    std::vector<std::pair<NodeId, std::vector<std::string>>> found;
    for (const std::weak_ptr<RedrawState>& kept : live_canvases()) {
        std::shared_ptr<RedrawState> state = kept.lock();
        if (!state) continue;
        std::vector<std::string> texts;
        {
            auto last = state->last.borrow();
            if (last->has_value()) {
                for (const DrawCommand& command : **last) {
                    if (const auto* text = command.get_if<DrawText>()) texts.push_back(text->text);
                }
            }
        }
        found.emplace_back(state->node, std::move(texts));
    }
    return found;
}

NodeId mount(Canvas canvas, const NodeId& parent) {
    NodeId node =
        qel_core::tree::mount_element(parent, "qel.canvas", qel_core::AnyValue(DrawCommands{}), canvas.accessibility);
    auto state = std::make_shared<RedrawState>();
    state->trigger = qel_reactive::create_trigger();
    state->node = node;

    qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    qel_reactive::Trigger trigger = state->trigger;
    qel_core::tree::add_event_handler(
        node, qel_core::tree::make_handler([owner, trigger](const qel_core::NativeEvent& event) {
            if (!qel_reactive::owner_alive(owner)) return;
            qel_core::NativeEvent copy = event;
            if (copy.kind != qel_core::EventKind::SizeChanged) return;
            qel_reactive::with_owner(owner, [&] { trigger.notify(); });
        }),
        // It hears sizes only: a canvas takes keys by the handlers its game gives it.
        qel_spec::KeyUse::None);

    state->draw = std::make_shared<DrawFunction>(std::move(canvas.draw));
    remember(state);
    qel_reactive::create_render_effect([state] { redraw(*state); });
    return node;
}

BoxedPiece canvas_piece(Canvas canvas) {
    return make_piece([canvas = std::move(canvas)](const NodeId& parent) mutable {
        auto callbacks = std::move(canvas.on_mount);
        NodeId node = mount(std::move(canvas), parent);
        for (auto& callback : callbacks) callback(node);
        return node;
    });
}

}  // namespace qel_pieces::canvas
