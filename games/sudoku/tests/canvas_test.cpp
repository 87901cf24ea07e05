#include <gtest/gtest.h>

#include <memory>

#include "model_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "sudoku/draw.hpp"

namespace sudoku {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::NodeId;
using qel_test::RecordingTree;

void resize(RecordingTree& tree, NodeId node, double width, double height) {
    tree.set_frame(node, {0, 0, width, height});
    tree.dispatch(node, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
}

// A board cell as the screen mounts it: drawn before its first layout, again at each new size, and
// sent to the tree only when its list changed; once its scope is gone a late size changes nothing.
TEST(CanvasSize, ACellFollowsItsElementsSize) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        RecordingTree& tree = RecordingTree::install();
        NodeId root = tree.make_root();
        auto game = std::make_shared<Game>(testing_support::game_on(Difficulty::Easy));
        game->selected = 10;

        qel_reactive::OwnerKey scope = qel_reactive::create_child_owner();
        canvas::Canvas piece;
        piece.draw = [game](Painter& painter, double w, double h) {
            draw_cell(painter, *game, 10, w, h, DigitFont::B612);
        };
        NodeId cell{};
        qel_reactive::with_owner(scope,
                                 [&] { cell = qel_pieces::build(canvas::canvas_piece(std::move(piece)), root); });
        auto background = [&] {
            const auto* list = tree.at(cell).draw_commands.get_if<canvas::DrawCommands>();
            const auto* fill = list->front().get_if<canvas::Fill>();
            return std::get<canvas::Rect>(fill->shape.payload);
        };
        EXPECT_EQ(tree.at(cell).draw_count, 1u) << "drawn before the first layout";
        EXPECT_EQ(background(), (canvas::Rect{0, 0, 0, 0}));

        resize(tree, cell, 40, 44);
        EXPECT_EQ(tree.at(cell).draw_count, 2u);
        EXPECT_EQ(background(), (canvas::Rect{0, 0, 40, 44}));

        resize(tree, cell, 40, 44);
        tree.dispatch(cell, qel_core::NativeEvent::tap(1, 1));
        EXPECT_EQ(tree.at(cell).draw_count, 2u) << "an unchanged list and a tap send nothing";

        qel_reactive::dispose_owner(scope);
        resize(tree, cell, 80, 80);
        EXPECT_EQ(tree.at(cell).draw_count, 2u) << "a late size after the scope ended";
    });
}

}  // namespace
}  // namespace sudoku
