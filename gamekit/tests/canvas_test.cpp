#include "gamekit/canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace canvas = qel_pieces::canvas;
using gamekit::PLAYER_COLORS;
using gamekit::Rgba;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Rgba kInk{0.25, 0.5, 0.75, 1};

// One command reduced to a name and its numbers, so that expected lists read as a table. Strokes
// carry their geometry, then width, cap, join and miter limit, then the colour; fills their
// geometry and the colour; texts their position, size, weight and alignments, then the colour.
struct Summary {
    std::string what;
    std::vector<double> numbers;
};

std::vector<double> geometry(const canvas::Shape& shape, std::string& what) {
    switch (shape.kind) {
        case canvas::Shape::Kind::Rect: {
            const auto& rect = std::get<canvas::Rect>(shape.payload);
            what += " rect";
            return {rect.x, rect.y, rect.width, rect.height};
        }
        case canvas::Shape::Kind::RoundedRect: {
            const auto& rounded = std::get<canvas::Shape::RoundedRect>(shape.payload);
            what += " rounded";
            return {rounded.rect.x, rounded.rect.y, rounded.rect.width, rounded.rect.height, rounded.radius};
        }
        case canvas::Shape::Kind::Ellipse: {
            const auto& rect = std::get<canvas::Shape::Ellipse>(shape.payload).rect;
            what += " ellipse";
            return {rect.x, rect.y, rect.width, rect.height};
        }
        case canvas::Shape::Kind::Line: {
            const auto& line = std::get<canvas::Shape::Line>(shape.payload);
            what += " line";
            return {line.x1, line.y1, line.x2, line.y2};
        }
        case canvas::Shape::Kind::Path: {
            std::vector<double> numbers;
            what += " path";
            for (const canvas::PathEl& element : std::get<canvas::Path>(shape.payload).elements) {
                what += element.kind == canvas::PathEl::Kind::MoveTo   ? " M"
                        : element.kind == canvas::PathEl::Kind::LineTo ? " L"
                                                                       : " ?";
                for (std::size_t i = 0; i < element.value_count(); ++i) numbers.push_back(element.values[i]);
            }
            return numbers;
        }
        default:
            what += " other";
            return {};
    }
}

void append_colour(std::vector<double>& numbers, const canvas::Paint& paint) {
    const auto* colour = std::get_if<canvas::Color>(&paint.payload);
    if (colour == nullptr || !colour->is_literal()) {
        numbers.push_back(-1);  // not a literal colour: never matches an expectation
        return;
    }
    const auto& rgba = std::get<Rgba>(colour->payload);
    numbers.insert(numbers.end(), {rgba.red, rgba.green, rgba.blue, rgba.alpha});
}

Summary summarize(const canvas::DrawCommand& command) {
    Summary summary;
    if (const auto* fill = command.get_if<canvas::Fill>()) {
        summary.what = "fill";
        summary.numbers = geometry(fill->shape, summary.what);
        append_colour(summary.numbers, fill->paint);
    } else if (const auto* stroke = command.get_if<canvas::Stroke>()) {
        summary.what = "stroke";
        summary.numbers = geometry(stroke->shape, summary.what);
        summary.numbers.insert(summary.numbers.end(), {stroke->style.width, double(stroke->style.cap),
                                                       double(stroke->style.join), stroke->style.miter_limit});
        // Both styles are solid.
        if (!stroke->style.dashes.empty() || stroke->style.dash_offset != 0) summary.what += " dashed";
        append_colour(summary.numbers, stroke->paint);
    } else if (const auto* text = command.get_if<canvas::DrawText>()) {
        summary.what = "text '" + text->text + "'" + (text->family ? " family" : "") + (text->italic ? " italic" : "");
        summary.numbers = {text->x,
                           text->y,
                           text->size,
                           double(text->weight),
                           double(text->horizontal_alignment),
                           double(text->vertical_alignment),
                           text->color.red,
                           text->color.green,
                           text->color.blue,
                           text->color.alpha};
    } else if (command.get_if<canvas::Save>() != nullptr) {
        summary.what = "save";
    } else if (command.get_if<canvas::Restore>() != nullptr) {
        summary.what = "restore";
    } else if (const auto* layer = command.get_if<canvas::BeginLayer>()) {
        summary.what = "layer";
        summary.numbers = {layer->bounds.x, layer->bounds.y, layer->bounds.width, layer->bounds.height};
    } else if (command.get_if<canvas::EndLayer>() != nullptr) {
        summary.what = "end layer";
    } else if (const auto* transform = command.get_if<canvas::Transform>()) {
        summary.what = "transform";
        summary.numbers = {transform->a, transform->b, transform->c, transform->d, transform->e, transform->f};
    } else {
        summary.what = "unexpected";
    }
    return summary;
}

