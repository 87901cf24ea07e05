#include "sudoku/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model_fixture.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"
#include "sudoku/texts.hpp"

namespace sudoku {
namespace {

namespace canvas = qel_pieces::canvas;
using namespace testing_support;

canvas::DrawCommands cell_list(const Game& game, std::size_t cell, DigitFont font = DigitFont::Atkinson) {
    Painter painter;
    draw_cell(painter, game, cell, 40, 40, font);
    return painter.commands;
}

canvas::DrawCommands key_list(const Game& game, std::uint8_t digit) {
    Painter painter;
    draw_key(painter, game, digit, 64, 64, DigitFont::Atkinson);
    return painter.commands;
}

std::vector<canvas::DrawText> texts(const canvas::DrawCommands& commands) {
    std::vector<canvas::DrawText> found;
    for (const canvas::DrawCommand& command : commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) found.push_back(*text);
    }
    return found;
}

Rgba fill_colour(const canvas::DrawCommand& command) {
    const auto* fill = command.get_if<canvas::Fill>();
    EXPECT_TRUE(fill);
    if (fill == nullptr) return {};
    const auto* colour = std::get_if<canvas::Color>(&fill->paint.payload);
    EXPECT_TRUE(colour);
    return colour != nullptr ? colour->resolve_in(canvas::Theme{}) : Rgba{};
}

canvas::Rect fill_rect(const canvas::DrawCommand& command) {
    const auto* fill = command.get_if<canvas::Fill>();
    if (fill == nullptr) return {};
    if (const auto* rect = std::get_if<canvas::Rect>(&fill->shape.payload)) return *rect;
    if (const auto* rounded = std::get_if<canvas::Shape::RoundedRect>(&fill->shape.payload)) return rounded->rect;
    return {};
}

std::string plain(std::string text) { return qel_localization::without_isolation_marks(std::move(text)); }

// A cell of the same row as `cell`, other than it, that holds `digit`, or none.
std::optional<std::size_t> elsewhere_with(const Game& game, std::size_t cell, std::uint8_t digit, bool peer) {
    for (std::size_t other = 0; other < kCells; ++other) {
        if (other == cell || game.values[other] != digit) continue;
        bool shares = std::ranges::find(peers_of(cell), other) != peers_of(cell).end();
        if (shares == peer) return other;
    }
    return std::nullopt;
}

TEST(CellDrawing, BackgroundsByTheSelection) {
    constexpr Rgba kPlain{0.08, 0.1, 0.18, 1};
    constexpr Rgba kSelected{0.25, 0.45, 0.85, 0.65};
    constexpr Rgba kSameDigit{0.2, 0.4, 0.75, 0.4};
    constexpr Rgba kPeer{0.14, 0.18, 0.32, 0.7};
    Game medium = game_on(Difficulty::Medium);
    const std::size_t given = first_given(medium);
    const std::uint8_t digit = medium.values[given];
    const std::size_t same_far = *elsewhere_with(medium, given, digit, false);
    const std::size_t empty = open_cells(medium)[0];
    const std::size_t empty_peer = peers_of(empty)[0];
    // An empty cell outside the row, column and box of `cell`.
    auto far_from = [&](std::size_t cell) {
        for (std::size_t other : open_cells(medium)) {
            if (other != cell && std::ranges::find(peers_of(cell), other) == peers_of(cell).end()) return other;
        }
        return cell;
    };
    Game expert = medium;
    expert.difficulty = Difficulty::Expert;

    struct Case {
        const char* name;
        const Game* game;
        std::optional<std::size_t> selected;
        std::size_t cell;
        Rgba background;
    };
    const Case cases[] = {
        {"nothing selected", &medium, std::nullopt, given, kPlain},
        {"the selected cell", &medium, given, given, kSelected},
        {"the same digit elsewhere (a given counts)", &medium, given, same_far, kSameDigit},
        {"no same-digit highlight on Expert", &expert, given, same_far, kPlain},
        {"a peer of the selection", &medium, given, peers_of(given)[0],
         medium.values[peers_of(given)[0]] == digit ? kSameDigit : kPeer},
        {"a peer on Expert", &expert, given, peers_of(given)[5], kPeer},
        {"an empty selection highlights its peers", &medium, empty, empty_peer, kPeer},
        {"an empty selection highlights no empty cell elsewhere", &medium, empty, far_from(empty), kPlain},
        {"a cell sharing nothing", &medium, given, far_from(given), kPlain},
    };
    for (const Case& c : cases) {
        Game game = *c.game;
        game.selected = c.selected;
        EXPECT_EQ(cell_background(game, c.cell), c.background) << c.name;
        EXPECT_EQ(fill_colour(cell_list(game, c.cell)[0]), c.background) << c.name;
    }
}

TEST(CellDrawing, DigitColours) {
    constexpr Rgba kWrong{1, 0.45, 0.45, 1};
    Game easy = game_on(Difficulty::Easy);
    std::vector<std::size_t> open = open_cells(easy);
    std::size_t clash_cell = open[0];
    std::uint8_t clash = 0;
    for (std::uint8_t peer : peers_of(clash_cell)) {
        if (easy.original[peer]) clash = easy.values[peer];
    }
    enter_at(easy, clash_cell, clash);
    enter_at(easy, open[1], easy.solution[open[1]]);
    easy.set_checkpoint();
    enter_at(easy, open[2], easy.solution[open[2]]);
    Game medium = easy;
    medium.difficulty = Difficulty::Medium;
    Game given_up = medium;
    given_up.give_up();

    struct Case {
        const char* name;
        const Game& game;
        std::size_t cell;
        Rgba colour;
    };
    const Case cases[] = {
        {"a conflict on Easy", easy, clash_cell, kWrong},
        {"no conflict marked on Medium", medium, clash_cell, Rgba{0.65, 0.85, 1, 1}},
        {"a given", easy, first_given(easy), Rgba{1, 1, 1, 0.62}},
        {"a provisional entry", easy, open[2], Rgba{1, 0.78, 0.4, 1}},
        {"the player's digit", easy, open[1], Rgba{0.65, 0.85, 1, 1}},
        {"filled by giving up", given_up, open[5], Rgba{0.45, 0.92, 0.55, 1}},
        {"a wrong digit after giving up", given_up, clash_cell, kWrong},
        {"a right digit after giving up", given_up, open[1], Rgba{0.65, 0.85, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(digit_color(c.game, c.cell), c.colour) << c.name;
        std::vector<canvas::DrawText> drawn = texts(cell_list(c.game, c.cell));
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        EXPECT_EQ(drawn[0].color, c.colour) << c.name;
    }
}

TEST(CellDrawing, RulesDigitAndNotes) {
    Painter painter;
    draw_cell_content(painter, 3, 4, 0, (1 << 1) | (1 << 5) | (1 << 9), Rgba{}, 90, 60, Rgba{}, true,
                      DigitFont::Lexend);
    ASSERT_EQ(painter.commands.size(), 6u) << "background, two rules and three notes";
    EXPECT_EQ(fill_rect(painter.commands[1]).width, 0.5) << "a thin rule inside a box";
    EXPECT_EQ(fill_rect(painter.commands[2]).height, 2) << "row 3 begins a box";
    std::vector<canvas::DrawText> notes = texts(painter.commands);
    struct Note {
        const char* text;
        double x, y;
    };
    const Note expected[] = {{"1", 15, 10}, {"5", 45, 30}, {"9", 75, 50}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(notes[k].text, expected[k].text);
        EXPECT_DOUBLE_EQ(notes[k].x, expected[k].x);
        EXPECT_DOUBLE_EQ(notes[k].y, expected[k].y);
        EXPECT_DOUBLE_EQ(notes[k].size, 0.24 * 60);
        EXPECT_EQ(notes[k].color, (Rgba{1, 0.78, 0.4, 0.85})) << "provisional notes";
        EXPECT_EQ(notes[k].family, "Lexend");
    }

    Painter corner;
    draw_cell_content(corner, 0, 0, 7, 1 << 3, Rgba{}, 40, 40, Rgba{1, 0, 0, 1}, false, DigitFont::Atkinson);
    ASSERT_EQ(corner.commands.size(), 2u) << "no rule on the board's outer edge; a digit hides the notes";
    std::vector<canvas::DrawText> digit = texts(corner.commands);
    EXPECT_EQ(digit[0].text, "7");
    EXPECT_DOUBLE_EQ(digit[0].size, 22);
    EXPECT_EQ(digit[0].horizontal_alignment, canvas::HorizontalTextAlignment::Center);
    EXPECT_EQ(digit[0].vertical_alignment, canvas::VerticalTextAlignment::Middle);
}

struct KeyLook {
    Rgba face;
    double border_alpha;
    double offset;
    Rgba digit;
    double count_alpha;
    std::string remaining;
};

KeyLook key_look(const Game& game, std::uint8_t digit) {
    canvas::DrawCommands list = key_list(game, digit);
    EXPECT_EQ(list.size(), 4u);
    KeyLook look;
    const auto& border = *list[0].get_if<canvas::Stroke>();
    look.border_alpha = std::get<canvas::Color>(border.paint.payload).resolve_in(canvas::Theme{}).alpha;
    look.face = fill_colour(list[1]);
    look.offset = fill_rect(list[1]).y - 4;
    std::vector<canvas::DrawText> drawn = texts(list);
    look.digit = drawn[0].color;
    look.count_alpha = drawn[1].color.alpha;
    look.remaining = drawn[1].text;
    return look;
}

TEST(KeyDrawing, StatesOfTheKeys) {
    constexpr Rgba kRaised{1, 1, 1, 0.22};
    constexpr Rgba kDisabledFace{1, 1, 1, 0.04};
    Game easy = game_on(Difficulty::Easy);
    for (std::size_t cell : open_cells(easy)) {
        if (easy.solution[cell] == 7) enter_at(easy, cell, 7);
    }
    const std::vector<std::size_t> open = open_cells(easy);
    const std::size_t a_seven =
        *std::find_if(open.begin(), open.end(), [&](std::size_t c) { return easy.values[c] == 7; });
    const std::size_t empty =
        *std::find_if(open.begin(), open.end(), [&](std::size_t c) { return easy.values[c] == 0; });

    Game plain = easy;
    plain.selected.reset();
    Game on_empty = easy;
    on_empty.selected = empty;
    Game on_given = easy;
    on_given.selected = first_given(easy);
    Game on_seven = easy;
    on_seven.selected = a_seven;
    Game paused = on_seven;
    paused.paused = true;
    Game notes = on_empty;
    notes.notes_mode = true;
    Game medium_full = on_empty;
    medium_full.difficulty = Difficulty::Medium;

    struct Case {
        const char* name;
        const Game& game;
        std::uint8_t digit;
        Rgba face;
        double border_alpha;
        double offset;
        Rgba digit_colour;
        double count_alpha;
    };
    const Case cases[] = {
        {"nothing selected: raised", plain, 3, kRaised, 0.42, -2, Rgba{1, 1, 1, 1}, 0.45},
        {"notes mode: blue face and digits", notes, 3, Rgba{0.2, 0.32, 0.65, 0.55}, 0.42, -2, Rgba{0.75, 0.85, 1, 1},
         0.45},
        {"a selected given disables every key", on_given, 3, kDisabledFace, 0.18, 0, Rgba{1, 1, 1, 0.18}, 0.18},
        {"Easy: a full digit is disabled", on_empty, 7, kDisabledFace, 0.18, 0, Rgba{1, 1, 1, 0.25}, 0.45},
        {"Easy: the full digit of the selected cell stays enabled and sunk", on_seven, 7, Rgba{1, 1, 1, 0.06}, 0.42, 2,
         Rgba{1, 1, 1, 0.25}, 0.45},
        {"paused: a sunk key keeps its offset with the disabled face", paused, 7, kDisabledFace, 0.18, 2,
         Rgba{1, 1, 1, 0.18}, 0.45},
        {"Medium: a key never becomes full", medium_full, 7, kRaised, 0.42, -2, Rgba{1, 1, 1, 1}, 0.45},
    };
    for (const Case& c : cases) {
        KeyLook look = key_look(c.game, c.digit);
        EXPECT_EQ(look.face, c.face) << c.name;
        EXPECT_EQ(look.border_alpha, c.border_alpha) << c.name;
        EXPECT_EQ(look.offset, c.offset) << c.name;
        EXPECT_EQ(look.digit, c.digit_colour) << c.name;
        EXPECT_EQ(look.count_alpha, c.count_alpha) << c.name;
    }
    EXPECT_EQ(key_look(on_empty, 7).remaining, "0");
    EXPECT_EQ(key_look(on_empty, 3).remaining,
              std::to_string(9 - std::count(easy.values.begin(), easy.values.end(), 3)));
}

TEST(ButtonDrawing, InksAndLabelsPerDifficulty) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        struct Case {
            const char* name;
            Difficulty difficulty;
            void (*setup)(Game&);
            Glyph glyph;
            double ink;
            const char* label;
        };
        const Case cases[] = {
            {"undo at the start", Difficulty::Easy, [](Game&) {}, Glyph::Undo, 0.35, "Undo"},
            {"undo after an entry", Difficulty::Easy, [](Game& g) { enter_at(g, open_cells(g)[0], 1); }, Glyph::Undo,
             0.8, "Undo"},
            {"checkpoint in play", Difficulty::Hard, [](Game&) {}, Glyph::Flag, 0.8, "Checkpoint"},
            {"checkpoint when complete", Difficulty::Hard, [](Game& g) { g.complete = true; }, Glyph::Flag, 0.35,
             "Checkpoint"},
            {"notes off", Difficulty::Easy, [](Game&) {}, Glyph::Pencil, 0.8, "Notes"},
            {"notes on while paused", Difficulty::Easy,
             [](Game& g) {
                 g.notes_mode = true;
                 g.paused = true;
             },
             Glyph::Pencil, 1.0, "Notes ✓"},
            {"hint on Easy", Difficulty::Easy, [](Game&) {}, Glyph::Bulb, 0.8, "Hint (∞)"},
            {"hint on Medium at the start", Difficulty::Medium, [](Game&) {}, Glyph::Bulb, 0.8, "Hint (3)"},
            {"hint on Medium used up", Difficulty::Medium, [](Game& g) { g.hints_remaining = 0; }, Glyph::Bulb, 0.35,
             "Hint (0)"},
            {"hint on Hard", Difficulty::Hard, [](Game&) {}, Glyph::Bulb, 0.35, "Hint"},
            {"hint on Expert", Difficulty::Expert, [](Game&) {}, Glyph::Bulb, 0.35, "Hint"},
            {"hint on Easy, given up", Difficulty::Easy, [](Game& g) { g.give_up(); }, Glyph::Bulb, 0.35, "Hint (∞)"},
        };
        for (const Case& c : cases) {
            Game game = game_on(c.difficulty);
            c.setup(game);
            Painter painter;
            draw_tool_button(painter, game, c.glyph, 64, 98);
            std::vector<canvas::DrawText> label = texts(painter.commands);
            ASSERT_EQ(label.size(), 1u) << c.name;
            EXPECT_EQ(plain(label[0].text), c.label) << c.name;
            EXPECT_EQ(label[0].color, (Rgba{1, 1, 1, c.ink})) << c.name;
            EXPECT_DOUBLE_EQ(label[0].y, 49 + 12) << c.name;
            EXPECT_EQ(label[0].weight, canvas::FontWeight::SemiBold) << c.name;
            const bool notes_on = c.glyph == Glyph::Pencil && game.notes_mode;
            const Rgba face = notes_on ? Rgba{0.3, 0.55, 0.95, 0.6} : Rgba{1, 1, 1, 0.06};
            EXPECT_EQ(fill_colour(painter.commands[0]), face) << c.name;
        }
    });
}

