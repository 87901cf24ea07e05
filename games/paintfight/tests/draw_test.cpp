#include "paintfight/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_toolkit_gtk/measure.hpp"

namespace paintfight {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

constexpr std::uint64_t kSheetId = 77;

std::vector<canvas::Rect> filled_rects(const canvas::Painter& painter, Rgba colour) {
    std::vector<canvas::Rect> rects;
    for (const canvas::DrawCommand& command : painter.commands) {
        const auto* fill = command.get_if<canvas::Fill>();
        if (fill == nullptr || !(fill->paint == canvas::Paint(colour))) continue;
        if (const auto* rect = std::get_if<canvas::Rect>(&fill->shape.payload)) rects.push_back(*rect);
    }
    return rects;
}

std::vector<std::string> texts(const canvas::Painter& painter) {
    std::vector<std::string> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) {
            found.push_back(qel_localization::without_isolation_marks(text->text));
        }
    }
    return found;
}

std::size_t count_of(const canvas::Painter& painter, auto predicate) {
    std::size_t n = 0;
    for (const canvas::DrawCommand& command : painter.commands) n += predicate(command) ? 1 : 0;
    return n;
}

canvas::Painter drawn(const Game& game, double width = 360, double height = 560,
                      const gamekit::arena_input::Sticks& sticks = {}) {
    canvas::Painter painter;
    draw_arena(painter, game, sticks, Image(kSheetId, {}), width, height);
    return painter;
}

TEST(ArenaDrawing, NothingWithoutASizeAndTheFloorCentred) {
    on_fresh_thread([] {
        const Game game = Game::create(2);
        EXPECT_TRUE(drawn(game, 0, 560).commands.empty());
        EXPECT_TRUE(drawn(game, 360, 0).commands.empty());
        const canvas::Painter tall = drawn(game, 360, 1120);
        const auto* floor = tall.commands.front().get_if<canvas::Fill>();
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(floor->shape, canvas::Shape::rounded_rect(12, 0, 280, 360, 560));
        const canvas::Painter wide = drawn(game, 720, 560);
        EXPECT_EQ(wide.commands.front().get_if<canvas::Fill>()->shape,
                  canvas::Shape::rounded_rect(12, 180, 0, 360, 560));
    });
}

TEST(ArenaDrawing, PaintAsOneRectanglePerRun) {
    on_fresh_thread([] {
        Game game = Game::create(2);
        game.countdown = 0;
        EXPECT_TRUE(filled_rects(drawn(game), gamekit::PLAYER_COLORS[0]).empty());
        // Row 10 wholly seat 0's; row 20 two runs of seat 1 around a bare gap and one of seat 0.
        for (std::size_t c = 0; c < GRID_COLUMNS; ++c) game.paint[10 * GRID_COLUMNS + c] = 1;
        for (std::size_t c = 4; c < 9; ++c) game.paint[20 * GRID_COLUMNS + c] = 2;
        for (std::size_t c = 12; c < 14; ++c) game.paint[20 * GRID_COLUMNS + c] = 2;
        game.paint[20 * GRID_COLUMNS + 14] = 1;
        const canvas::Painter painter = drawn(game, 720, 1120);
        const auto seat0 = filled_rects(painter, gamekit::PLAYER_COLORS[0]);
        const auto seat1 = filled_rects(painter, gamekit::PLAYER_COLORS[1]);
        // At scale 2: whole units, each run 0.3 arena units over into the next run and row.
        ASSERT_EQ(seat0.size(), 2u);
        EXPECT_EQ(seat0[0], (canvas::Rect{0, 40, 721, 5}));
        EXPECT_EQ(seat0[1], (canvas::Rect{56, 80, 5, 5}));
        ASSERT_EQ(seat1.size(), 2u);
        EXPECT_EQ(seat1[0], (canvas::Rect{16, 80, 21, 5}));
        EXPECT_EQ(seat1[1], (canvas::Rect{48, 80, 9, 5}));
        // At a scale that puts cell edges inside pixels, neighbouring rows still meet without a gap.
        const std::optional<gamekit::arena::Fit> fit = gamekit::arena_input::fit(371, 577.1);
        for (std::size_t r = 0; r < GRID_ROWS; ++r) game.paint[r * GRID_COLUMNS + 50] = 1;
        const auto column = filled_rects(drawn(game, 371, 577.1), gamekit::PLAYER_COLORS[0]);
        for (std::size_t i = 2; i + 1 < column.size(); ++i) {
            if (column[i].x != column[i + 1].x) continue;
            EXPECT_GE(column[i].y + column[i].height, column[i + 1].y);
            EXPECT_EQ(column[i].x, std::floor(fit->x + 100 * fit->scale));
        }
    });
}