void expect_commands(const canvas::DrawCommands& actual, const std::vector<Summary>& expected,
                     const std::string& label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        Summary got = summarize(actual[i]);
        EXPECT_EQ(got.what, expected[i].what) << label << ", command " << i;
        ASSERT_EQ(got.numbers.size(), expected[i].numbers.size()) << label << ", command " << i;
        for (std::size_t k = 0; k < got.numbers.size(); ++k) {
            EXPECT_NEAR(got.numbers[k], expected[i].numbers[k], 1e-9) << label << ", command " << i << ", number " << k;
        }
    }
}

// Lines, texts, discs and glyphs ------------------------------------------------------------------

TEST(CanvasHelpers, EachHelperAppendsItsCommands) {
    struct Case {
        std::string name;
        std::function<void(canvas::Painter&)> draw;
        std::vector<Summary> expected;
    };
    const std::vector<Case> cases = {
        {"line",
         [](canvas::Painter& p) { gamekit::stroke_line(p, kInk, 1, 2, 30, 40, 3); },
         {{"stroke line", {1, 2, 30, 40, 3, 1, 0, 10, 0.25, 0.5, 0.75, 1}}}},
        {"text, bold, centred on the point",
         [](canvas::Painter& p) { gamekit::draw_centered_text(p, "Hi", kInk, 50, 60, 18); },
         {{"text 'Hi'", {50, 60, 18, 6, 1, 1, 0.25, 0.5, 0.75, 1}}}},
        {"empty text still appended",
         [](canvas::Painter& p) { gamekit::draw_centered_text(p, "", kInk, 5, 6, 12); },
         {{"text ''", {5, 6, 12, 6, 1, 1, 0.25, 0.5, 0.75, 1}}}},
        {"disc",
         [](canvas::Painter& p) { gamekit::fill_circle(p, kInk, 10, 20, 5); },
         {{"fill ellipse", {5, 15, 10, 10, 0.25, 0.5, 0.75, 1}}}},
        {"check 20: width 2.4",
         [](canvas::Painter& p) { gamekit::draw_check_glyph(p, kInk, 100, 50, 20); },
         {{"stroke path M L L", {92, 50.5, 97.5, 56.5, 108.5, 44, 2.4, 1, 1, 10, 0.25, 0.5, 0.75, 1}}}},
        {"cross 10: minimum width 1.5",
         [](canvas::Painter& p) { gamekit::draw_cross_glyph(p, kInk, 0, 0, 10); },
         {{"stroke line", {-3.5, -3.5, 3.5, 3.5, 1.5, 1, 1, 10, 0.25, 0.5, 0.75, 1}},
          {"stroke line", {-3.5, 3.5, 3.5, -3.5, 1.5, 1, 1, 10, 0.25, 0.5, 0.75, 1}}}},
        {"pause 24 as on the top bar: ring, bars at x ± 3 from y ∓ 4.8",
         [](canvas::Painter& p) { gamekit::draw_pause_glyph(p, kInk, 22, 22, 24); },
         {{"stroke ellipse", {10, 10, 24, 24, 2.88, 1, 1, 10, 0.25, 0.5, 0.75, 1}},
          {"stroke line", {19, 17.2, 19, 26.8, 2.88, 1, 1, 10, 0.25, 0.5, 0.75, 1}},
          {"stroke line", {25, 17.2, 25, 26.8, 2.88, 1, 1, 10, 0.25, 0.5, 0.75, 1}}}},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        c.draw(painter);
        expect_commands(painter.commands, c.expected, c.name);
    }
}