TEST(ButtonDrawing, SplitHalvesShowTheirOwnCorners) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        for (bool leading : {true, false}) {
            Painter painter;
            draw_split_half(painter, text(leading ? "su_undo" : "su_redo"), !leading, leading,
                            leading ? Glyph::Undo : Glyph::Redo, 64, 49);
            const canvas::DrawCommands& list = painter.commands;
            ASSERT_GE(list.size(), 5u);
            EXPECT_TRUE(list[0].get_if<canvas::Save>());
            EXPECT_EQ(std::get<canvas::Rect>(list[1].get_if<canvas::Clip>()->shape.payload),
                      (canvas::Rect{0, 0, 64, 49}));
            canvas::Rect face = fill_rect(list[2]);
            EXPECT_EQ(face.y, leading ? 0 : -49) << "the lower half's face starts a half above it";
            EXPECT_EQ(face.height, 98);
            EXPECT_TRUE(list[3].get_if<canvas::Restore>());
            if (!leading) {
                EXPECT_EQ(fill_rect(list[4]), (canvas::Rect{0, 0, 64, 1})) << "the divider";
            }
            std::vector<canvas::DrawText> label = texts(list);
            ASSERT_EQ(label.size(), 1u);
            EXPECT_EQ(plain(label[0].text), leading ? "Undo" : "Redo");
            EXPECT_EQ(label[0].horizontal_alignment, canvas::HorizontalTextAlignment::Start);
            EXPECT_DOUBLE_EQ(label[0].x, 0.33 * 64);
            EXPECT_EQ(label[0].color.alpha, leading ? 0.8 : 0.35);
        }
    });
}