TEST(ArenaDrawing, CountdownThenTimeLeft) {
    on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = Game::create(1);
        struct Case {
            double countdown;
            double elapsed;
            std::vector<std::string> texts;
        };
        // The seat labels come first, then the big number (or the faint time left before them).
        for (const Case& c : {Case{3.0, 0, {"Player 1", "AI", "3"}}, Case{2.4, 0, {"Player 1", "AI", "3"}},
                              Case{0.5, 0, {"Player 1", "AI", "1"}}, Case{0, 0, {"45", "Player 1", "AI"}},
                              Case{0, 44.2, {"1", "Player 1", "AI"}}, Case{0, 45, {"0", "Player 1", "AI"}}}) {
            game.countdown = c.countdown;
            game.elapsed = c.elapsed;
            EXPECT_EQ(texts(drawn(game)), c.texts) << c.countdown << " " << c.elapsed;
        }
        Game party = Game::create(4);
        EXPECT_EQ(texts(drawn(party)), (std::vector<std::string>{"Player 1", "Player 2", "Player 3", "Player 4", "3"}));
    });
}

// A seat's label is drawn in the seat's colour, which only the knob's dark middle (21 units round the
// joystick's centre at rest) sets off: "Player 1" set at full size reached into the ring on both
// sides and read "layer". In every language each label, measured as the screen lays text out, fits
// inside that middle.
TEST(ArenaDrawing, EverySeatLabelFitsInsideItsKnobsDarkMiddle) {
    on_fresh_thread([] {
        qel_test::RecordingTree& tree = qel_test::RecordingTree::install();
        auto measured = [](const std::string& text, const qel_core::TextStyle& style, double size) {
            qel_raster::CanvasTextStyle font;
            if (std::optional<std::uint16_t> weight = style.css_weight()) font.weight = *weight;
            return qel_toolkit_gtk::measure_text(text, font, size);
        };
        tree.text_measurer = [&](const std::string& text, const qel_core::TextStyle& style, double size) {
            return std::optional(measured(text, style, size));
        };
        const double scale = 2;  // the arena on a 720 × 1120 canvas
        for (const char* locale :
             {"ar", "de", "en", "es", "fr", "hi", "id", "it", "ja", "ko", "pt-BR", "ru", "zh-CN"}) {
            qel_localization::set_locale(locale);
            for (std::uint64_t humans : {1, 4}) {
                const canvas::Painter painter = drawn(Game::create(humans), 360 * scale, 560 * scale);
                std::size_t labels = 0;
                for (const canvas::DrawCommand& command : painter.commands) {
                    const auto* text = command.get_if<canvas::DrawText>();
                    // The seat labels are the texts set at the joysticks' centres.
                    if (text == nullptr) continue;
                    bool at_a_joystick = false;
                    for (const gamekit::Vec2& centre : gamekit::arena_input::kJoystickCentres) {
                        at_a_joystick = at_a_joystick || (std::abs(text->x - centre.x * scale) < 1e-9 &&
                                                          std::abs(text->y - centre.y * scale) < 1e-9);
                    }
                    if (!at_a_joystick) continue;
                    ++labels;
                    qel_core::TextStyle drawn_style;
                    drawn_style.weight = text->weight;
                    const double width = measured(text->text, drawn_style, text->size).width;
                    EXPECT_GT(width, 0) << locale << " " << text->text;
                    EXPECT_LE(width, 2 * 21 * scale) << locale << ": \"" << text->text << "\" at size " << text->size
                                                     << " is wider than the dark middle";
                }
                EXPECT_EQ(labels, std::max<std::uint64_t>(humans, 2)) << locale;
            }
        }
        qel_localization::set_locale("en");
    });
}

