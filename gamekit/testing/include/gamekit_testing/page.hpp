#pragma once
// A page driver for screen tests: one game page built on a recording tree with a frame clock, and
// what a player does to it, by element id: tap, press a button, send keys and drags, read the texts
// a canvas drew or a label shows, let the animations run.
//
//   struct MyPage : gamekit::test::PageDriver {
//       MyPage() : PageDriver([] { return my_game::open_screen(); }) { resize_canvas("my_board", 400, 600); }
//   };
//   MyPage page;
//   page.key_on("my_board", "Escape");
//   EXPECT_TRUE(page.shows("my_pause_menu"));
//   page.press("my_resume");
//
// Build it on the test's own UI thread (`qel_test::on_fresh_thread`), after the test's store is set.

#include "qel_localization/pseudo.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_spec/app.hpp"
#include "qel_test/framed_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gamekit::test {

// Each displayed frame is followed by the reactive flush the main loop would run.
struct ClockedTree : qel_test::FramedTree {
    void frame(double seconds) {
        qel_test::FramedTree::frame(seconds);
        qel_reactive::flush_now();
    }
};

class PageDriver {
public:
    using NodeId = qel_core::NodeId;

    // Builds the page in English under an owner scope of its own, as the app shell would.
    explicit PageDriver(const std::function<qel_pieces::BoxedPiece()>& open_screen) {
        qel_localization::set_locale("en");
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
        root = qel_reactive::with_owner(owner, [&] { return qel_pieces::build(open_screen(), window); });
        qel_reactive::flush_now();
    }

    // Ends the page's scope: its hooks run (the save hook stores the game) and its effects stop.
    void close() { qel_reactive::dispose_owner(owner); }

    // --- finding ----------------------------------------------------------------------------------
    std::vector<NodeId> all_nodes(NodeId from) const { return tree.subtree_of(from); }
    std::optional<NodeId> by_id(std::string_view id) const { return tree.with_element_id(root, id); }
    NodeId must(std::string_view id) const {
        std::optional<NodeId> node = by_id(id);
        EXPECT_TRUE(node) << "no element " << id;
        return node.value_or(root);
    }
    bool shows(std::string_view id) const { return by_id(id).has_value(); }
    // The first of `ids` on screen (a game's card ids, say), or "none".
    std::string first_shown(std::initializer_list<std::string_view> ids) const {
        for (std::string_view id : ids) {
            if (shows(id)) return std::string(id);
        }
        return "none";
    }