TEST(CanvasHelpers, HelpersAppendAfterWhatIsThereAndKeepNoState) {
    canvas::Painter painter;
    canvas::save(painter);
    gamekit::draw_pause_glyph(painter, kInk, 22, 22, 24);
    gamekit::draw_confetti(painter, 300, 400, 1.25);
    ASSERT_EQ(painter.commands.size(), 1u + 3u + 240u);
    EXPECT_NE(painter.commands[0].get_if<canvas::Save>(), nullptr);

    // The same calls into a fresh list, in the opposite order, give the same commands.
    canvas::Painter confetti;
    gamekit::draw_confetti(confetti, 300, 400, 1.25);
    canvas::Painter glyph;
    gamekit::draw_pause_glyph(glyph, kInk, 22, 22, 24);
    EXPECT_TRUE(std::equal(glyph.commands.begin(), glyph.commands.end(), painter.commands.begin() + 1));
    EXPECT_TRUE(std::equal(confetti.commands.begin(), confetti.commands.end(), painter.commands.begin() + 4));
}

TEST(CanvasHelpers, JoystickBaseAndClampedScaledKnob) {
    const Rgba player = PLAYER_COLORS[1];
    const std::vector<double> black = {0, 0, 0, 1};
    const std::vector<double> colour = {player.red, player.green, player.blue, 1};
    const std::vector<double> shade = {0.7 * player.red, 0.7 * player.green, 0.7 * player.blue, 1};
    auto disc = [](double cx, double cy, double r, const std::vector<double>& rgba) {
        Summary summary{"fill ellipse", {cx - r, cy - r, 2 * r, 2 * r}};
        summary.numbers.insert(summary.numbers.end(), rgba.begin(), rgba.end());
        return summary;
    };
    struct Case {
        std::string name;
        double s, dx, dy;
        double knob_x, knob_y;
    };
    const std::vector<Case> cases = {
        {"stick at rest: knob on the base", 1, 0, 0, 100, 100},
        {"stick (30, 40) clamped to 13 and scaled by 2", 2, 30, 40, 115.6, 120.8},
        {"short stick is not lengthened", 1, 3, -4, 103, 96},
        {"stick shorter than one unit moves as given", 1, 0.5, 0, 100.5, 100},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        gamekit::draw_joystick(painter, player, 100, 100, c.s, c.dx, c.dy);
        expect_commands(painter.commands,
                        {disc(100, 100, 44 * c.s, black), disc(100, 100, 39 * c.s, colour),
                         disc(c.knob_x, c.knob_y, 32 * c.s, shade), disc(c.knob_x, c.knob_y, 27 * c.s, colour),
                         disc(c.knob_x, c.knob_y, 21 * c.s, black)},
                        c.name);
    }
}

