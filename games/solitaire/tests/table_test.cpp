#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "solitaire/table.hpp"

namespace solitaire {
namespace {

using testing::card;

TableState state_on(Table table, double width, double height, DrawMode mode = DrawMode::One) {
    TableState state;
    state.game = Game::start(std::move(table), mode, false);
    state.set_canvas(width, height);
    return state;
}

TEST(Layout, FiguresOfBothArrangements) {
    const TableLayout upright = layout_table(720, 600);
    EXPECT_FALSE(upright.wide);
    EXPECT_NEAR(upright.card_size.x, 67.857, 0.01);
    EXPECT_NEAR(upright.card_size.y, 95.0, 0.01);
    EXPECT_NEAR(upright.column_x[0], 98.07, 0.01);
    EXPECT_NEAR(upright.column_x[3] - upright.column_x[2], 76.0, 0.01);
    EXPECT_NEAR(upright.tableau_top, 130.9, 0.01);
    EXPECT_NEAR(upright.foundation_at[0].y, 15, 1e-9);
    EXPECT_DOUBLE_EQ(upright.stock_at.x, upright.column_x[6]);
    EXPECT_DOUBLE_EQ(upright.waste_at.x, upright.column_x[5]);
    EXPECT_DOUBLE_EQ(upright.tableau_bottom, 585);

    const TableLayout wide = layout_table(1200, 700);
    EXPECT_TRUE(wide.wide);
    EXPECT_NEAR(wide.card_size.x, 100.64, 0.01);
    EXPECT_NEAR(wide.card_size.y, 140.89, 0.01);
    EXPECT_NEAR(wide.foundation_at[0].x, 68.64, 0.01);
    EXPECT_NEAR(wide.column_x[0], 211.55, 0.01);
    EXPECT_NEAR(wide.stock_at.x, 1030.72, 0.01);
    EXPECT_NEAR(wide.stock_at.y, 17.5, 1e-9);
    EXPECT_NEAR(wide.waste_at.y, 244.53, 0.01);
    EXPECT_DOUBLE_EQ(wide.tableau_top, 17.5);

    EXPECT_DOUBLE_EQ(layout_table(1600, 900).card_size.x, 124);
    EXPECT_DOUBLE_EQ(layout_table(4000, 3000).card_size.x, 124);
}

TEST(Layout, TieGoesUprightAndZeroSizeDoesNotFail) {
    // aw / 7.72 and aw / 10.56 with the height out of the way: L = 1.04 P exactly needs
    // ah / 6.608 = 1.04 × aw / 7.72 with P limited by the width.
    const double aw = 772;
    const double ah = 1.04 * aw / 7.72 * 6.608;
    const double c = 18;  // both sides are large enough for the margin cap
    const TableLayout tie = layout_table(aw + 2 * c, ah + 2 * c);
    EXPECT_FALSE(tie.wide);

    const TableLayout zero = layout_table(0, 0);
    EXPECT_NEAR(zero.card_size.x, 60 / 8.4, 1e-9);
    EXPECT_NEAR(zero.card_size.y, 10, 1e-9);
    EXPECT_LT(zero.column_x[0], 0);
    EXPECT_TRUE(std::isfinite(zero.tableau_top));
}

TEST(Spots, ColumnFanSqueezesFaceUpBeforeFaceDown) {
    // Six face-down and twelve face-up cards.
    Table table;
    for (std::uint8_t i = 0; i < 6; ++i) table.columns[0].push_back(card(0, i));
    for (std::uint8_t rank = 12, n = 0; n < 12; --rank, ++n) table.columns[0].push_back(card(n % 2 == 0 ? 1 : 2, rank));
    table.face_down[0] = 6;
    // The room under the top row decides; the canvas itself never gets this short for 18 cards.
    const auto steps = [&](double room) {
        TableState state = state_on(table, 720, 600);
        const double h = state.layout.card_size.y;
        state.layout.tableau_bottom = state.layout.tableau_top + h + room * h;
        const Spots spots = card_spots(state);
        const auto& cards = state.game.table.columns[0];
        return std::pair((spots[cards[1]].y - spots[cards[0]].y) / h, (spots[cards[17]].y - spots[cards[16]].y) / h);
    };
    // Room for the default steps: 6 × 0.13 + 11 × 0.28 = 3.86 card heights.
    auto [down, up] = steps(4);
    EXPECT_NEAR(down, 0.13, 1e-9);
    EXPECT_NEAR(up, 0.28, 1e-9);
    // Less: the face-up step gives way first, the face-down one keeps its size.
    std::tie(down, up) = steps(3);
    EXPECT_NEAR(down, 0.13, 1e-9);
    EXPECT_NEAR(up, (3 - 0.78) / 11, 1e-9);
    // Less again: face-up at its floor, then the face-down step squeezed.
    std::tie(down, up) = steps(2.2);
    EXPECT_NEAR(up, 0.17, 1e-9);
    EXPECT_NEAR(down, (2.2 - 11 * 0.17) / 6, 1e-9);
    // Nothing left: both at their floors, the column runs past the bottom.
    std::tie(down, up) = steps(0);
    EXPECT_NEAR(up, 0.17, 1e-9);
    EXPECT_NEAR(down, 0.05, 1e-9);
}

TEST(Spots, WasteFanByDrawMode) {
    Table table;
    table.waste = {card(0, 0), card(0, 1), card(0, 2), card(0, 3)};
    TableState one = state_on(table, 720, 600, DrawMode::One);
    const Spots s1 = card_spots(one);
    for (Card c : table.waste) EXPECT_DOUBLE_EQ(s1[c].x, one.layout.waste_at.x);

    TableState three = state_on(table, 720, 600, DrawMode::Three);
    const Spots s3 = card_spots(three);
    const double step = three.layout.waste_step.x;
    EXPECT_DOUBLE_EQ(s3[card(0, 3)].x, three.layout.waste_at.x);
    EXPECT_DOUBLE_EQ(s3[card(0, 2)].x, three.layout.waste_at.x + step);
    EXPECT_DOUBLE_EQ(s3[card(0, 1)].x, three.layout.waste_at.x + 2 * step);
    EXPECT_DOUBLE_EQ(s3[card(0, 0)].x, three.layout.waste_at.x + 2 * step);

    Table two;
    two.waste = {card(0, 0), card(0, 1)};
    TableState pair = state_on(two, 720, 600, DrawMode::Three);
    const Spots sp = card_spots(pair);
    EXPECT_DOUBLE_EQ(sp[card(0, 0)].x, pair.layout.waste_at.x + step);
}

TEST(Poses, FlightEasingAndTurnAtMiddle) {
    Table table;
    table.columns[0] = {card(0, 5)};
    TableState state = state_on(table, 720, 600);
    const CardSpot spot = card_spots(state)[card(0, 5)];
    Flight flight;
    flight.card = card(0, 5);
    flight.from = {spot.x - 400, spot.y, spot.w, spot.h};
    flight.from_face_up = false;
    flight.delay = 0.1;
    flight.duration = 0.4;
    flight.arc = 30;
    state.flights.push_back(flight);

    struct Case {
        double elapsed;
        double x;
        double y;
        bool face_up;
        double x_scale;
    };
    const double quarter = 4 * 0.25 * 0.25 * 0.25;
    const Case cases[] = {
        {0.05, spot.x - 400, spot.y, false, 1},  // waiting: the from rectangle
        {0.2, spot.x - 400 + 400 * quarter, spot.y - 30 * std::sin(M_PI * 0.25), false, std::cos(M_PI * 0.25)},
        {0.4, spot.x - 400 + 400 * 0.9375, spot.y - 30 * std::sin(M_PI * 0.75), true, std::cos(M_PI * 0.25)},
        {0.5, spot.x, spot.y, true, 1},
    };
    for (const Case& c : cases) {
        state.flights[0].elapsed = c.elapsed;
        const CardPose pose = card_poses(state)[card(0, 5)];
        EXPECT_NEAR(pose.x, c.x, 1e-9) << c.elapsed;
        EXPECT_NEAR(pose.y, c.y, 1e-9) << c.elapsed;
        EXPECT_EQ(pose.face_up, c.face_up) << c.elapsed;
        EXPECT_NEAR(pose.x_scale, c.x_scale, 1e-9) << c.elapsed;
        EXPECT_TRUE(pose.moving);
    }
}

TEST(Flights, OnlyChangedCardsFlyWithinTheirLimits) {
    Table table;
    table.columns[0] = {card(0, 5), card(1, 4)};
    table.face_down[0] = 1;
    table.columns[6] = {card(2, 9)};
    TableState state = state_on(table, 720, 600);
    Poses poses = card_poses(state);
    fly_to_spots(state, poses, {});
    EXPECT_TRUE(state.flights.empty());

    // The bottom card turns over in place: a flight of distance 0.
    poses[card(0, 5)].face_up = false;
    state.game.table.face_down[0] = 0;
    state.game.table.columns[0].pop_back();
    poses[card(1, 4)].x += 2000;  // far away: the duration's cap
    state.game.table.columns[1] = {card(1, 4)};
    fly_to_spots(state, poses, [](Card, double distance) { return distance > 0 ? 0.2 : 0.0; });
    ASSERT_EQ(state.flights.size(), 2u);
    for (const Flight& f : state.flights) {
        if (f.card == card(0, 5)) {
            EXPECT_DOUBLE_EQ(f.duration, 0.17);
            EXPECT_DOUBLE_EQ(f.arc, 0);
            EXPECT_DOUBLE_EQ(f.delay, 0);
        } else {
            EXPECT_DOUBLE_EQ(f.duration, 0.42);
            EXPECT_DOUBLE_EQ(f.arc, 0.35 * state.layout.card_size.y);
            EXPECT_DOUBLE_EQ(f.delay, 0.2);
        }
    }
}

TEST(HitTest, EdgesSlopFaceDownAndEmptyStock) {
    Table table;
    table.columns[2] = {card(0, 1), card(0, 2), card(1, 9)};
    table.face_down[2] = 2;
    table.columns[3] = {card(2, 7)};
    table.waste = {card(3, 3)};
    table.foundations[0] = {card(0, 0)};
    TableState state = state_on(table, 720, 600);
    const TableLayout& l = state.layout;
    const double w = l.card_size.x;
    const Spots spots = card_spots(state);

    EXPECT_EQ(hit_test(state, l.stock_at.x, l.stock_at.y, 0), Hit(HitStock{}));  // empty stock, exact corner
    EXPECT_EQ(hit_test(state, l.waste_at.x + w, l.waste_at.y + 1, 0), Hit(PileRun{Pile::waste(), 1}));
    EXPECT_EQ(hit_test(state, l.foundation_at[0].x + 2, l.foundation_at[0].y + 2, 0),
              Hit(PileRun{Pile::foundation(0), 1}));
    EXPECT_EQ(hit_test(state, l.foundation_at[1].x + 2, l.foundation_at[1].y + 2, 0), Hit(HitNothing{}));

    const CardSpot top = spots[card(1, 9)];
    EXPECT_EQ(hit_test(state, top.x + 3, top.y + 3, 0), Hit(PileRun{Pile::column(2), 1}));
    // Just beside the card: only with the tap's slop.
    EXPECT_EQ(hit_test(state, top.x - 0.05 * w, top.y + 3, 0), Hit(HitNothing{}));
    EXPECT_EQ(hit_test(state, top.x - 0.05 * w, top.y + 3, 0.06 * w), Hit(PileRun{Pile::column(2), 1}));
    // A face-down card ends the scan, even though column 3's card lies within the slop.
    const CardSpot down = spots[card(0, 1)];
    const double between = down.x + w + 0.5 * (l.column_x[3] - (down.x + w));
    EXPECT_EQ(hit_test(state, between, down.y + 2, 0.2 * w), Hit(HitNothing{}));
    EXPECT_EQ(hit_test(state, down.x + 2, down.y + 2, 0), Hit(HitNothing{}));
    // An empty column is never hit.
    EXPECT_EQ(hit_test(state, l.column_x[5] + 2, l.tableau_top + 2, 0), Hit(HitNothing{}));
}

TEST(Drag, PosesHangUnderThePointerAndCancelFliesBack) {
    Table table;
    table.columns[0] = {card(0, 9), card(1, 8)};
    TableState state = state_on(table, 720, 600);
    Drag drag;
    drag.source = Pile::column(0);
    drag.cards = {card(0, 9), card(1, 8)};
    drag.count = 2;
    drag.grab = {-10, -5};
    drag.pointer = {300, 400};
    drag.lift = 4;
    drag.fan = 20;
    state.drag = drag;
    const Poses poses = card_poses(state);
    EXPECT_DOUBLE_EQ(poses[card(0, 9)].x, 290);
    EXPECT_DOUBLE_EQ(poses[card(0, 9)].y, 391);
    EXPECT_DOUBLE_EQ(poses[card(1, 8)].y, 411);
    EXPECT_DOUBLE_EQ(poses[card(1, 8)].lift, 1);
    cancel_drag(state);
    EXPECT_FALSE(state.drag);
    EXPECT_EQ(state.flights.size(), 2u);
}

}  // namespace
}  // namespace solitaire
