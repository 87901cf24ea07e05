#include "impostor/draw.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gamekit/canvas.hpp"
#include "gamekit_testing/layered_frames.hpp"

namespace impostor {
namespace {

namespace canvas = qel_pieces::canvas;

template <class Command>
std::vector<const Command*> all_of(const canvas::Painter& painter) {
    std::vector<const Command*> found;
    for (const auto& command : painter.commands) {
        if (const auto* c = command.get_if<Command>()) found.push_back(c);
    }
    return found;
}

Game round_of(std::uint64_t players, std::uint64_t impostor) {
    Game game = Game::new_game(players, 1);
    game.impostors = {impostor};
    game.word = "Lighthouse";
    game.category = "Places";
    return game;
}

const CardTexts kTexts{"Hold to reveal", "You are the impostor!"};

TEST(ImpostorWrappedText, ShrinksLongWordsAndStacksLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        std::vector<double> sizes;
    };
    const Case cases[] = {
        {"twelve characters keep the largest size", "Refrigerator", {"Refrigerator"}, {36}},
        {"twenty characters alone are shrunk", "Supercalifragilistic", {"Supercalifragilistic"}, {300 / 12.4}},
        {"two words past the limit take two lines", "Hot chocolate!", {"Hot", "chocolate!"}, {36, 36}},
        {"runs of any white space are one gap", " a\u00a0\tb\u3000 ", {"a b"}, {36}},
        {"nothing is one empty line", "   ", {""}, {36}},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        draw_wrapped_text(painter, c.text, kWhite, 328, 100, 36);
        auto texts = all_of<canvas::DrawText>(painter);
        ASSERT_EQ(texts.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->text, c.lines[i]) << c.name;
            EXPECT_NEAR(texts[i]->size, c.sizes[i], 1e-9) << c.name;
            EXPECT_EQ(texts[i]->x, 164) << c.name;
        }
        if (texts.size() == 2) {
            EXPECT_NEAR(texts[0]->y, 100 - 0.6 * 36, 1e-9);
            EXPECT_NEAR(texts[1]->y, 100 + 0.6 * 36, 1e-9);
        }
    }
    // The limit counts characters, not bytes: thirteen accented letters are one line.
    EXPECT_EQ(wrap_words("éééééé éééééé", 13), std::vector<std::string>{"éééééé éééééé"});
    EXPECT_EQ(wrap_words("éééééé éééééé", 12), (std::vector<std::string>{"éééééé", "éééééé"}));
}

TEST(ImpostorBackdrop, PlayerColourWhileRevealingAccentAndMarksOtherwise) {
    Game game = round_of(6, 0);
    game.turn = 5;
    canvas::Painter reveal;
    draw_backdrop(reveal, 400, 800, game);
    ASSERT_EQ(reveal.commands.size(), 1u);
    EXPECT_EQ(reveal.commands[0].get_if<canvas::Fill>()->paint, canvas::Paint(canvas::rgb(0x10, 0xAF, 0xD0)));

    for (Phase phase : {Phase::Discussion, Phase::Voting, Phase::Result}) {
        game.phase = phase;
        canvas::Painter other;
        draw_backdrop(other, 400, 800, game);
        ASSERT_EQ(other.commands.size(), 13u);
        EXPECT_EQ(other.commands[0].get_if<canvas::Fill>()->paint, canvas::Paint(kAccent));
        auto marks = all_of<canvas::DrawText>(other);
        EXPECT_EQ(marks[4]->x, 200);
        EXPECT_NEAR(marks[11]->y, 0.9 * 800, 1e-9);
        EXPECT_EQ(marks[11]->size, 120);
    }
}

