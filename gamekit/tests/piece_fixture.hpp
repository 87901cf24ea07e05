#pragma once
// Mounting the kit's screen pieces on a recording tree: an English locale, a text measurer whose
// widths are easy to reckon with (half the font size per byte), and small helpers to walk the
// recorded elements and read what the pieces sent.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qel_core/layout/layout.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/recording_tree.hpp"

namespace gamekit::testing {

using qel_core::NodeId;
using qel_test::RecordingTree;
namespace canvas = qel_pieces::canvas;

struct Screen {
    RecordingTree& recording = RecordingTree::install();
    NodeId root = recording.make_root();

    Screen() {
        qel_localization::set_locale("en");
        recording.text_measurer = [](const std::string& text, const qel_core::TextStyle&, double size) {
            qel_core::TextMetrics metrics;
            metrics.width = 0.5 * size * static_cast<double>(text.size());
            metrics.height = 1.2 * size;
            return std::optional(metrics);
        };
    }

    NodeId mount(qel_pieces::BoxedPiece piece) { return qel_pieces::build(std::move(piece), root); }

    const qel_test::RecordedElement& at(NodeId node) const { return recording.at(node); }
    std::vector<NodeId> children(NodeId node) const { return recording.children_of(node); }

    // The only child of a node that has exactly one.
    NodeId only_child(NodeId node) const {
        std::vector<NodeId> list = recording.children_of(node);
        EXPECT_EQ(list.size(), 1u) << at(node).kind;
        return list.empty() ? node : list.front();
    }

    // The node itself or its first descendant (depth first) of `kind`.
    std::optional<NodeId> find_kind(NodeId node, std::string_view kind) const {
        if (at(node).kind == kind) return node;
        for (NodeId child : recording.children_of(node)) {
            if (auto found = find_kind(child, kind)) return found;
        }
        return std::nullopt;
    }
    NodeId must_find(NodeId node, std::string_view kind) const {
        std::optional<NodeId> found = find_kind(node, kind);
        EXPECT_TRUE(found.has_value()) << "no " << kind;
        return found.value_or(node);
    }

    // Every descendant of `kind`, depth first.
    std::vector<NodeId> all_of_kind(NodeId node, std::string_view kind) const {
        std::vector<NodeId> found;
        if (at(node).kind == kind) found.push_back(node);
        for (NodeId child : recording.children_of(node)) {
            for (NodeId inner : all_of_kind(child, kind)) found.push_back(inner);
        }
        return found;
    }

    template <class L>
    std::shared_ptr<L> layout_as(NodeId node) const {
        return std::dynamic_pointer_cast<L>(at(node).layout);
    }

    // Gives a canvas its size the way the backend does.
    void resize(NodeId node, double width, double height) {
        recording.set_frame(node, {0, 0, width, height});
        recording.dispatch(node, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
    }

    canvas::DrawCommands drawn(NodeId node) const {
        const auto* list = at(node).draw_commands.get_if<canvas::DrawCommands>();
        return list != nullptr ? *list : canvas::DrawCommands{};
    }

    void tap(NodeId node) { recording.dispatch(node, qel_core::NativeEvent::tap(1, 1)); }

    // Switches the language and lets every text that follows it catch up.
    static void switch_locale(std::string_view tag) {
        qel_localization::set_locale(tag);
        qel_reactive::flush_now();
    }
};

inline std::vector<const canvas::DrawText*> texts_of(const canvas::DrawCommands& commands) {
    std::vector<const canvas::DrawText*> texts;
    for (const canvas::DrawCommand& command : commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) texts.push_back(text);
    }
    return texts;
}

inline std::string plain(std::string text) { return qel_localization::without_isolation_marks(std::move(text)); }

}  // namespace gamekit::testing
