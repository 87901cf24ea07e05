#include "charades/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace charades {
namespace {

namespace canvas = qel_pieces::canvas;

// Every character half the font size wide.
const Measure kHalfEm = [](std::string_view text, double size) {
    return 0.5 * size * static_cast<double>(text.size());
};

struct Drawn {
    std::string text;
    double x = 0;
    double y = 0;
    double size = 0;
    Rgba colour;
};

std::vector<Drawn> texts_of(const canvas::Painter& painter) {
    std::vector<Drawn> drawn;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) {
            drawn.push_back(
                {qel_localization::without_isolation_marks(text->text), text->x, text->y, text->size, text->color});
        }
    }
    return drawn;
}

TEST(CharadesDeckColour, KnownIdsAndTheHash) {
    EXPECT_EQ(deck_color("animals"), DECK_COLORS[0]);
    EXPECT_EQ(deck_color("kids"), DECK_COLORS[0]);
    EXPECT_EQ(deck_color("science"), DECK_COLORS[11]);
    EXPECT_EQ(deck_color("a"), DECK_COLORS[1]);   // 97 mod 12
    EXPECT_EQ(deck_color("ab"), DECK_COLORS[9]);  // 3105 mod 12
    EXPECT_EQ(deck_color(""), DECK_COLORS[0]);
}

TEST(CharadesFitText, OneLineOrTwo) {
    // No space: one line, however long.
    FittedText long_word = fit_text("Supercalifragilistic", 100, 50, kHalfEm);
    EXPECT_EQ(long_word.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(long_word.size, 10);  // 100 / (20 × 0.5)
    // Two words that fit at 0.6 of the maximum stay on one line.
    EXPECT_EQ(fit_text("Big cat", 100, 40, kHalfEm), (FittedText{{"Big cat"}, 28.571428571428573}));
    // Split at the space nearest the middle when that beats 1.15 times the one-line size.
    FittedText split = fit_text("Walking the dog today", 100, 50, kHalfEm);
    EXPECT_EQ(split.lines, (std::vector<std::string>{"Walking the", "dog today"}));
    EXPECT_DOUBLE_EQ(split.size, 100 / 5.5);
    // ... and not when the halves are no better: a long and a short word.
    FittedText lopsided = fit_text("Incomprehensibilities x", 100, 50, kHalfEm);
    EXPECT_EQ(lopsided.lines.size(), 1u);
    // A maximum that is not a number leaves the width's size.
    EXPECT_DOUBLE_EQ(one_line_size("abcd", 100, std::nan(""), kHalfEm), 50);
}

TEST(CharadesClock, Texts) {
    EXPECT_EQ(clock_text(65), "1:05");
    EXPECT_EQ(clock_text(64.2), "1:05");
    EXPECT_EQ(clock_text(9), "0:09");
    EXPECT_EQ(clock_text(720), "12:00");
    EXPECT_EQ(clock_text(0), "0:00");
    EXPECT_EQ(clock_text(-3), "0:00");
}

class CharadesCanvas : public ::testing::Test {
protected:
    template <class Body>
    void english(Body body) {
        qel_test::on_fresh_thread([&] {
            qel_localization::set_locale("en");
            body();
        });
    }
    static Play play_in(Phase phase) {
        Settings settings{.instructions_shown = true};
        Play play = open_play("en", settings, {}, {});
        (void)play.start_deck("animals", 5);
        play.phase = phase;
        return play;
    }
    static canvas::Painter drawn(const Play& play, double w = 400, double h = 600) {
        canvas::Painter painter;
        draw_play_canvas(painter, play, w, h, kHalfEm);
        return painter;
    }
};

TEST_F(CharadesCanvas, DeckListAndResultsDrawOnlyTheBackground) {
    for (Phase phase : {Phase::Decks, Phase::Results}) {
        canvas::Painter painter = drawn(play_in(phase));
        ASSERT_EQ(painter.commands.size(), 6u);
        EXPECT_TRUE(painter.commands[0].get_if<canvas::BeginLayer>());
        EXPECT_TRUE(painter.commands[1].get_if<canvas::Fill>());
        EXPECT_TRUE(painter.commands[2].get_if<canvas::EndLayer>());
        EXPECT_TRUE(painter.commands[3].get_if<canvas::Save>());
        EXPECT_TRUE(painter.commands[4].get_if<canvas::Transform>());
        EXPECT_TRUE(painter.commands[5].get_if<canvas::Restore>());
    }
}

TEST_F(CharadesCanvas, ReadyShowsTheDeckTitleAndTheButtonsHint) {
    english([&] {
        Play play = play_in(Phase::Ready);
        play.tilt = true;
        std::vector<Drawn> texts = texts_of(drawn(play));
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0].text, "Animals");
        EXPECT_DOUBLE_EQ(texts[0].y, 0.16 * 600);
        EXPECT_EQ(texts.back().text.substr(0, 10), "Hold it up") << "no sensor: the buttons' line";
        play.deck.reset();
        EXPECT_EQ(texts_of(drawn(play))[0].text, "");
    });
}

TEST_F(CharadesCanvas, CountdownNumbersShrinkOverEachSecond) {
    english([&] {
        struct Case {
            double time;
            std::string number;
            double share;
        };
        for (Case each :
             {Case{0, "3", 0.54}, Case{0.5, "3", 0.48}, Case{1, "2", 0.54}, Case{3, "1", 0.42}, Case{4, "1", 0.42}}) {
            Play play = play_in(Phase::Countdown);
            play.phase_time = each.time;
            std::vector<Drawn> texts = texts_of(drawn(play));
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[0].text, "Get ready");
            EXPECT_EQ(texts[1].text, each.number) << each.time;
            EXPECT_NEAR(texts[1].size, each.share * 400, 1e-9) << each.time;
        }
    });
}