TEST(ImpostorRevealCard, BackUntilHeldHalfTurnedThenTheSecret) {
    Game crew = round_of(6, 0);
    crew.turn = 5;
    canvas::Painter back;
    draw_reveal_card(back, 300, 400, crew, true, kTexts);
    ASSERT_EQ(all_of<canvas::BeginLayer>(back).size(), 1u) << "the card is one layer the canvas keeps";
    EXPECT_NE(back.commands.front().get_if<canvas::BeginLayer>(), nullptr);
    EXPECT_NE(back.commands.back().get_if<canvas::EndLayer>(), nullptr);
    EXPECT_EQ(all_of<canvas::Fill>(back).size(), 2u) << "the base and the stripes";
    auto back_texts = all_of<canvas::DrawText>(back);
    ASSERT_EQ(back_texts.size(), 2u) << "the question mark and the hold text";
    EXPECT_EQ(back_texts[0]->text, "?");

    crew.holding = true;
    crew.reveal_progress = 0.4;
    canvas::Painter turning;
    draw_reveal_card(turning, 300, 400, crew, true, kTexts);
    EXPECT_EQ(turning.commands, back.commands) << "under half way the back still shows";

    crew.reveal_progress = 0.5;
    canvas::Painter face;
    draw_reveal_card(face, 300, 400, crew, true, kTexts);
    auto fills = all_of<canvas::Fill>(face);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1]->paint, canvas::Paint(canvas::rgb(0x10, 0x33, 0x3B)));
    auto word = all_of<canvas::DrawText>(face);
    ASSERT_EQ(word.size(), 1u);
    EXPECT_EQ(word[0]->text, "Lighthouse");
    EXPECT_EQ(word[0]->y, 200);

    Game impostor = crew;
    impostor.turn = 0;
    for (bool hint : {false, true}) {
        canvas::Painter role;
        draw_reveal_card(role, 300, 400, impostor, hint, kTexts);
        std::vector<std::string> lines;
        for (const auto* text : all_of<canvas::DrawText>(role)) lines.push_back(text->text);
        std::vector<std::string> expected = {"You are the", "impostor!"};
        if (hint) expected.push_back("Places");
        EXPECT_EQ(lines, expected) << hint;
        EXPECT_EQ(role.commands.size(), 2 + 2 + 6 + expected.size()) << "the layer, base, face, emblem and texts";
    }
}

TEST(ImpostorDrawings, RingEmblemAndTileAtAnySize) {
    canvas::Painter none;
    draw_vote_ring(none, 200, 80, std::nullopt, 1);
    draw_vote_ring(none, 200, 80, 2, 1);
    EXPECT_TRUE(none.commands.empty());
    canvas::Painter ring;
    draw_vote_ring(ring, 200, 80, 1, 1);
    ASSERT_EQ(ring.commands.size(), 1u);
    const auto* stroke = ring.commands[0].get_if<canvas::Stroke>();
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->shape, canvas::Shape::rounded_rect(16, 3, 3, 194, 74));
    EXPECT_EQ(stroke->style.width, 5);

    canvas::Painter emblem;
    draw_result_emblem(emblem, 300, 72);
    ASSERT_EQ(emblem.commands.size(), 6u);
    const double s = 0.42 * 72;
    EXPECT_EQ(all_of<canvas::Fill>(emblem)[0]->shape,
              canvas::Shape::rounded_rect(0.2 * s, 150 - 0.8 * s, 36 - 0.2 * s, 1.6 * s, 1.1 * s));

    // No size yet: the whole list with zero geometry.
    canvas::Painter tile;
    draw_tile_art(tile, 0, 0);
    EXPECT_EQ(tile.commands.size(), 7u);
    canvas::Painter card;
    draw_reveal_card(card, 0, 0, round_of(3, 0), false, kTexts);
    EXPECT_EQ(card.commands.size(), 2u + 1u + 1u + 1u + 3u) << "no room: a word a line";
}

// The back's stripes are filled as one outline: each pixel as sixty stroked lines with round ends
// lay it, one after another, at a size where their ends show on the card and at a fractional one.
TEST(ImpostorRevealCard, TheBacksStripesLayEveryPixelAsStrokedLinesWould) {
    Game crew = round_of(6, 0);
    for (const auto& [width, height] : {std::pair{300, 400}, std::pair{517, 263}}) {
        canvas::Painter back;
        draw_reveal_card(back, width, height + 0.4, crew, true, kTexts);
        canvas::Painter stroked;
        for (const canvas::DrawCommand& command : back.commands) {
            const auto* fill = command.get_if<canvas::Fill>();
            if (fill == nullptr || fill->shape.kind != canvas::Shape::Kind::Path) {
                stroked.commands.push_back(command);
                continue;
            }
            for (int i = -20; i <= 39; ++i) {
                gamekit::stroke_line(stroked, canvas::Rgba{1, 1, 1, 0.025}, 24.0 * i, 0, 24.0 * i - (height + 0.4),
                                     height + 0.4, 12);
            }
        }
        ASSERT_EQ(stroked.commands.size(), back.commands.size() + 59);
        EXPECT_EQ(gamekit::test::pixels_of(back, width, height), gamekit::test::pixels_of(stroked, width, height))
            << width << " × " << height;
    }
}

}  // namespace
}  // namespace impostor