TEST(ButtonDrawing, DisabledTestsOfTheHalves) {
    Game game = game_on(Difficulty::Medium);
    EXPECT_TRUE(undo_disabled(game));
    EXPECT_TRUE(redo_disabled(game));
    EXPECT_FALSE(checkpoint_pair_disabled(game));
    enter_at(game, open_cells(game)[0], 2);
    game.undo();
    EXPECT_TRUE(undo_disabled(game));
    EXPECT_FALSE(redo_disabled(game));
    game.redo();
    EXPECT_FALSE(undo_disabled(game));
    game.paused = true;
    EXPECT_TRUE(undo_disabled(game));
    EXPECT_TRUE(checkpoint_pair_disabled(game));
}

TEST(GlyphDrawing, EveryGlyphStrokesRoundAtItsWidth) {
    for (std::uint8_t g = 0; g <= 7; ++g) {
        Painter painter;
        draw_glyph(painter, static_cast<Glyph>(g), Rgba{1, 1, 1, 1}, 50, 50, 20);
        ASSERT_FALSE(painter.commands.empty()) << int(g);
        for (const canvas::DrawCommand& command : painter.commands) {
            if (const auto* stroke = command.get_if<canvas::Stroke>()) {
                EXPECT_DOUBLE_EQ(stroke->style.width, 2.4) << int(g);
                EXPECT_EQ(stroke->style.cap, canvas::LineCap::Round) << int(g);
                EXPECT_EQ(stroke->style.join, canvas::LineJoin::Round) << int(g);
            }
        }
        Painter tiny;
        draw_glyph(tiny, static_cast<Glyph>(g), Rgba{1, 1, 1, 1}, 5, 5, 4);
        for (const canvas::DrawCommand& command : tiny.commands) {
            if (const auto* stroke = command.get_if<canvas::Stroke>()) {
                EXPECT_EQ(stroke->style.width, 1.5);
            }
        }
    }
}

