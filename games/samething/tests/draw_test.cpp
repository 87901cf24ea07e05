#include "samething/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "gamekit_testing/stand_in_images.hpp"
#include "gamekit/canvas.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace samething {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::event::TouchPhase;

using testing::kH;
using testing::kW;
using testing::slot_of;
constexpr double kPi = std::numbers::pi;
const Sheet kSheet = qel_core::image::Image(3, {800, 400, 1, qel_spec::ImageFormat::Png, true});

// One picture as drawn: where (the transform before it), its turn, its size, source and opacity.
struct Drawn {
    double x, y, turn, size, opacity;
    canvas::Rect source;
};

std::vector<Drawn> pictures_in(const canvas::DrawCommands& commands) {
    std::vector<Drawn> found;
    const canvas::Transform* last = nullptr;
    for (const auto& command : commands) {
        if (const auto* transform = command.get_if<canvas::Transform>()) last = transform;
        if (const auto* image = command.get_if<canvas::DrawImage>()) {
            found.push_back({last->e, last->f, std::atan2(last->b, last->a), image->destination.width, image->opacity,
                             *image->source});
        }
    }
    return found;
}

std::vector<canvas::Shape::Line> strokes_of(const canvas::DrawCommands& commands, Rgba colour) {
    std::vector<canvas::Shape::Line> lines;
    for (const auto& command : commands) {
        const auto* stroke = command.get_if<canvas::Stroke>();
        if (!stroke || !(stroke->paint == canvas::Paint(colour))) continue;
        const auto* line = std::get_if<canvas::Shape::Line>(&stroke->shape.payload);
        if (line) lines.push_back(*line);
    }
    return lines;
}

std::size_t strokes_in(const canvas::DrawCommands& commands, Rgba colour) {
    return strokes_of(commands, colour).size();
}

std::vector<std::string> texts_in(const canvas::DrawCommands& commands) {
    std::vector<std::string> texts;
    for (const auto& command : commands) {
        if (const auto* text = command.get_if<canvas::DrawText>())
            texts.push_back(qel_localization::without_isolation_marks(text->text));
    }
    return texts;
}

canvas::DrawCommands board(const Game& game, const Sheet& sheet = kSheet, double w = kW, double h = kH) {
    canvas::Painter painter;
    draw_board(painter, game, sheet, w, h);
    return painter.commands;
}

TEST(SameThingGeometry, CardsAndTheirRadius) {
    EXPECT_DOUBLE_EQ(card_radius(400, 800), 0.227 * 800);
    EXPECT_DOUBLE_EQ(card_radius(1280, 800), 0.227 * 800);
    EXPECT_DOUBLE_EQ(card_radius(300, 800), 0.456 * 300);
    EXPECT_DOUBLE_EQ(card_radius(300, std::nan("")), 0.456 * 300);
    EXPECT_EQ(card_circle(0, 400, 800), (Circle{200, 600, 0.227 * 800}));
    EXPECT_EQ(card_circle(1, 400, 800), (Circle{200, 200, 0.227 * 800}));
    EXPECT_DOUBLE_EQ(sheet_width(400, 800), 5.4 * 0.227 * 800);
}

TEST(SameThingInput, HitRadiiOfTheCentreAndTheRing) {
    const Circle circle{100, 100, 50};
    const double turn = 0.8;
    EXPECT_EQ(slot_at(circle, 100 + 0.34 * 50, 100, turn), 0u) << "exactly 0.34 r";
    EXPECT_EQ(slot_at(circle, 100, 100 - 0.36 * 50, turn), std::nullopt) << "the gap before the ring";
    for (std::size_t k = 1; k < kSlots; ++k) {
        double angle = turn + static_cast<double>(k - 1) * 2 * kPi / 7;
        double x = 100 + 0.65 * 50 * std::cos(angle), y = 100 + 0.65 * 50 * std::sin(angle);
        EXPECT_EQ(slot_at(circle, x, y, turn), k);
        EXPECT_EQ(slot_at(circle, x + 0.27 * 50 * std::cos(angle), y + 0.27 * 50 * std::sin(angle), turn), k);
        // Midway between two ring pictures lies outside both.
        double between = angle + kPi / 7;
        EXPECT_EQ(slot_at(circle, 100 + 32.5 * std::cos(between), 100 + 32.5 * std::sin(between), turn), std::nullopt);
    }
    EXPECT_EQ(slot_at(circle, 100 + 0.95 * 50, 100 + 10, turn), std::nullopt);
}