TEST(ArenaDrawing, SplashRingPickupRidersAndStreaks) {
    on_fresh_thread([] {
        auto strokes = [](const canvas::Painter& painter) {
            return count_of(painter,
                            [](const canvas::DrawCommand& c) { return c.get_if<canvas::Stroke>() != nullptr; });
        };
        auto images = [](const canvas::Painter& painter) {
            return count_of(painter,
                            [](const canvas::DrawCommand& c) { return c.get_if<canvas::DrawImage>() != nullptr; });
        };
        Game game = Game::create(2);
        game.countdown = 0;
        game.elapsed = 10;
        const std::size_t plain = strokes(drawn(game));
        EXPECT_EQ(images(drawn(game)), 2u);
        canvas::Painter unloaded;
        draw_arena(unloaded, game, {}, std::nullopt, 360, 560);
        EXPECT_EQ(images(unloaded), 0u) << "no rider before the sheet has loaded";
        struct Case {
            double age;
            bool ring;
        };
        for (const Case& c : {Case{0, true}, Case{0.59, true}, Case{0.6, false}, Case{2, false}}) {
            Game splashed = game;
            splashed.elapsed = c.age;
            splashed.burst = Burst{{100, 100}, 0, 0};
            EXPECT_EQ(strokes(drawn(splashed)), plain + (c.ring ? 1 : 0)) << c.age;
        }
        // A boost that ends now shows no streaks; one still running shows three.
        game.boosted_until[1] = 10;
        EXPECT_EQ(strokes(drawn(game)), plain);
        game.boosted_until[1] = 10.5;
        EXPECT_EQ(strokes(drawn(game)), plain + 3);
        // The pickup: shadow, disc and symbol in a state of their own.
        const std::size_t before = drawn(game).commands.size();
        game.pickup = Vec2{180, 385};
        EXPECT_EQ(drawn(game).commands.size(), before + 6);
    });
}

TEST(ArenaDrawing, CelebrationGlowsOnlyForASingleWinner) {
    on_fresh_thread([] {
        auto glow = [](const Game& game, std::size_t seat) {
            canvas::Painter painter;
            draw_board(painter, game, {}, std::nullopt, 1.0, 360, 560);
            return !filled_rects(painter, canvas::with_alpha(gamekit::PLAYER_COLORS[seat], 0.38)).empty();
        };
        Game game = Game::create(2);
        game.countdown = 0;
        game.finished = true;
        game.elapsed = 45;
        game.scores = {10, 20, 0, 0};
        EXPECT_TRUE(glow(game, 1));
        game.scores = {20, 20, 0, 0};
        EXPECT_FALSE(glow(game, 0));
        EXPECT_FALSE(glow(game, 1));
    });
}

// The tile's round: stripes where (c + 0.55 r) mod 70 is below 22 (seat 0) or strictly between 38
// and 60 (seat 1), the two riders where the round is set, play under way.
TEST(TileDrawing, TheSnapshotIsTheStripedRoundOfTwo) {
    const Game snapshot = tile_snapshot();
    EXPECT_EQ(snapshot.count, 2U);
    EXPECT_EQ(snapshot.countdown, 0);
    EXPECT_EQ(snapshot.riders[0], (Rider{{145, 240}, 0.7}));
    EXPECT_EQ(snapshot.riders[1], (Rider{{215, 320}, 3.8}));
    struct Case {
        std::size_t column, row;
        std::uint8_t cell;
    };
    for (const Case& c :
         {Case{0, 0, 1}, Case{21, 0, 1}, Case{22, 0, 0}, Case{38, 0, 0}, Case{39, 0, 2}, Case{59, 0, 2}, Case{60, 0, 0},
          Case{70, 0, 1}, Case{0, 20, 1}, Case{0, 40, 0}, Case{30, 100, 1}, Case{179, 279, 2}, Case{150, 200, 2}}) {
        EXPECT_EQ(snapshot.paint[c.row * GRID_COLUMNS + c.column], c.cell) << c.column << ", " << c.row;
    }
}