    // --- acting -----------------------------------------------------------------------------------
    void tap(std::string_view id) {
        tree.dispatch(must(id), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
    }
    // Presses the button that carries `id` or sits under it.
    void press(std::string_view id) {
        for (NodeId inner : all_nodes(must(id))) {
            if (tree.at(inner).kind == "qel.button") {
                tree.dispatch(inner, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
                qel_reactive::flush_now();
                return;
            }
        }
        ADD_FAILURE() << id << " is no button";
    }
    void key_on(std::string_view id, const char* name,
                qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        tree.dispatch(must(id), qel_core::NativeEvent::key(name, 0, phase));
        qel_reactive::flush_now();
    }
    // Flips the switch that carries `id` or sits under it.
    void flip(std::string_view id, bool on) {
        for (NodeId node : all_nodes(must(id))) {
            if (tree.at(node).kind != "qel.toggle") continue;
            tree.dispatch(node, {qel_core::EventKind::SwitchFlipped, on});
            qel_reactive::flush_now();
            return;
        }
        ADD_FAILURE() << id << " is no switch";
    }
    // A finger down and up at (x, y) on the element.
    void touch_at(std::string_view id, double x, double y) {
        using qel_core::event::TouchPhase;
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            tree.dispatch(must(id), {qel_core::EventKind::Touches, qel_core::event::Touches{{{1, x, y, phase}}}});
            qel_reactive::flush_now();
        }
    }
    // A drag over the element from (x, y), `dx` and `dy` from where it began.
    void drag_on(std::string_view id, qel_core::event::GesturePhase phase, double x, double y, double dx, double dy) {
        tree.dispatch(must(id), {qel_core::EventKind::Drag, qel_core::event::Drag{x, y, dx, dy, phase}});
        qel_reactive::flush_now();
    }
    // Gives a canvas its size the way the backend does.
    void resize_canvas(std::string_view id, double width, double height) {
        NodeId node = must(id);
        tree.set_frame(node, {0, 0, width, height});
        tree.dispatch(node, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
        qel_reactive::flush_now();
    }
    // Displayed frames 50 ms apart until the page stops asking for them (at most 100).
    void run_frames() {
        for (int i = 0; i < 100 && tree.wants_frames(); ++i) {
            now += 0.05;
            tree.frame(now);
        }
    }

    // --- reading ----------------------------------------------------------------------------------
    // The texts the canvas carrying `id` drew last, without isolation marks.
    std::vector<std::string> canvas_texts(std::string_view id) const {
        std::vector<std::string> found;
        const auto* list = tree.at(must(id)).draw_commands.get_if<qel_pieces::canvas::DrawCommands>();
        if (list == nullptr) return found;
        for (const qel_pieces::canvas::DrawCommand& command : *list) {
            if (const auto* text = command.get_if<qel_pieces::canvas::DrawText>()) {
                found.push_back(qel_localization::without_isolation_marks(text->text));
            }
        }
        return found;
    }
    // The texts of every label and button under `id`, in tree order, without isolation marks.
    std::vector<std::string> texts(std::string_view id) const {
        std::vector<std::string> found;
        for (NodeId node : all_nodes(must(id))) {
            if (const auto* label = tree.props_as<qel_pieces::leaves::LabelProps>(node)) {
                found.push_back(qel_localization::without_isolation_marks(label->text));
            } else if (const auto* button = tree.props_as<qel_pieces::leaves::ButtonProps>(node)) {
                found.push_back(qel_localization::without_isolation_marks(button->title));
            }
        }
        return found;
    }
    // Whether one of the labels and buttons under `id` reads `text`.
    bool has_text(std::string_view id, std::string_view text) const {
        std::vector<std::string> all = texts(id);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // The accessible labels under `id`, in tree order, without isolation marks.
    std::vector<std::string> labels(std::string_view id) const {
        std::vector<std::string> found;
        for (NodeId node : all_nodes(must(id))) {
            if (const std::optional<std::string>& label = tree.at(node).accessibility.label)
                found.push_back(qel_localization::without_isolation_marks(*label));
        }
        return found;
    }
    // The names a screen reader hears under `id`, in tree order: each accessible label with the
    // value after it (`qel_spec::accessible_name`), without isolation marks.
    std::vector<std::string> heard(std::string_view id) const {
        std::vector<std::string> found;
        for (NodeId node : all_nodes(must(id))) {
            const qel_core::Accessibility& record = tree.at(node).accessibility;
            if (!record.label) continue;
            found.push_back(qel_localization::without_isolation_marks(
                qel_spec::accessible_name(record.label, record.value).value()));
        }
        return found;
    }
    // The text the first label under `id` shows now: the text it was built with, then the updates
    // sent to it since; without isolation marks ("" when there is no label).
    std::string shown_text(std::string_view id) const {
        for (NodeId node : all_nodes(must(id))) {
            const auto* label = tree.props_as<qel_pieces::leaves::LabelProps>(node);
            if (label == nullptr) continue;
            std::string shown = label->text;
            for (const qel_core::AnyValue& update : tree.at(node).updates) {
                const auto* change = update.get_if<qel_pieces::leaves::LabelUpdate>();
                if (change == nullptr) continue;
                if (const auto* text = std::get_if<qel_pieces::leaves::LabelUpdate::TextOnly>(&change->change)) {
                    shown = text->text;
                } else if (const auto* runs =
                               std::get_if<qel_pieces::leaves::LabelUpdate::TextAndRuns>(&change->change)) {
                    shown = runs->text;
                }
            }
            return qel_localization::without_isolation_marks(shown);
        }
        return {};
    }
    // The value `id` tells assistive technology, without isolation marks.
    std::string value_of(std::string_view id) const {
        return qel_localization::without_isolation_marks(tree.at(must(id)).accessibility.value.value_or(""));
    }
    // The hint `id` tells assistive technology (read after its name), without isolation marks.
    std::string hint_of(std::string_view id) const {
        return qel_localization::without_isolation_marks(tree.at(must(id)).accessibility.hint.value_or(""));
    }

    ClockedTree& tree = qel_test::RecordingTree::install_as<ClockedTree>();
    NodeId window = tree.make_root();
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    NodeId root;
    double now = 0;
};

}  // namespace gamekit::test