TEST(SameThingInput, PressesOnEachPlayersOwnHalf) {
    EXPECT_EQ(player_at(0.5), 0u);
    EXPECT_EQ(player_at(0.4999), 1u);

    auto press_picture = [](Game& game, std::size_t player, std::uint8_t picture, TouchPhase phase) {
        auto [x, y] = testing::picture_point(game, player, picture);
        return pointer(game, phase, x / kW, y / kH, kW, kH);
    };

    Game solo = Game::create(1, 4);
    Game before = solo;
    EXPECT_EQ(press_picture(solo, 1, solo.answer, TouchPhase::Began), Outcome::Nothing)
        << "nobody presses for the computer";
    EXPECT_EQ(solo, before);
    EXPECT_EQ(press_picture(solo, 0, solo.answer, TouchPhase::Ended), Outcome::Nothing) << "only presses count";
    EXPECT_EQ(pointer(solo, TouchPhase::Began, 0.5, 0.75 - 0.227 * 0.36, kW, kH), Outcome::Nothing) << "the gap";
    EXPECT_EQ(solo, before) << "a press between pictures costs nothing";
    EXPECT_EQ(press_picture(solo, 0, testing::wrong_picture(solo, 0), TouchPhase::Began), Outcome::Wrong);
    EXPECT_EQ(solo.scores[1], 1);

    Game pair = Game::create(2, 4);
    EXPECT_EQ(press_picture(pair, 1, pair.answer, TouchPhase::Began), Outcome::Right);
    EXPECT_EQ(pair.scores[1], 1);
    EXPECT_EQ(press_picture(pair, 0, pair.answer, TouchPhase::Began), Outcome::Nothing) << "the answer shows";
}

TEST(SameThingDrawing, NoCardsUntilTheSheetExists) {
    qel_test::on_fresh_thread([] {
        Game game = Game::create(2, 1);
        canvas::DrawCommands without = board(game, std::nullopt);
        EXPECT_TRUE(pictures_in(without).empty());
        EXPECT_EQ(texts_in(without), (std::vector<std::string>{"0", "0"})) << "the badges show";
        EXPECT_EQ(pictures_in(board(game)).size(), 16u);
    });
}

TEST(SameThingDrawing, PicturesGrowInOverTheDealAndTurn) {
    qel_test::on_fresh_thread([] {
        Game game = Game::create(2, 1);
        const double r = card_radius(kW, kH);
        for (double age : {0.0, 0.09, 0.18, 1.0}) {
            game.deal_age = age;
            double grow = 0.78 + 0.22 * std::min(age / 0.18, 1.0);
            std::vector<Drawn> drawn = pictures_in(board(game));
            ASSERT_EQ(drawn.size(), 16u);
            for (std::size_t i = 0; i < 16; ++i) {
                std::size_t card = i / 8, slot = i % 8;
                EXPECT_NEAR(drawn[i].size, (slot == 0 ? 0.67 : 0.54) * r * grow, 1e-9) << age << " " << i;
                std::uint8_t picture = game.cards[card][slot];
                EXPECT_EQ(drawn[i].source, (canvas::Rect{(picture % 8) * 100.0, (picture / 8) * 100.0, 100, 100}));
                double tilt =
                    0.65 * std::sin(0.53 * static_cast<double>(slot) + 0.67 * picture) + (card == 1 ? kPi : 0);
                EXPECT_NEAR(std::remainder(drawn[i].turn - tilt, 2 * kPi), 0, 1e-9) << "card 1 upside down";
            }
        }
    });
}