TEST(TileDrawing, TheArenaAtTheTilesScaleInTwoLayers) {
    on_fresh_thread([] {
        const Game snapshot = tile_snapshot();
        canvas::Painter empty;
        draw_tile_art(empty, snapshot, std::nullopt, 0, 0);
        EXPECT_TRUE(empty.commands.empty());
        // On a square tile of 200 the arena is drawn at scale 1, from x -80 and y -180.
        qel_localization::set_locale("en");
        canvas::Painter whole;
        draw_tile_art(whole, snapshot, Image(kSheetId, {}), 200, 200);
        const canvas::Transform* shift = nullptr;
        for (const canvas::DrawCommand& command : whole.commands) {
            if (shift == nullptr) shift = command.get_if<canvas::Transform>();
        }
        ASSERT_NE(shift, nullptr);
        EXPECT_EQ(shift->e, -80);
        EXPECT_EQ(shift->f, -180);
        EXPECT_EQ(texts(whole), (Strings{"45", "Player 1", "Player 2"}));
        // The floor with its stripes is the same in every language; the time left, in the reader's
        // digits, and the riders lie over it.
        canvas::Painter floor_en;
        draw_tile_floor(floor_en, snapshot, 200, 200);
        EXPECT_TRUE(texts(floor_en).empty());
        EXPECT_GT(filled_rects(floor_en, gamekit::PLAYER_COLORS[0]).size(), 100U);
        canvas::Painter over_en;
        draw_tile_over_floor(over_en, snapshot, Image(kSheetId, {}), 200, 200);
        EXPECT_EQ(texts(over_en), (Strings{"45", "Player 1", "Player 2"}));
        EXPECT_EQ(count_of(over_en, [](const canvas::DrawCommand& c) { return c.get_if<canvas::DrawImage>(); }), 2U);
        qel_localization::set_locale("ar");
        canvas::Painter floor_ar;
        draw_tile_floor(floor_ar, snapshot, 200, 200);
        EXPECT_EQ(floor_ar.commands, floor_en.commands);
        canvas::Painter over_ar;
        draw_tile_over_floor(over_ar, snapshot, Image(kSheetId, {}), 200, 200);
        EXPECT_EQ(texts(over_ar).front(), "\u0664\u0665");
    });
}

TEST(ArenaDrawing, TheArenaFromTheCanvassKeptLayersIsTheArenaDrawnWhole) {
    on_fresh_thread([] {
        Game game = Game::create(4);
        game.countdown = 0;
        game.elapsed = 20;
        for (std::size_t r = 0; r < GRID_ROWS; ++r) {
            for (std::size_t c = 0; c < GRID_COLUMNS; ++c) {
                game.paint[r * GRID_COLUMNS + c] = static_cast<std::uint8_t>(((c + 2 * r) / 5) % 5);
            }
        }
        gamekit::test::LayeredCanvas canvas(300, 460);
        double width = 300;
        auto arena = [&](canvas::Painter& painter, double w, double h) {
            draw_arena(painter, game, {}, std::nullopt, w, h);
        };
        // The frame a change comes in is drawn in place, the next from the pictures painted then.
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(arena, width, 460), 0);
            EXPECT_EQ(canvas.frame_at(arena, width, 460), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        // Each of the four joysticks with its label is a layer of its own, kept while its stick rests.
        constexpr std::uint64_t kJoysticks = 4;
        two_frames("the first frames: every band of rows and every joystick painted", 28 + kJoysticks);
        game.elapsed = 21.5;
        two_frames("the time running on: the paint and the joysticks kept", 28 + kJoysticks);
        for (std::size_t c = 40; c < 46; ++c) game.paint[95 * GRID_COLUMNS + c] = 2;
        two_frames("paint laid in one band: that band painted anew", 29 + kJoysticks);
        // Paint on the last row of a band reaches into the next; both show it.
        for (std::size_t c = 40; c < 46; ++c) game.paint[109 * GRID_COLUMNS + c] = 3;
        two_frames("paint at the seam of two bands", 30 + kJoysticks);
        width = 280;
        two_frames("the window resized: every band and joystick painted anew", 58 + 2 * kJoysticks);
        EXPECT_GT(canvas.inked(), 100000);
    });
}

}  // namespace
}  // namespace paintfight
