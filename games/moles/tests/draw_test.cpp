#include "moles/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "gamekit_testing/stand_in_images.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_test/fresh_thread.hpp"

namespace moles {
namespace {

namespace canvas = qel_pieces::canvas;

constexpr std::uint64_t kSheetId = 801;

std::optional<qel_core::image::Image> loaded_sheet() { return qel_core::image::Image(kSheetId, {}); }

template <class Command>
std::vector<const Command*> all_of(const canvas::Painter& painter) {
    std::vector<const Command*> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* one = command.get_if<Command>()) found.push_back(one);
    }
    return found;
}

Match playing(std::uint64_t players) {
    Match match = Match::create(players, 11, {});
    match.countdown = 0;
    return match;
}

TEST(MolesField, LayoutsForCanvasSizes) {
    struct Case {
        double width, height, cell, x0, y0;
    };
    for (const Case& each : {Case{720, 600, 73.5, 213, 6}, Case{400, 2000, 97, 6, 612}, Case{1000, 1100, 120, 260, 70},
                             Case{480, 520, 63.5, 113, 6}, Case{27, 100, 3.75, 6, 35}}) {
        const FieldLayout layout = field_layout(each.width, each.height);
        EXPECT_DOUBLE_EQ(layout.cell, each.cell) << each.width << "x" << each.height;
        EXPECT_DOUBLE_EQ(layout.x0, each.x0) << each.width << "x" << each.height;
        EXPECT_DOUBLE_EQ(layout.y0, each.y0) << each.width << "x" << each.height;
    }
    EXPECT_EQ(field_layout(0, 0).cell, 0.0);
}

TEST(MolesField, ATapFindsTheHoleWhoseSquareHoldsItLeftAndTopEdgesIncluded) {
    // 720 by 600: cells of 73.5 from (213, 6); hole 4's square starts at (213 + 2.6 s, 6 + 2.2 s).
    const double s = 73.5;
    const double left = 213 + 2.6 * s;
    const double top = 6 + 2.2 * s;
    EXPECT_EQ(hole_at(720, 600, left, top), std::optional<std::size_t>(4));
    EXPECT_EQ(hole_at(720, 600, left + s / 2, top + s / 2), std::optional<std::size_t>(4));
    EXPECT_EQ(hole_at(720, 600, left + s, top + s / 2), std::nullopt) << "right edge";
    EXPECT_EQ(hole_at(720, 600, left + s / 2, top + s), std::nullopt) << "bottom edge";
    EXPECT_EQ(hole_at(720, 600, 5, 5), std::nullopt) << "the dirt";
    EXPECT_EQ(hole_at(0, 0, 0, 0), std::nullopt) << "no size yet";
    // Too small to draw, yet a tap inside a hole's square still finds it.
    const FieldLayout tiny = field_layout(27, 100);
    EXPECT_EQ(hole_at(27, 100, tiny.x0 + 0.6 * tiny.cell + 0.1, tiny.y0 + 0.1), std::optional<std::size_t>(0));
    canvas::Painter painter;
    draw_field(painter, playing(2), {}, loaded_sheet(), 27, 100);
    EXPECT_TRUE(painter.commands.empty());
}

TEST(MolesField, MolesGrowInAndShrinkOut) {
    Match match = playing(2);
    match.cells[0] = 1;
    struct Case {
        double age, share;
    };
    for (const Case& each : {Case{0, 0}, Case{0.08, 0.48}, Case{0.16, 0.96}, Case{1.2, 0.96}, Case{1.3, 0.48},
                             Case{1.4, 0}, Case{1.45, 0}}) {
        match.mole_age[0] = each.age;
        EXPECT_NEAR(mole_size(match, 0, 100), each.share * 100, 1e-9) << each.age;
    }
    match.mole_age[0] = 0.5;
    match.countdown = 0.2;
    EXPECT_EQ(mole_size(match, 0, 100), 0.0) << "no moles in the countdown";
}