TEST(CanvasHelpers, LabelledJoystickIsOneLayerHoldingItsDiscsAndLabel) {
    const Rgba player = PLAYER_COLORS[2];
    const double bold = double(canvas::FontWeight::Bold);
    struct Case {
        std::string name;
        double s, dx, dy;
    };
    const std::vector<Case> cases = {
        {"at rest", 1, 0, 0},
        {"knob pushed as far as it goes, scale 2", 2, -30, 40},
        {"negative scale: an empty layer at the centre", -2, 30, 40},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        gamekit::draw_labelled_joystick(painter, player, 100, 200, c.s, c.dx, c.dy, "P1");
        canvas::Painter discs;
        gamekit::draw_joystick(discs, player, 100, 200, std::fmax(c.s, 0.0), c.dx, c.dy);
        const double s = std::fmax(c.s, 0.0);
        std::vector<Summary> expected = {{"layer", {100 - 60 * s, 200 - 46 * s, 120 * s, 92 * s}}};
        for (const auto& command : discs.commands) expected.push_back(summarize(command));
        expected.push_back(
            {"text 'P1'", {100, 200, 14 * s, bold, 1, 1, player.red, player.green, player.blue, player.alpha}});
        expected.push_back({"end layer", {}});
        expect_commands(painter.commands, expected, c.name);
        // Whatever the stick, every disc lies within the layer: nothing of it is cut off its picture.
        for (const auto& command : discs.commands) {
            const canvas::Rect disc =
                std::get<canvas::Shape::Ellipse>(command.get_if<canvas::Fill>()->shape.payload).rect;
            const std::vector<double>& layer = expected.front().numbers;
            EXPECT_GE(disc.x, layer[0]) << c.name;
            EXPECT_GE(disc.y, layer[1]) << c.name;
            EXPECT_LE(disc.x + disc.width, layer[0] + layer[2]) << c.name;
            EXPECT_LE(disc.y + disc.height, layer[1] + layer[3]) << c.name;
        }
    }
}

// Celebration and confetti ------------------------------------------------------------------------

TEST(CanvasHelpers, PlayerColoursAreTheFourPartyColours) {
    const std::vector<std::vector<int>> bytes = {
        {0xFF, 0x61, 0x5D}, {0x05, 0xBB, 0xDC}, {0x80, 0xCB, 0x3D}, {0xFF, 0xC3, 0x32}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(PLAYER_COLORS[i].red, bytes[i][0] / 255.0) << i;
        EXPECT_DOUBLE_EQ(PLAYER_COLORS[i].green, bytes[i][1] / 255.0) << i;
        EXPECT_DOUBLE_EQ(PLAYER_COLORS[i].blue, bytes[i][2] / 255.0) << i;
        EXPECT_EQ(PLAYER_COLORS[i].alpha, 1.0) << i;
    }
}