TEST(ArtDrawing, TileArt) {
    for (auto [w, h] : {std::pair{3.9, 100.0}, std::pair{100.0, 3.9}, std::pair{0.0, 0.0}}) {
        Painter painter;
        draw_tile_art(painter, DigitFont::Atkinson, w, h);
        EXPECT_TRUE(painter.commands.empty()) << w << " by " << h;
    }
    Painter wide;
    draw_tile_art(wide, DigitFont::B612, 200, 100);
    // The background, then per box a face and a frame followed by its digits.
    ASSERT_TRUE(wide.commands[0].get_if<canvas::Fill>());
    const double side = 100 - 0.12 * 200;
    canvas::Rect first_box = fill_rect(wide.commands[1]);
    EXPECT_DOUBLE_EQ(first_box.x, (200 - side) / 2) << "a wide tile keeps its square board centred";
    EXPECT_DOUBLE_EQ(first_box.y, (100 - side) / 2);
    EXPECT_DOUBLE_EQ(first_box.width, (side - 2 * 0.02 * side) / 3);
    std::vector<canvas::DrawText> digits = texts(wide.commands);
    EXPECT_EQ(digits.size(), 50u) << "the sample's filled cells";
    EXPECT_EQ(digits[0].text, "5");
    EXPECT_EQ(digits[0].color, (Rgba{1, 0.75, 0.55, 1})) << "box 0, digit 5: colour (0 + 5) mod 3";
    EXPECT_EQ(digits[1].color, (Rgba{1, 1, 1, 1})) << "box 0, digit 6: colour (0 + 6) mod 3";
}