TEST(MolesField, HolesMolesPuffsCursorAndCountdown) {
    Match match = playing(2);
    match.cells.fill(0);
    match.cells[3] = 2;
    match.mole_age[3] = 0.5;
    FieldMarks marks{.keyboard = true, .cursor = 7};
    marks.puffs[5] = 0.5;
    canvas::Painter painter;
    draw_field(painter, match, marks, loaded_sheet(), 720, 600);
    // Eleven pits, then one mole, in frame 2 of the sheet, turned to the hole's side.
    const std::vector<const canvas::DrawImage*> images = all_of<canvas::DrawImage>(painter);
    ASSERT_EQ(images.size(), 12U);
    EXPECT_EQ(images[11]->source, (canvas::Rect{384, 0, 192, 192}));
    EXPECT_NEAR(images[11]->destination.width, 0.96 * 73.5, 1e-9);
    // Ground, twelve specks and seven puff particles.
    EXPECT_EQ(all_of<canvas::Fill>(painter).size(), 1U + 12U + 7U);
    // One cursor frame.
    const std::vector<const canvas::Stroke*> strokes = all_of<canvas::Stroke>(painter);
    ASSERT_EQ(strokes.size(), 1U);
    EXPECT_TRUE(all_of<canvas::DrawText>(painter).empty());

    // Reduced motion drops the puff; no keyboard, no frame; the sheet not loaded, no sprites.
    canvas::Painter still;
    marks.reduce_motion = true;
    marks.keyboard = false;
    draw_field(still, match, marks, std::nullopt, 720, 600);
    EXPECT_EQ(all_of<canvas::Fill>(still).size(), 13U);
    EXPECT_TRUE(all_of<canvas::Stroke>(still).empty());
    EXPECT_TRUE(all_of<canvas::DrawImage>(still).empty());

    qel_test::on_fresh_thread([&] {
        qel_localization::set_locale("en");
        Match counting = Match::create(2, 1, {});
        counting.countdown = 0.2;
        canvas::Painter numbered;
        draw_field(numbered, counting, {}, loaded_sheet(), 720, 600);
        const std::vector<const canvas::DrawText*> texts = all_of<canvas::DrawText>(numbered);
        ASSERT_EQ(texts.size(), 1U);
        EXPECT_NE(texts[0]->text.find('1'), std::string::npos);
        EXPECT_EQ(all_of<canvas::DrawImage>(numbered).size(), 11U) << "pits only while counting down";
    });
}

TEST(MolesField, TheCelebrationShowsOnceFinished) {
    Match match = playing(1);
    match.scores[1] = 30;
    match.finished = true;
    canvas::Painter won;
    draw_canvas(won, match, {}, loaded_sheet(), 0.5, 720, 600);
    canvas::Painter running;
    match.finished = false;
    match.scores[1] = 29;
    draw_canvas(running, match, {}, loaded_sheet(), 0.5, 720, 600);
    EXPECT_GT(won.commands.size(), running.commands.size() + 60);
}

}  // namespace
TEST(MolesField, TheFieldFromTheCanvassKeptLayerIsTheFieldDrawnWhole) {
    qel_test::on_fresh_thread([] {
        // Each frame of the sheet a colour of its own, so that a mole shown over the wrong pit shows.
        const gamekit::test::StandInImages sheet{{kSheetId, 192 * 8, 192, 0x8a5a2cff}};
        Match match = playing(2);
        match.cells.fill(0);
        match.cells[2] = 1;
        match.mole_age[2] = 0.1;
        FieldMarks marks{.keyboard = true, .cursor = 4};
        marks.puffs[6] = 0.3;
        gamekit::test::LayeredCanvas canvas(300, 250);
        auto field = [&](canvas::Painter& painter, double width, double height) {
            draw_field(painter, match, marks, loaded_sheet(), width, height);
        };
        double width = 300;
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(field, width, 250), 0);
            EXPECT_EQ(canvas.frame_at(field, width, 250), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the ground, the pits and the growing mole painted", 2);
        match.mole_age[2] = 0.5;
        two_frames("the mole fully up: painted at its full size", 3);
        match.mole_age[2] = 0.9;
        marks.puffs[6] = 0.6;
        marks.cursor = 5;
        two_frames("the mole still up, a puff and the cursor moved over them: kept", 3);
        match.cells[7] = 3;
        match.mole_age[7] = 0.05;
        two_frames("another mole coming up: it alone painted", 4);
        width = 280;
        two_frames("the window resized: painted anew", 7);
        EXPECT_GT(canvas.inked(), 60000);
    });
}

}  // namespace moles