TEST_F(CharadesCanvas, ClockTurnsGoldForTheLastTenSeconds) {
    english([&] {
        struct Case {
            double remaining;
            std::string text;
            double size;
            bool gold;
        };
        for (Case each : {Case{65.2, "1:06", 26, false}, Case{10.5, "0:11", 26, false}, Case{10, "0:10", 29.12, true},
                          Case{9.25, "0:10", 28.34, true}, Case{0, "0:00", 29.12, true}}) {
            Play play = play_in(Phase::Playing);
            play.round->round_length = 100;
            play.round->elapsed = 100 - each.remaining;
            std::vector<Drawn> texts = texts_of(drawn(play));
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts[0].text, each.text);
            EXPECT_NEAR(texts[0].size, each.size, 1e-9) << each.remaining;
            EXPECT_EQ(texts[0].colour == (Rgba{1.0, 0.85, 0.3, 1.0}), each.gold) << each.remaining;
        }
    });
}

TEST_F(CharadesCanvas, CardWordBannerAndRoundOver) {
    english([&] {
        Play play = play_in(Phase::Playing);
        play.round->cards = {"Let sleeping dogs lie", "Owl"};
        std::vector<Drawn> texts = texts_of(drawn(play));
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1].text, "Let sleeping");
        EXPECT_EQ(texts[2].text, "dogs lie");
        EXPECT_NEAR((texts[1].y + texts[2].y) / 2, 300, 1e-9) << "the two lines centre on the box";

        // Every card answered: the clock and no word.
        play.round->answers = {{"Let sleeping dogs lie", false}, {"Owl", false}};
        play.round->dealt = 2;
        EXPECT_EQ(texts_of(drawn(play)).size(), 1u);

        // The banner: no clock; its text on one line at the one-line size even when it would split.
        play.banner = Banner::Correct;
        play.banner_word = "Owl";
        std::vector<Drawn> banner = texts_of(drawn(play));
        ASSERT_EQ(banner.size(), 2u);
        EXPECT_EQ(banner[0].text, "CORRECT!");
        EXPECT_DOUBLE_EQ(banner[0].size, std::fmin(0.8 * 400 / 4.0, 0.3 * 600));
        EXPECT_EQ(banner[1].text, "Owl");

        play.phase = Phase::RoundOver;
        EXPECT_EQ(texts_of(drawn(play))[0].text, "OUT OF CARDS!");
        play.round->elapsed = play.round->round_length;
        EXPECT_EQ(texts_of(drawn(play))[0].text, "TIME'S UP!");
        play.round.reset();
        EXPECT_EQ(texts_of(drawn(play))[0].text, "TIME'S UP!");
    });
}

TEST_F(CharadesCanvas, TurnsWithTheDeviceOnlyWhileTiltingInPortrait) {
    Play play = play_in(Phase::Playing);
    play.tilt_active = true;
    play.quadrant = 1;
    canvas::Painter portrait = drawn(play, 400, 600);
    const auto* turn = portrait.commands[4].get_if<canvas::Transform>();
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->b, 1);
    EXPECT_EQ(turn->c, -1);
    canvas::Painter landscape = drawn(play, 600, 400);
    EXPECT_EQ(landscape.commands[4].get_if<canvas::Transform>()->b, 0);
    EXPECT_EQ(landscape.commands[4].get_if<canvas::Transform>()->a, 1);
}

TEST_F(CharadesCanvas, HomeTileFollowsTheWidthAndTheLocale) {
    english([&] {
        canvas::Painter empty;
        draw_home_tile(empty, 0, 0, "Giraffe");
        canvas::Painter tile;
        draw_home_tile(tile, 200, 100, "Giraffe");
        ASSERT_EQ(tile.commands.size(), empty.commands.size()) << "the same commands before the first size";
        std::vector<Drawn> word = texts_of(tile);
        ASSERT_EQ(word.size(), 1u);
        EXPECT_EQ(word[0].text, "Giraffe");
        EXPECT_DOUBLE_EQ(word[0].size, 0.3 * 0.4 * 200);
        EXPECT_LT(tile.commands.size(), 30u) << "a cheap tile";
    });
}

TEST_F(CharadesCanvas, TheGlowFromTheCanvassKeptLayerIsTheGlowDrawnWhole) {
    english([&] {
        Play play = open_play("en", Settings{.instructions_shown = true}, {}, {});
        (void)play.start_deck("animals", 5);
        (void)play.start_countdown();
        (void)play.start_play();
        ASSERT_TRUE(play.round);
        play.round->elapsed = 12;
        gamekit::test::LayeredCanvas canvas(300, 200);
        auto board = [&](canvas::Painter& painter, double width, double height) {
            draw_play_canvas(painter, play, width, height, kHalfEm);
        };
        double width = 300;
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(board, width, 200), 0);
            EXPECT_EQ(canvas.frame_at(board, width, 200), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the glow painted", 1);
        play.round->elapsed = 13.5;
        two_frames("the clock running over it: the glow kept", 1);
        (void)play.answer(false);
        two_frames("the banner's colour: the glow painted anew", 2);
        width = 260;
        two_frames("the window resized: painted anew", 3);
        EXPECT_GT(canvas.inked(), 50000);
    });
}

}  // namespace
}  // namespace charades