TEST(ArtDrawing, AFontChangeReachesEveryDigit) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = game_on(Difficulty::Easy);
        game.selected = open_cells(game)[0];
        game.notes_mode = true;
        game.enter_digit(3);
        for (DigitFont font : kDigitFonts) {
            const std::string family(digit_font_family(font));
            std::vector<canvas::DrawText> all;
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                Painter painter;
                draw_cell(painter, game, cell, 40, 40, font);
                for (auto& t : texts(painter.commands)) all.push_back(t);
            }
            for (std::uint8_t digit = 1; digit <= 9; ++digit) {
                Painter painter;
                draw_key(painter, game, digit, 64, 64, font);
                for (auto& t : texts(painter.commands)) all.push_back(t);
            }
            Painter sample;
            draw_font_sample(sample, font, 200, 40);
            Painter tile;
            draw_tile_art(tile, font, 120, 120);
            for (auto& t : texts(sample.commands)) all.push_back(t);
            for (auto& t : texts(tile.commands)) all.push_back(t);
            ASSERT_GT(all.size(), 100u);
            for (const canvas::DrawText& t : all) {
                EXPECT_EQ(t.family, family) << t.text;
                EXPECT_EQ(t.weight, canvas::FontWeight::Unset);
            }
        }
    });
}

TEST(ArtDrawing, EqualInputsGiveEqualListsAndAnEmptyFrameStillDraws) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = game_on(Difficulty::Medium);
        game.selected = 40;
        auto all = [&](double w, double h) {
            std::vector<canvas::DrawCommands> lists;
            auto add = [&](auto draw) {
                Painter painter;
                draw(painter);
                lists.push_back(std::move(painter.commands));
            };
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                add([&](Painter& p) { draw_cell(p, game, cell, w, h, DigitFont::Lexend); });
            }
            for (std::uint8_t d = 1; d <= 9; ++d) {
                add([&](Painter& p) { draw_key(p, game, d, w, h, DigitFont::Lexend); });
            }
            for (Glyph g : {Glyph::Undo, Glyph::Flag, Glyph::Pencil, Glyph::Bulb}) {
                add([&](Painter& p) { draw_tool_button(p, game, g, w, h); });
            }
            add([&](Painter& p) { draw_split_half(p, text("su_commit"), false, true, Glyph::Check, w, h); });
            add([&](Painter& p) { draw_pause_cover(p, w, h); });
            add([&](Painter& p) { draw_backdrop(p, w, h); });
            add([&](Painter& p) { draw_panel(p, w, h); });
            add([&](Painter& p) { draw_page_background(p, w, h); });
            add([&](Painter& p) { draw_difficulty_check(p, Rgba{0.9, 0.3, 0.4, 1}, w, h); });
            add([&](Painter& p) { draw_font_sample(p, DigitFont::Lexend, w, h); });
            return lists;
        };
        EXPECT_EQ(all(48, 48), all(48, 48));
        EXPECT_NE(all(48, 48), all(60, 60)) << "every canvas follows its size";
        for (const canvas::DrawCommands& list : all(0, 0)) EXPECT_FALSE(list.empty());
    });
}