TEST(SameThingDrawing, TheRevealDimsHalosAndRaysTheFindersCard) {
    qel_test::on_fresh_thread([] {
        const Rgba ray{1.0, 0.65, 0.08, 1.0};
        Game game = Game::create(2, 5);
        game.deal_age = 1;
        EXPECT_EQ(strokes_in(board(game), ray), 0u);
        ASSERT_EQ(game.pick(1, slot_of(game.cards[1], game.answer)), Outcome::Right);
        canvas::DrawCommands drawn = board(game);
        EXPECT_EQ(strokes_in(drawn, ray), 8u) << "on one card only";
        std::vector<Drawn> pictures = pictures_in(drawn);
        for (std::size_t i = 0; i < 16; ++i) {
            bool answer = game.cards[i / 8][i % 8] == game.answer;
            EXPECT_EQ(pictures[i].opacity, answer ? 1.0 : 0.23);
        }
        // The rays sit around the answer on the top card (the finder's): within 0.8 of a picture.
        Circle top = card_circle(1, kW, kH);
        std::size_t slot = slot_of(game.cards[1], game.answer);
        const Drawn& found = pictures[8 + slot];
        for (const canvas::Shape::Line& line : strokes_of(drawn, ray)) {
            EXPECT_LT(std::hypot(line.x1 - found.x, line.y1 - found.y), 0.8 * 0.67 * top.r);
            EXPECT_LT(std::abs(line.y1 - top.cy), top.r);
        }
    });
}

TEST(SameThingDrawing, MissCrossWhileTheLockOutRuns) {
    qel_test::on_fresh_thread([] {
        const Rgba miss = canvas::rgb(204, 51, 75);
        Game game = Game::create(2, 8);
        game.pick(0, (slot_of(game.cards[0], game.answer) + 1) % kSlots);
        EXPECT_EQ(strokes_in(board(game), miss), 2u);
        game.tick(0.5);
        EXPECT_EQ(strokes_in(board(game), miss), 0u);
    });
}

TEST(SameThingDrawing, BadgesBannerAndDimmingAtTheEnd) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const Rgba dim{0.08, 0.10, 0.17, 0.68};
        auto dimmed_tops = [&](const canvas::DrawCommands& commands) {
            std::vector<double> tops;
            for (const auto& command : commands) {
                const auto* fill = command.get_if<canvas::Fill>();
                if (fill && fill->paint == canvas::Paint(dim))
                    tops.push_back(std::get<canvas::Rect>(fill->shape.payload).y);
            }
            return tops;
        };
        auto text_turns = [](const canvas::DrawCommands& commands) {
            std::vector<std::pair<std::string, double>> turns;
            const canvas::Transform* last = nullptr;
            for (const auto& command : commands) {
                if (const auto* transform = command.get_if<canvas::Transform>()) last = transform;
                if (const auto* text = command.get_if<canvas::DrawText>())
                    turns.emplace_back(qel_localization::without_isolation_marks(text->text),
                                       std::atan2(last->b, last->a));
            }
            return turns;
        };

        Game game = Game::create(2, 2);
        game.scores = {10, 7};
        canvas::DrawCommands drawn = board(game, std::nullopt);
        EXPECT_EQ(dimmed_tops(drawn), (std::vector<double>{0})) << "only the top half";
        auto turns = text_turns(drawn);
        ASSERT_EQ(turns.size(), 3u);
        EXPECT_EQ(turns[0].first, "10");
        EXPECT_EQ(turns[1].first, "Player 1 wins!");
        EXPECT_EQ(turns[1].second, 0);
        EXPECT_EQ(turns[2].first, "7");
        EXPECT_NEAR(turns[2].second, kPi, 1e-12) << "the top badge faces the top player";

        Game solo = Game::create(1, 2);
        solo.scores = {3, 10};
        drawn = board(solo, std::nullopt);
        EXPECT_EQ(dimmed_tops(drawn), (std::vector<double>{kH / 2}));
        turns = text_turns(drawn);
        ASSERT_EQ(turns.size(), 3u);
        EXPECT_EQ(turns[2].first, "Computer wins!");
        EXPECT_EQ(turns[1].second, 0);
        EXPECT_EQ(turns[2].second, 0) << "upright in a solo match";
    });
}

