#include "solitaire/draw.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "solitaire/play.hpp"

namespace solitaire {
namespace {

namespace canvas = qel_pieces::canvas;
using testing::card;

std::string key_text(std::string_view key) { return std::string(key); }

std::size_t count_cards(const canvas::Painter& painter) {
    // Every card starts with a fill of its rounded rectangle in paper white or the back's white.
    std::size_t n = 0;
    for (const auto& command : painter.commands) {
        if (const auto* fill = command.get_if<canvas::Fill>()) {
            const auto* colour = std::get_if<canvas::Color>(&fill->paint.payload);
            if (colour && colour->is_literal()) {
                const Rgba c = std::get<Rgba>(colour->payload);
                if (c.red > 0.97 && c.green > 0.96 && c.alpha == 1) ++n;
            }
        }
    }
    return n;
}

TableState state_on(Table table) {
    TableState state;
    state.game = Game::start(std::move(table), DrawMode::One, false);
    state.set_canvas(720, 600);
    return state;
}

TEST(TableLayer, PileLimitsAndMovingCardsLeftOut) {
    Table table;
    for (std::uint8_t r = 0; r < 10; ++r) table.stock.push_back(card(0, r));
    for (std::uint8_t r = 0; r < 6; ++r) table.waste.push_back(card(1, r));
    table.foundations[0] = {card(2, 0), card(2, 1), card(2, 2)};
    table.columns[0] = {card(3, 5), card(3, 4), card(3, 3)};
    table.face_down[0] = 2;
    TableState state = state_on(table);
    canvas::Painter painter;
    draw_table_layer(painter, state);
    // 2 of the stock, 4 of the waste, 2 of the foundation, all 3 of the column.
    EXPECT_EQ(count_cards(painter), 11u);

    state.shakes.push_back({card(3, 3), 0});
    canvas::Painter without;
    draw_table_layer(without, state);
    EXPECT_EQ(count_cards(without), 10u) << "the shaking card belongs to the motion layer";
    canvas::Painter motion;
    draw_motion_layer(motion, state, key_text);
    EXPECT_EQ(count_cards(motion), 1u);
}

TEST(TableLayer, ATinyCanvasAndAPendingDealShowNoCards) {
    TableState state = state_on(deal(3));
    state.set_canvas(20, 20);
    canvas::Painter tiny;
    draw_table_layer(tiny, state);
    EXPECT_TRUE(tiny.commands.empty());

    state.set_canvas(720, 600);
    begin_deal(state, DrawMode::One, 4, false);
    canvas::Painter pending;
    draw_table_layer(pending, state);
    EXPECT_EQ(count_cards(pending), 0u);
    EXPECT_FALSE(pending.commands.empty()) << "the slots";
}

TEST(MotionLayer, HintFadesOutAndEqualStatesGiveEqualLists) {
    TableState state = state_on(deal(3));
    state.hint = Draw{};
    auto hint_alpha = [&](double age) {
        state.hint_age = age;
        canvas::Painter painter;
        draw_motion_layer(painter, state, key_text);
        for (const auto& command : painter.commands) {
            if (const auto* stroke = command.get_if<canvas::Stroke>()) {
                const auto* colour = std::get_if<canvas::Color>(&stroke->paint.payload);
                if (colour && colour->is_literal()) return std::get<Rgba>(colour->payload).alpha;
            }
        }
        return -1.0;
    };
    const double full = hint_alpha(1.0);
    EXPECT_GT(full, 0);
    EXPECT_DOUBLE_EQ(hint_alpha(2.7), full);
    EXPECT_NEAR(hint_alpha(3.0), full * 0.5, 1e-9);
    EXPECT_NEAR(hint_alpha(3.2), 0, 1e-9);

    canvas::Painter a;
    canvas::Painter b;
    draw_motion_layer(a, state, key_text);
    draw_motion_layer(b, state, key_text);
    EXPECT_EQ(a.commands, b.commands);
}

TEST(MotionLayer, PopupsAndBannersShowTheirTexts) {
    TableState state = state_on(deal(3));
    state.popups.push_back({"+10", 100, 100, 0.5, {1, 0.84, 0.25, 1}});
    state.banner = Banner{"sol_suit_done", std::nullopt, 0.2, false};
    canvas::Painter painter;
    draw_motion_layer(painter, state, key_text);
    std::size_t popups = 0;
    std::size_t banners = 0;
    for (const auto& command : painter.commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) {
            if (text->text == "+10") ++popups;
            if (text->text == "sol_suit_done") ++banners;
        }
    }
    EXPECT_EQ(popups, 2u) << "its shadow and itself";
    EXPECT_EQ(banners, 6u) << "four outline copies, the shadow and the text";
}

TEST(CardArt, CommandCounts) {
    canvas::Painter face;
    draw_card_face(face, card(1, 11), 0, 0, 70, 98, 1);
    canvas::Painter back;
    draw_card_back(back, 0, 0, 70, 98, 1);
    canvas::Painter trail;
    draw_trail_card(trail, card(0, 0), 0, 0, 70, 98);
    EXPECT_EQ(face.commands.size(), 9u);  // body, edge, rank, two hearts of three shapes each
    EXPECT_EQ(back.commands.size(), 6u);  // body, field, save, clip, one lattice command, restore
    EXPECT_LT(trail.commands.size(), face.commands.size());
    EXPECT_EQ(rank_text(card(2, 9)), "10");
    EXPECT_EQ(rank_text(card(2, 0)), "A");
}

}  // namespace
}  // namespace solitaire