TEST(CanvasHelpers, CelebrationGlowsOnlyForOneWinnerAndThenDrawsTheConfetti) {
    constexpr double kWidth = 320;
    constexpr double kHeight = 480;
    struct Case {
        std::string name;
        std::vector<std::size_t> winners;
        double t;
        std::optional<double> glow_alpha;
    };
    const std::vector<Case> cases = {
        {"one winner at the start: glow of alpha 0", {2}, 0, 0.0},
        {"halfway through the fade", {2}, 0.14, 0.19},
        {"fade complete", {2}, 0.28, 0.38},
        {"long after", {3}, 30, 0.38},
        {"time before the end counts as 0", {0}, -1, 0.0},
        {"time not a number counts as 0", {1}, kNaN, 0.0},
        {"shared win", {0, 1}, 1, std::nullopt},
        {"no winner", {}, 1, std::nullopt},
        {"index above 3", {5}, 1, std::nullopt},
        {"index 4", {4}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        gamekit::draw_celebration(painter, c.winners, kWidth, kHeight, c.t);
        canvas::Painter confetti;
        gamekit::draw_confetti(confetti, kWidth, kHeight, c.t);
        std::size_t glow = c.glow_alpha ? 1 : 0;
        ASSERT_EQ(painter.commands.size(), glow + 240u) << c.name;
        EXPECT_TRUE(std::equal(confetti.commands.begin(), confetti.commands.end(), painter.commands.begin() + glow))
            << c.name;
        if (c.glow_alpha) {
            const Rgba& player = PLAYER_COLORS[c.winners[0]];
            expect_commands(
                {painter.commands[0]},
                {{"fill rect", {0, 0, kWidth, kHeight, player.red, player.green, player.blue, *c.glow_alpha}}}, c.name);
        }
    }
}

// The piece of index `i`: its transform and its fill, from a confetti list.
struct Piece {
    canvas::Transform transform;
    canvas::Fill fill;
};
Piece piece(const canvas::DrawCommands& commands, std::size_t i) {
    return Piece{*commands.at(4 * i + 1).get_if<canvas::Transform>(), *commands.at(4 * i + 2).get_if<canvas::Fill>()};
}

TEST(CanvasHelpers, ConfettiPiecesArePlacedRotatedAndColouredByIndexAndTime) {
    canvas::Painter painter;
    gamekit::draw_confetti(painter, 300, 600, 0);
    ASSERT_EQ(painter.commands.size(), 240u);
    for (std::size_t i = 0; i < 60; ++i) {
        expect_commands({painter.commands[4 * i], painter.commands[4 * i + 3]}, {{"save", {}}, {"restore", {}}},
                        "piece " + std::to_string(i));
        const Rgba& colour = PLAYER_COLORS[i % 4];
        expect_commands({painter.commands[4 * i + 2]},
                        {{"fill rounded", {-2, -4, 4, 8, 1, colour.red, colour.green, colour.blue, colour.alpha}}},
                        "piece " + std::to_string(i));
    }
    expect_commands({painter.commands[1]}, {{"transform", {1, 0, 0, 1, 0, 0}}}, "piece 0 at t 0: origin, unrotated");
    EXPECT_EQ(piece(painter.commands, 5).fill.paint, canvas::Paint(PLAYER_COLORS[1]));
    // Piece 1 at t 0: golden-ratio column, 0.137 of the height, turned 37 degrees.
    expect_commands({painter.commands[5]},
                    {{"transform",
                      {0.79863551004729283, 0.60181502315204827, -0.60181502315204827, 0.79863551004729283,
                       185.410196625 + 12 * 0.8414709848078965, 0.137 * 600}}},
                    "piece 1 at t 0");

    // Half a second later piece 2 has turned (74 + 50) degrees and fallen 0.24 of the height.
    canvas::Painter later;
    gamekit::draw_confetti(later, 300, 600, 0.5);
    expect_commands({later.commands[9]},
                    {{"transform",
                      {-0.5591929034707468, 0.8290375725550417, -0.8290375725550417, -0.5591929034707468,
                       std::fmod(0.61803398875 * 2, 1) * 300 + 12 * std::sin(3.0), (0.274 + 0.24) * 600}}},
                    "piece 2 at t 0.5");
}

TEST(CanvasHelpers, ConfettiStaysOnTheCanvasAndWrapsEveryFallPeriod) {
    constexpr double kWidth = 320;
    constexpr double kHeight = 480;
    constexpr double kPeriod = 1 / 0.48;
    for (int step = 0; step < 40; ++step) {
        double t = 0.37 * step;
        canvas::Painter now;
        gamekit::draw_confetti(now, kWidth, kHeight, t);
        canvas::Painter next_fall;
        gamekit::draw_confetti(next_fall, kWidth, kHeight, t + kPeriod);
        for (std::size_t i = 0; i < 60; ++i) {
            const canvas::Transform& at = piece(now.commands, i).transform;
            // Origins sway at most 12 beyond the sides and stay within the height.
            EXPECT_GE(at.e, -12) << "t " << t << " piece " << i;
            EXPECT_LE(at.e, kWidth + 12) << "t " << t << " piece " << i;
            EXPECT_GE(at.f, 0) << "t " << t << " piece " << i;
            EXPECT_LT(at.f, kHeight) << "t " << t << " piece " << i;
            // A pure rotation: the piece keeps its 4 by 8 size.
            EXPECT_NEAR(at.a * at.a + at.b * at.b, 1, 1e-12);
            EXPECT_EQ(at.c, -at.b);
            EXPECT_EQ(at.d, at.a);
            // One fall later the piece is back at the same height (modulo rounding at the wrap).
            double y_later = piece(next_fall.commands, i).transform.f;
            double gap = std::fabs(y_later - at.f);
            EXPECT_TRUE(gap < 1e-6 || std::fabs(gap - kHeight) < 1e-6) << "t " << t << " piece " << i;
        }
    }
}

// Bad sizes ---------------------------------------------------------------------------------------

TEST(CanvasHelpers, SizesThatAreNegativeOrNotANumberCountAsZero) {
    struct Case {
        std::string name;
        std::function<void(canvas::Painter&)> draw;
        std::vector<Summary> expected;
    };
    const std::vector<Case> cases = {
        {"negative radius",
         [](canvas::Painter& p) { gamekit::fill_circle(p, kInk, 10, 20, -5); },
         {{"fill ellipse", {10, 20, 0, 0, 0.25, 0.5, 0.75, 1}}}},
        {"radius NaN",
         [](canvas::Painter& p) { gamekit::fill_circle(p, kInk, 10, 20, kNaN); },
         {{"fill ellipse", {10, 20, 0, 0, 0.25, 0.5, 0.75, 1}}}},
        {"line width NaN",
         [](canvas::Painter& p) { gamekit::stroke_line(p, kInk, 0, 0, 1, 1, kNaN); },
         {{"stroke line", {0, 0, 1, 1, 0, 1, 0, 10, 0.25, 0.5, 0.75, 1}}}},
        {"negative text size",
         [](canvas::Painter& p) { gamekit::draw_centered_text(p, "x", kInk, 1, 2, -3); },
         {{"text 'x'", {1, 2, 0, 6, 1, 1, 0.25, 0.5, 0.75, 1}}}},
        {"glyph size NaN: a dot of the minimum width",
         [](canvas::Painter& p) { gamekit::draw_check_glyph(p, kInk, 4, 5, kNaN); },
         {{"stroke path M L L", {4, 5, 4, 5, 4, 5, 1.5, 1, 1, 10, 0.25, 0.5, 0.75, 1}}}},
        {"negative glyph size is not mirrored",
         [](canvas::Painter& p) { gamekit::draw_cross_glyph(p, kInk, 4, 5, -20); },
         {{"stroke line", {4, 5, 4, 5, 1.5, 1, 1, 10, 0.25, 0.5, 0.75, 1}},
          {"stroke line", {4, 5, 4, 5, 1.5, 1, 1, 10, 0.25, 0.5, 0.75, 1}}}},
        {"negative joystick scale",
         [](canvas::Painter& p) {
             gamekit::draw_joystick(p, {0, 0, 0, 1}, 7, 8, -2, 30, 40);
         },
         {{"fill ellipse", {7, 8, 0, 0, 0, 0, 0, 1}},
          {"fill ellipse", {7, 8, 0, 0, 0, 0, 0, 1}},
          {"fill ellipse", {7, 8, 0, 0, 0, 0, 0, 1}},
          {"fill ellipse", {7, 8, 0, 0, 0, 0, 0, 1}},
          {"fill ellipse", {7, 8, 0, 0, 0, 0, 0, 1}}}},
        {"celebration glow on a canvas of NaN by negative size",
         [](canvas::Painter& p) {
             std::vector<std::size_t> winner = {0};
             gamekit::draw_celebration(p, winner, kNaN, -10, 1);
             p.commands.resize(1);
         },
         {{"fill rect", {0, 0, 0, 0, PLAYER_COLORS[0].red, PLAYER_COLORS[0].green, PLAYER_COLORS[0].blue, 0.38}}}},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        c.draw(painter);
        expect_commands(painter.commands, c.expected, c.name);
    }

    // Confetti on such a canvas keeps all 60 pieces, on the top edge, swaying around the left.
    canvas::Painter painter;
    gamekit::draw_confetti(painter, kNaN, -100, 2);
    ASSERT_EQ(painter.commands.size(), 240u);
    for (std::size_t i = 0; i < 60; ++i) {
        const canvas::Transform& at = piece(painter.commands, i).transform;
        EXPECT_LE(std::fabs(at.e), 12) << i;
        EXPECT_EQ(at.f, 0) << i;
    }
}

}  // namespace