TEST(SameThingDrawing, TheBannerTextShrinksToFit) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = Game::create(2, 2);
        game.scores = {10, 1};
        auto banner_size = [&](double w) {
            canvas::Painter painter;
            draw_board(painter, game, std::nullopt, w, 800);
            for (const auto& command : painter.commands) {
                const auto* text = command.get_if<canvas::DrawText>();
                if (text && text->text.find("wins") != std::string::npos) return text->size;
            }
            return 0.0;
        };
        EXPECT_EQ(banner_size(800), 25);
        EXPECT_LT(banner_size(200), 25) << "1.85 R of a narrow board is too short";
        EXPECT_GT(banner_size(200), 0);
    });
}

TEST(SameThingTile, ThePreviewDealOfSeed72) {
    Game preview = preview_match();
    EXPECT_EQ(preview.cards[0], (Card{30, 1, 4, 22, 20, 14, 26, 24}));
    EXPECT_EQ(preview.cards[1], (Card{22, 31, 12, 3, 7, 16, 8, 18}));
    EXPECT_EQ(preview.answer, 22);
    EXPECT_EQ(preview.humans, 2u);
    EXPECT_EQ(preview.deal_age, 1.0);

    canvas::Painter painter;
    draw_home_tile(painter, preview, kSheet, 200, 160);
    std::vector<Drawn> drawn = pictures_in(painter.commands);
    ASSERT_EQ(drawn.size(), 16u);
    const double r = 0.77 * 0.48 * 160;
    EXPECT_NEAR(drawn[0].x, 0.24 * 200, 1e-9);
    EXPECT_NEAR(drawn[0].y, 0.66 * 160, 1e-9);
    EXPECT_NEAR(drawn[0].size, 0.67 * r, 1e-9) << "full size";
    EXPECT_NEAR(drawn[8].x, 0.76 * 200, 1e-9);
    EXPECT_LE(painter.commands.size(), 72u) << "a cheap tile: two halves and two cards";

    canvas::Painter bare;
    draw_home_tile(bare, preview, std::nullopt, 200, 160);
    EXPECT_EQ(bare.commands.size(), 2u) << "the halves while the sheet decodes";
}

}  // namespace
TEST(SameThingDrawing, TheBoardFromTheCanvassKeptLayersIsTheBoardDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const gamekit::test::StandInImages art{{3, 800, 400}};
        Game game = Game::create(2, 17);
        game.deal_age = kMaxDealAge;
        gamekit::test::LayeredCanvas canvas(200, 400);
        auto drawing = [&](canvas::Painter& painter, double width, double height) {
            draw_board(painter, game, kSheet, width, height);
        };
        double width = 200;
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(drawing, width, 400), 0);
            EXPECT_EQ(canvas.frame_at(drawing, width, 400), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: both halves painted", 2);
        game.scores = {3, 1};
        two_frames("a score on the badges over them: both kept", 2);
        game.pick(1, testing::wrong_slot(game, 1));
        game.tick(0.1);
        two_frames("a miss crossed on the top card: that half painted anew", 3);
        width = 180;
        two_frames("the window resized: both painted anew", 5);
        EXPECT_GT(canvas.inked(), 60000);
    });
}

}  // namespace samething