TEST(ArtDrawing, OverlaysAndFrames) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Painter cover;
        draw_pause_cover(cover, 300, 300);
        EXPECT_EQ(fill_colour(cover.commands[0]), (Rgba{0, 0, 0, 0.82}));
        std::vector<canvas::DrawText> paused = texts(cover.commands);
        ASSERT_EQ(paused.size(), 1u);
        EXPECT_EQ(plain(paused[0].text), "PAUSED");
        EXPECT_EQ(paused[0].weight, canvas::FontWeight::ExtraBold);
        EXPECT_DOUBLE_EQ(paused[0].y, 184);

        Painter page;
        draw_page_background(page, 100, 200);
        const auto& gradient = std::get<canvas::LinearGradient>(page.commands[0].get_if<canvas::Fill>()->paint.payload);
        EXPECT_EQ(gradient.start_x, 0.5);
        EXPECT_EQ(gradient.start_y, 0);
        EXPECT_EQ(gradient.end_y, 1);
        ASSERT_EQ(gradient.stops.size(), 2u);

        Painter panel;
        draw_panel(panel, 100, 50);
        ASSERT_EQ(panel.commands.size(), 2u);
        const auto* frame = panel.commands[1].get_if<canvas::Stroke>();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->style.width, 2);
        EXPECT_EQ(frame->style.cap, canvas::LineCap::Butt);
        EXPECT_EQ(frame->style.join, canvas::LineJoin::Miter);
        EXPECT_EQ(frame->style.miter_limit, 10);
    });
}

}  // namespace
}  // namespace sudoku
