#include "solitaire/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_test/fresh_thread.hpp"
#include "solitaire/play.hpp"

namespace solitaire {
namespace {

namespace canvas = qel_pieces::canvas;
using testing::card;

std::string key_text(std::string_view key) { return std::string(key); }

std::size_t count_cards(const canvas::Painter& painter) {
    // Every card starts with a fill of its rounded rectangle: the face's card stock, or the back's
    // gradient.
    std::size_t n = 0;
    for (const auto& command : painter.commands) {
        if (const auto* fill = command.get_if<canvas::Fill>()) {
            if (fill->paint.tag == canvas::Paint::Tag::Linear) ++n;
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
    draw_table_layer(painter, state, 720, 600);
    // 2 of the stock, 4 of the waste, 2 of the foundation, all 3 of the column.
    EXPECT_EQ(count_cards(painter), 11u);

    state.shakes.push_back({card(3, 3), 0});
    canvas::Painter without;
    draw_table_layer(without, state, 720, 600);
    EXPECT_EQ(count_cards(without), 10u) << "the shaking card belongs to the motion layer";
    canvas::Painter motion;
    draw_motion_layer(motion, state, 720, 600, key_text);
    EXPECT_EQ(count_cards(motion), 1u);
}

// The felt and every pile are kept as layers: what the canvas shows from them is what the list
// draws, and a card moving between two columns repaints those two piles alone.
TEST(TableLayer, KeptPilesShowWhatIsDrawnAndAMoveRepaintsItsTwoPiles) {
    qel_test::on_fresh_thread([] {
        Table table;
        for (std::uint8_t r = 0; r < 8; ++r) table.stock.push_back(card(0, r));
        for (std::uint8_t r = 0; r < 3; ++r) table.waste.push_back(card(1, r));
        table.foundations[2] = {card(2, 0), card(2, 1)};
        table.columns[0] = {card(3, 9), card(3, 8)};
        table.columns[3] = {card(0, 12), card(1, 11), card(3, 10)};
        table.face_down[3] = 1;
        TableState state = state_on(table);
        gamekit::test::LayeredCanvas canvas(720, 600);
        auto still = [&](canvas::Painter& painter, double width, double height) {
            draw_felt(painter, width, height);
            draw_table_layer(painter, state, width, height);
        };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame(still), 0);
            EXPECT_EQ(canvas.frame(still), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        // The felt, four foundations, the stock, the waste, seven columns and the one picture every
        // back in them shows.
        two_frames("the first frames: every pile painted", 15);
        state.game.table.columns[0].push_back(state.game.table.columns[3].back());
        state.game.table.columns[3].pop_back();
        two_frames("a card moved between two columns", 17);
        state.game.table.stock.pop_back();
        state.game.table.waste.push_back(card(0, 7));
        // The stock shows its top two backs, the same before and after: only the waste changes.
        two_frames("a card turned from the stock", 18);
        state.shakes.push_back({card(3, 8), 0});
        two_frames("a card shaking leaves its column", 19);
        EXPECT_GT(canvas.inked(), 400000);
    });
}

TEST(TableLayer, ATinyCanvasAndAPendingDealShowNoCards) {
    TableState state = state_on(deal(3));
    state.set_canvas(20, 20);
    canvas::Painter tiny;
    draw_table_layer(tiny, state, 20, 20);
    EXPECT_TRUE(tiny.commands.empty());

    state.set_canvas(720, 600);
    begin_deal(state, DrawMode::One, 4, false);
    canvas::Painter pending;
    draw_table_layer(pending, state, 720, 600);
    EXPECT_EQ(count_cards(pending), 0u);
    EXPECT_FALSE(pending.commands.empty()) << "the slots";
}

// Each layer lays the table out for the size it is handed and writes nothing back; on the size the
// canvas reported, the pointer finds the card drawn there at that size, in either arrangement.
TEST(TableLayer, EachSizeDrawsItsOwnTableWhereThePointerFindsIt) {
    TableState state = state_on(deal(3));
    auto layer_at = [&](double width, double height) {
        canvas::Painter painter;
        draw_table_layer(painter, state, width, height);
        return painter.commands;
    };
    const std::vector<canvas::DrawCommand> upright = layer_at(720, 600);
    EXPECT_NE(layer_at(1100, 640), upright);
    EXPECT_EQ(layer_at(720, 600), upright) << "drawing at another size left the table as it was";
    EXPECT_EQ(state.layout_size, (Point{720, 600})) << "drawing recorded no size";
    const Card top = state.game.table.columns[6].back();
    for (auto [width, height] : {std::pair{720.0, 600.0}, std::pair{1100.0, 640.0}}) {
        const CardSpot spot = card_spots(state, layout_table(width, height))[top];
        canvas::Painter face;
        draw_card_face(face, top, spot.x, spot.y, spot.w, spot.h, 1);
        const std::vector<canvas::DrawCommand> drawn = layer_at(width, height);
        EXPECT_NE(std::search(drawn.begin(), drawn.end(), face.commands.begin(), face.commands.end()), drawn.end())
            << width;
        // As the canvas's resize reports it.
        state.set_canvas(width, height);
        EXPECT_EQ(hit_test(state, spot.x + spot.w / 2, spot.y + spot.h / 2, 0), Hit(PileRun{Pile::column(6), 1}))
            << width;
    }
}

TEST(MotionLayer, HintFadesOutAndEqualStatesGiveEqualLists) {
    TableState state = state_on(deal(3));
    state.hint = Draw{};
    auto hint_alpha = [&](double age) {
        state.hint_age = age;
        canvas::Painter painter;
        draw_motion_layer(painter, state, 720, 600, key_text);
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
    draw_motion_layer(a, state, 720, 600, key_text);
    draw_motion_layer(b, state, 720, 600, key_text);
    EXPECT_EQ(a.commands, b.commands);
}

// Where the motion layer places its cards drawn as layers of their own: the translation before
// each layer.
std::vector<canvas::Point> layer_places(const canvas::Painter& painter) {
    std::vector<canvas::Point> places;
    for (std::size_t i = 1; i < painter.commands.size(); ++i) {
        const auto* move = painter.commands[i - 1].get_if<canvas::Transform>();
        if (move && painter.commands[i].get_if<canvas::BeginLayer>()) places.push_back({move->e, move->f});
    }
    return places;
}

// A deal on a table whose spots fall between pixels: each card in the air lies at whole units, less
// than half a unit from its smooth path, a card waiting to fly and a shaken one keep the part of a
// pixel they rest at, every frame through the kept layers is the frame drawn whole, and the backs
// in the air are painted once for the whole deal, not once per frame.
TEST(MotionLayer, CardsInFlightLieAtWholeUnitsOnTheirPathAndShowAsDrawnWhole) {
    qel_test::on_fresh_thread([] {
        constexpr double kWidth = 733, kHeight = 611;
        TableState state = state_on(deal(5));
        state.set_canvas(kWidth, kHeight);
        begin_deal(state, DrawMode::One, 0x5EED, false);
        for (int i = 0; i < 60 && state.deal_pending(); ++i) tick(state, 1.0 / 60);
        ASSERT_FALSE(state.deal_pending());
        gamekit::test::LayeredCanvas canvas(static_cast<int>(kWidth), static_cast<int>(kHeight));
        auto motion = [&](canvas::Painter& painter, double width, double height) {
            draw_motion_layer(painter, state, width, height, key_text);
        };
        std::size_t frames = 0, in_air = 0, waiting = 0, fractional = 0;
        while (!state.flights.empty() && frames < 600) {
            canvas::Painter painter;
            motion(painter, kWidth, kHeight);
            const std::vector<canvas::Point> places = layer_places(painter);
            const Poses poses = card_poses(state);
            for (const Flight& flight : state.flights) {
                const CardPose& pose = poses[flight.card];
                if (pose.x_scale < 0.999) continue;
                const bool air = flight.elapsed >= flight.delay;
                (air ? in_air : waiting) += 1;
                if (pose.x != std::floor(pose.x)) ++fractional;
                // Whole units within half a unit of the pose in the air; the pose itself on the stock.
                const auto at = std::find_if(places.begin(), places.end(), [&](const canvas::Point& p) {
                    return air ? p.x == std::round(pose.x) && p.y == std::round(pose.y) &&
                                     std::abs(p.x - pose.x) <= 0.5 && std::abs(p.y - pose.y) <= 0.5
                               : p.x == pose.x && p.y == pose.y;
                });
                EXPECT_NE(at, places.end()) << "card " << int(flight.card) << " at frame " << frames;
            }
            EXPECT_EQ(canvas.frame(motion), 0) << "frame " << frames;
            tick(state, 1.0 / 60);
            ++frames;
        }
        EXPECT_TRUE(state.flights.empty());
        EXPECT_GT(in_air, 100u);
        EXPECT_GT(waiting, 20u);
        EXPECT_GT(fractional, in_air / 2);
        EXPECT_LE(canvas.repaints(), 6u) << frames << " frames";

        // A shaken card leaves its spot by whole units and is back on it when the shake ends.
        state.shakes.push_back({state.game.table.columns[6].back(), 0.026});
        const Card shaken = state.shakes.back().card;
        const CardSpot spot = card_spots(state)[shaken];
        canvas::Painter painter;
        motion(painter, kWidth, kHeight);
        const std::vector<canvas::Point> places = layer_places(painter);
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].y, spot.y);
        EXPECT_EQ(places[0].x - spot.x, std::round(places[0].x - spot.x));
        EXPECT_NE(places[0].x, spot.x);
        EXPECT_EQ(canvas.frame(motion), 0);
    });
}

// The stamps of the celebration's trail are kept as layers: what the canvas shows from them is what
// the list draws, the stamps of one card share one picture, a stamp of a card not yet in the trail
// paints its own and the oldest one leaving repaints none.
TEST(MotionLayer, KeptTrailStampsShowWhatIsDrawnOnePicturePerCard) {
    qel_test::on_fresh_thread([] {
        Table won;
        for (std::uint8_t suit = 0; suit < 4; ++suit)
            for (std::uint8_t rank = 0; rank < 13; ++rank) won.foundations[suit].push_back(card_of(suit, rank));
        TableState state = state_on(won);
        state.game.won = true;
        tick(state, 1.0 / 60);
        ASSERT_TRUE(state.celebration.has_value());
        auto& trail = state.celebration->trail;
        for (int i = 0; i < 12; ++i) trail.push_back({40.0 + 23.5 * i, card_of(i % 4, 12), 300.0 + 7.25 * i});
        gamekit::test::LayeredCanvas canvas(720, 600);
        auto motion = [&](canvas::Painter& painter, double width, double height) {
            draw_motion_layer(painter, state, width, height, key_text);
        };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_LE(canvas.frame(motion), 1);
            EXPECT_LE(canvas.frame(motion), 1);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the four kings painted", 4);
        trail.push_back({330.5, card_of(1, 11), 390.25});
        two_frames("a queen's stamp over the others", 5);
        trail.erase(trail.begin());
        two_frames("the oldest stamp gone", 5);
        EXPECT_GT(canvas.inked(), 20000);
    });
}

TEST(MotionLayer, PopupsAndBannersShowTheirTexts) {
    TableState state = state_on(deal(3));
    state.popups.push_back({"+10", 100, 100, 0.5, {1, 0.84, 0.25, 1}});
    state.banner = Banner{"sol_suit_done", std::nullopt, 0.2, false};
    canvas::Painter painter;
    draw_motion_layer(painter, state, 720, 600, key_text);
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

std::size_t count_of(const canvas::Painter& painter, canvas::DrawCommand::Tag tag) {
    return static_cast<std::size_t>(std::count_if(painter.commands.begin(), painter.commands.end(),
                                                  [tag](const canvas::DrawCommand& c) { return c.tag == tag; }));
}

const canvas::DrawText& first_text(const canvas::Painter& painter) {
    for (const auto& command : painter.commands)
        if (const auto* text = command.get_if<canvas::DrawText>()) return *text;
    ADD_FAILURE() << "no text";
    static const canvas::DrawText none;
    return none;
}

TEST(CardArt, EveryFaceIsAShortFixedRunOfCommands) {
    // Body, border, corner rank, corner mark; then one centre mark (ace and numbers) or the court
    // panel's fill and edge, its letter and a small mark. A club mark takes two commands.
    struct Case {
        std::uint8_t suit;
        std::uint8_t rank;
        std::size_t commands;
    };
    const Case cases[] = {
        {0, 0, 5},  {1, 0, 5},  {2, 0, 7},   {3, 0, 5},   // aces
        {0, 4, 5},  {1, 9, 5},  {2, 6, 7},   {3, 1, 5},   // numbers
        {0, 10, 8}, {1, 11, 8}, {2, 12, 10}, {3, 12, 8},  // courts: a club court card is the longest
    };
    for (const Case& c : cases) {
        for (double w : {20.0, 67.86, 124.0}) {
            canvas::Painter face;
            draw_card_face(face, card(c.suit, c.rank), 10, 20, w, 1.4 * w, 1);
            EXPECT_EQ(face.commands.size(), c.commands) << int(c.suit) << "/" << int(c.rank) << " at " << w;
            EXPECT_LE(face.commands.size(), 10u);
            canvas::Painter again;
            draw_card_face(again, card(c.suit, c.rank), 10, 20, w, 1.4 * w, 1);
            EXPECT_EQ(face.commands, again.commands);
            canvas::Painter clear;
            draw_card_face(clear, card(c.suit, c.rank), 10, 20, w, 1.4 * w, 0);
            EXPECT_EQ(clear.commands.size(), face.commands.size()) << "opacity does not change the count";
        }
    }
    // A ten's corner is smaller; the court letter is black-weight and centred on the panel.
    canvas::Painter ten;
    draw_card_face(ten, card(1, 9), 0, 0, 100, 140, 1);
    EXPECT_EQ(first_text(ten).text, "10");
    EXPECT_DOUBLE_EQ(first_text(ten).size, 31);
    canvas::Painter nine;
    draw_card_face(nine, card(1, 8), 0, 0, 100, 140, 1);
    EXPECT_EQ(first_text(nine).text, "9");
    EXPECT_DOUBLE_EQ(first_text(nine).size, 35);
    EXPECT_DOUBLE_EQ(first_text(nine).x, 7);
    EXPECT_DOUBLE_EQ(first_text(nine).y, 3);
    canvas::Painter queen;
    draw_card_face(queen, card(2, 11), 0, 0, 100, 140, 1);
    const auto* letter = queen.commands[7].get_if<canvas::DrawText>();
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->text, "Q");
    EXPECT_EQ(letter->weight, canvas::FontWeight::Black);
    EXPECT_DOUBLE_EQ(letter->x, 50);
    EXPECT_DOUBLE_EQ(letter->y, 0.36 * 140 + 0.275 * 140 - 5);
    EXPECT_EQ(rank_text(card(2, 0)), "A");
    EXPECT_EQ(rank_text(card(2, 10)), "J");
    EXPECT_EQ(rank_text(card(2, 12)), "K");
}

TEST(CardArt, TheBackDropsItsLatticeBelowThirtyAndKeepsItsLinesVisible) {
    auto back = [](double w) {
        canvas::Painter painter;
        draw_card_back(painter, 0, 0, w, 1.4 * w, 1);
        return painter;
    };
    EXPECT_EQ(back(29.9).commands.size(), 6u) << "body, border, frame and the emblem's three";
    EXPECT_EQ(back(30).commands.size(), 7u) << "the lattice is one command";
    const canvas::Painter wide = back(124);
    EXPECT_EQ(wide.commands.size(), 7u);
    const auto* lattice = wide.commands[3].repeat();
    ASSERT_NE(lattice, nullptr);
    EXPECT_GT(lattice->offsets.size(), 40u);
    // At 40 wide the frame and the ring would be under a unit; they stay at 1.
    const canvas::Painter small = back(40);
    const auto* frame = small.commands[2].get_if<canvas::Stroke>();
    const auto* ring = small.commands.back().get_if<canvas::Stroke>();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(frame->style.width, 1.0);
    EXPECT_DOUBLE_EQ(ring->style.width, 1.0);
    EXPECT_EQ(back(80).commands, back(80).commands);
}

TEST(CardArt, TurningSqueezesAboutTheCentreLineButNeverToNothing) {
    auto turning = [](double x_scale) {
        canvas::Painter painter;
        draw_card_flipping(painter, card(0, 3), 100, 50, 60, 84, true, 1, x_scale);
        return painter;
    };
    EXPECT_EQ(turning(0.999).commands.size(), 5u) << "drawn flat, no transform";
    EXPECT_EQ(turning(1).commands, turning(0.999).commands);
    const canvas::Painter edge = turning(-1);
    ASSERT_EQ(edge.commands.size(), 8u) << "save, squeeze, the five of the face, restore";
    const auto* squeeze = edge.commands[1].get_if<canvas::Transform>();
    ASSERT_NE(squeeze, nullptr);
    EXPECT_DOUBLE_EQ(squeeze->a, 0.02);
    EXPECT_DOUBLE_EQ(squeeze->e, 130 * 0.98) << "the card's centre line stays put";
    EXPECT_EQ(turning(0).commands, edge.commands);
}

TEST(CardArt, TheTrailFaceIsCheaperThanTheFullOne) {
    for (std::uint8_t suit = 0; suit < 4; ++suit) {
        for (std::uint8_t rank : {0, 9, 12}) {
            canvas::Painter trail;
            draw_trail_card(trail, card(suit, rank), 0, 0, 70, 98);
            EXPECT_EQ(trail.commands.size(), suit == 2 ? 5u : 4u);
            EXPECT_DOUBLE_EQ(first_text(trail).size, 0.33 * 70) << "one corner size for every rank";
        }
    }
}

TEST(CardArt, TheHomeTileFansABackAndFourFaces) {
    canvas::Painter none;
    draw_home_tile(none, 3.9, 100);
    EXPECT_TRUE(none.commands.empty());
    canvas::Painter tile;
    draw_home_tile(tile, 160, 120);
    std::vector<std::string> ranks;
    for (const auto& command : tile.commands)
        if (const auto* text = command.get_if<canvas::DrawText>()) ranks.push_back(text->text);
    // Corner and letter of the queen, the ten, corner and letter of the king, the ace.
    EXPECT_EQ(ranks, (std::vector<std::string>{"Q", "Q", "10", "K", "K", "A"}));
    EXPECT_EQ(count_of(tile, canvas::DrawCommand::Tag::Save), 5u);
    EXPECT_EQ(count_of(tile, canvas::DrawCommand::Tag::Restore), 5u);
}

TEST(CardArt, GlyphsAreStrokedWithRoundEnds) {
    canvas::Painter hint;
    draw_hint_glyph(hint, Rgba{1, 1, 1, 0.8}, 22, 22, 24);
    canvas::Painter undo;
    draw_undo_glyph(undo, Rgba{1, 1, 1, 0.3}, 22, 22, 24);
    EXPECT_EQ(hint.commands.size(), 5u);
    EXPECT_EQ(undo.commands.size(), 2u);
    for (const canvas::Painter* glyph : {&hint, &undo}) {
        for (const auto& command : glyph->commands) {
            const auto* stroke = command.get_if<canvas::Stroke>();
            ASSERT_NE(stroke, nullptr);
            EXPECT_EQ(stroke->style.cap, canvas::LineCap::Round);
            EXPECT_DOUBLE_EQ(stroke->style.width, 0.12 * 24);
        }
    }
}

}  // namespace
}  // namespace solitaire
