#include "fruitduel/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fruitduel/effects.hpp"
#include "fruitduel/geometry.hpp"
#include "fruitduel/screen.hpp"
#include "fruitduel/texts.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_toolkit_gtk/measure.hpp"

namespace fruitduel {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_test::on_fresh_thread;

// Every slot loaded, image `slot` carrying the id 900 + slot.
Images all_images() {
    Images images;
    for (std::uint64_t slot = 0; slot < 20; ++slot) images.emplace_back(qel_core::image::Image(900 + slot, {}));
    return images;
}

std::vector<std::uint64_t> images_drawn(const canvas::Painter& painter) {
    std::vector<std::uint64_t> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* image = command.get_if<canvas::DrawImage>()) found.push_back(image->image_id - 900);
    }
    return found;
}

std::vector<canvas::DrawText> texts(const canvas::Painter& painter) {
    std::vector<canvas::DrawText> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) {
            canvas::DrawText plain = *text;
            plain.text = qel_localization::without_isolation_marks(plain.text);
            found.push_back(plain);
        }
    }
    return found;
}

canvas::Painter drawn(const Game& game, const Images& images, double width = 400, double height = 700) {
    canvas::Painter painter;
    draw_board(painter, game, images, width, height);
    return painter;
}

// Text measured as the screen lays it out (the names are fitted to their place by their width).
qel_core::TextMetrics measured(const std::string& text, const qel_core::TextStyle& style, double size) {
    qel_raster::CanvasTextStyle font;
    if (std::optional<std::uint16_t> weight = style.css_weight()) font.weight = *weight;
    return qel_toolkit_gtk::measure_text(text, font, size);
}

void measure_as_the_screen_does() {
    qel_test::RecordingTree::install().text_measurer = [](const std::string& text, const qel_core::TextStyle& style,
                                                          double size) {
        return std::optional(measured(text, style, size));
    };
}

Game two_humans_with(ItemKind kind) {
    Game game = Game::new_match(2, 11);
    game.item = static_cast<std::uint64_t>(kind);
    return game;
}

TEST(BoardLayout, CornersOnA400By700Canvas) {
    on_fresh_thread([] {
        measure_as_the_screen_does();
        qel_localization::set_locale("en");
        EXPECT_NEAR(board_scale(400, 700), 58.82, 0.005);
        Corners layout = corners(400, 700);
        EXPECT_NEAR(layout.unit, 45.5, 1e-9);
        EXPECT_NEAR(layout.centres[0].x, 349.04, 1e-9);
        EXPECT_NEAR(layout.centres[0].y, 636.3, 1e-9);

        canvas::Painter painter = drawn(Game::new_match(1, 3), {});
        std::vector<canvas::DrawText> shown = texts(painter);
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[0].text, "Player 1");
        EXPECT_NEAR(shown[0].x, 285.85, 0.005);
        EXPECT_NEAR(shown[0].y, 627.2, 1e-9);
        EXPECT_NEAR(shown[0].size, 8.645, 1e-9);
        EXPECT_EQ(shown[1].text, "0");
        EXPECT_NEAR(shown[1].y, 640.85, 1e-9);
        EXPECT_NEAR(shown[1].size, 20.93, 1e-9);
        EXPECT_EQ(shown[2].text, "Computer");

        // Player 0's pill: the first rounded rectangle after the board.
        for (const canvas::DrawCommand& command : painter.commands) {
            const auto* fill = command.get_if<canvas::Fill>();
            if (fill == nullptr || fill->shape.kind != canvas::Shape::Kind::RoundedRect) continue;
            canvas::Rect pill = std::get<canvas::Shape::RoundedRect>(fill->shape.payload).rect;
            EXPECT_NEAR(pill.x, 264.36, 0.005);
            EXPECT_NEAR(pill.x + pill.width, 370.53, 0.005);
            break;
        }

        // A small canvas keeps the corners at their smallest.
        EXPECT_EQ(corners(240, 1000).unit, 32);
        EXPECT_EQ(corners(1000, 480).unit, 32);
    });
}

// A name is set in the player's button colour, which only the pill's dark end sets off: at the size
// of "Player 1", "Computer" ran out of it onto the board and into the button's rim, and read
// "Compute". In every language each name, whole and measured as the screen lays text out, keeps
// within the 28 units the pill leaves it; a name that fits keeps its size.
TEST(BoardLayout, EveryNameIsSetWholeWithinItsPlace) {
    on_fresh_thread([] {
        measure_as_the_screen_does();
        constexpr std::array<std::string_view, 13> kLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                               "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
        for (std::string_view locale : kLocales) {
            qel_localization::set_locale(locale);
            for (std::uint64_t humans : {1u, 4u}) {
                const Game game = Game::new_match(humans, 3);
                for (double width : {400.0, 240.0, 1200.0}) {
                    const double unit = corners(width, 700).unit;
                    const std::vector<canvas::DrawText> shown = texts(drawn(game, {}, width, 700));
                    ASSERT_EQ(shown.size(), 2 * game.count);
                    for (std::uint64_t player = 0; player < game.count; ++player) {
                        const canvas::DrawText& name = shown[2 * player];
                        EXPECT_EQ(name.text, qel_localization::without_isolation_marks(
                                                 qel_localization_ui::resolve(player_name(game, player))));
                        qel_core::TextStyle style;
                        style.weight = name.weight;
                        const double room = 28 * unit / 36;
                        const double full = measured(name.text, style, 0.19 * unit).width;
                        const double set = measured(name.text, style, name.size).width;
                        EXPECT_LE(set, room + 0.5) << locale << ": \"" << name.text << "\" at size " << name.size
                                                   << " is wider than the pill leaves it";
                        if (full <= room) {
                            EXPECT_EQ(name.size, 0.19 * unit) << locale << " " << name.text;
                        }
                    }
                }
            }
        }
        qel_localization::set_locale("en");
    });
}

TEST(BoardLayout, FourHumansAndTheTopPlayersUpsideDown) {
    on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = Game::new_match(4, 3);
        game.scores = {1, 2, 3, 4};
        canvas::Painter painter = drawn(game, {});
        std::vector<std::string> names;
        for (const canvas::DrawText& text : texts(painter)) names.push_back(text.text);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Player 1", "1", "Player 2", "2", "Player 3", "3", "Player 4", "4"}));
        // The texts' own transforms: a half turn for players 1 and 2 only.
        std::vector<canvas::Transform> turns;
        for (std::size_t i = 1; i < painter.commands.size(); ++i) {
            const auto* text = painter.commands[i].get_if<canvas::DrawText>();
            const auto* turn = painter.commands[i - 1].get_if<canvas::Transform>();
            if (text && turn) turns.push_back(*turn);
        }
        ASSERT_EQ(turns.size(), 4u);
        EXPECT_EQ(turns[0].a, 1);
        EXPECT_EQ(turns[1].a, -1);
        EXPECT_EQ(turns[2].a, -1);
        EXPECT_EQ(turns[3].a, 1);
    });
}

TEST(BoardDrawing, EmptySlotsDrawNothingOfTheirOwn) {
    on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = two_humans_with(ItemKind::Orange);
        canvas::Painter none = drawn(game, {});
        EXPECT_TRUE(images_drawn(none).empty());
        canvas::Painter full = drawn(game, all_images());
        // Two sword shadows, the item's shadow and the item, two swords. An item image comes with its
        // save, transform, draw and restore; a sword's image with the save, flip, draw and restore inside it.
        EXPECT_EQ(images_drawn(full), (std::vector<std::uint64_t>{19, 19, 9, 0, 15, 16}));
        // An empty item slot emits nothing; an empty sword slot only its outer save, transform, restore.
        EXPECT_EQ(full.commands.size() - none.commands.size(), 2u * 4 + 4u * 4);
    });
}

// The corners are kept as layers: what the canvas shows from them is what the list draws, their
// names whole even in the longer texts of the pseudo-locale, and a score or a spent button repaints
// its own corner alone while the fruit turning under them repaints none.
TEST(BoardDrawing, KeptCornersShowWhatIsDrawnAndRepaintAsTheyChange) {
    on_fresh_thread([] {
        for (const char* locale : {"en", "en-XA"}) {
            SCOPED_TRACE(locale);
            qel_localization::set_locale(locale);
            Game game = Game::new_match(4, 11);
            gamekit::test::LayeredCanvas canvas(400, 700);
            auto board = [&](canvas::Painter& painter, double width, double height) {
                draw_board(painter, game, {}, width, height);
            };
            auto two_frames = [&](const char* what, std::uint64_t repaints) {
                SCOPED_TRACE(what);
                EXPECT_EQ(canvas.frame(board), 0);
                EXPECT_EQ(canvas.frame(board), 0);
                EXPECT_EQ(canvas.repaints(), repaints);
            };
            two_frames("the first frames: every corner painted", 4);
            game.item_angle += 30;
            two_frames("the fruit turned under the corners", 4);
            game.scores[2] = 3;
            two_frames("a score", 5);
            game.played[1] = true;
            two_frames("a spent button", 6);
            EXPECT_GT(canvas.inked(), 200000);
        }
        qel_localization::set_locale("en");
    });
}

TEST(BoardDrawing, CutFruitsPickTheirPiecesAndShadows) {
    struct Row {
        ItemKind kind;
        std::vector<std::uint64_t> items;
    };
    const Row rows[] = {
        {ItemKind::Orange, {9, 9, 6, 0}},
        {ItemKind::Pomegranate, {12, 10, 7, 1}},
        {ItemKind::Watermelon, {13, 9, 8, 2}},
    };
    on_fresh_thread([&] {
        qel_localization::set_locale("en");
        for (const Row& row : rows) {
            Game game = two_humans_with(row.kind);
            game.split_age = 0.9;
            std::vector<std::uint64_t> drawn_slots = images_drawn(drawn(game, all_images()));
            std::vector<std::uint64_t> items(drawn_slots.begin() + 2, drawn_slots.end() - 2);
            EXPECT_EQ(items, row.items) << static_cast<int>(row.kind);
        }
        Game whole = two_humans_with(ItemKind::Pomegranate);
        EXPECT_EQ(images_drawn(drawn(whole, all_images())), (std::vector<std::uint64_t>{19, 19, 10, 1, 15, 16}));
    });
}

TEST(BoardDrawing, PlayerOneIsThePointReflectionOfPlayerZero) {
    on_fresh_thread([] {
        qel_localization::set_locale("en");
        canvas::Painter painter = drawn(two_humans_with(ItemKind::Ball), all_images());
        std::vector<canvas::Transform> swords;
        for (std::size_t i = 0; i + 1 < painter.commands.size(); ++i) {
            const auto* turn = painter.commands[i].get_if<canvas::Transform>();
            if (turn && painter.commands[i + 2].get_if<canvas::Transform>() &&
                painter.commands[i + 2].get_if<canvas::Transform>()->d == -1 &&
                painter.commands[i + 2].get_if<canvas::Transform>()->a == 1) {
                swords.push_back(*turn);
            }
        }
        ASSERT_EQ(swords.size(), 4u) << "two shadows, two swords";
        double t = (321.0) * std::numbers::pi / 180;
        EXPECT_NEAR(swords[2].a, std::cos(t), 1e-12) << "at rest the sword lies at -80 degrees";
        for (auto [zero, one] : {std::pair{swords[0], swords[1]}, std::pair{swords[2], swords[3]}}) {
            EXPECT_DOUBLE_EQ(one.a, -zero.a);
            EXPECT_DOUBLE_EQ(one.b, -zero.b);
            EXPECT_DOUBLE_EQ(one.c, -zero.c);
            EXPECT_DOUBLE_EQ(one.d, -zero.d);
        }
        // The shadows fall right and down from each pivot, whoever holds the sword.
        EXPECT_NEAR(swords[0].e, 2.11 + 0.13, 1e-12);
        EXPECT_NEAR(swords[0].f, -1.13 - 0.16, 1e-12);
        EXPECT_NEAR(swords[1].e, -2.11 + 0.13, 1e-12);
        EXPECT_NEAR(swords[1].f, 1.13 - 0.16, 1e-12);
    });
}

int polygons(const canvas::Painter& painter) {
    return static_cast<int>(std::count_if(painter.commands.begin(), painter.commands.end(), [](const auto& command) {
        const auto* fill = command.template get_if<canvas::Fill>();
        return fill && fill->shape.kind == canvas::Shape::Kind::Polygon;
    }));
}

TEST(BoardDrawing, TrailsFollowTheSwingOnly) {
    struct Row {
        const char* name;
        Sword sword;
        int layers;
    };
    const Row rows[] = {
        {"winding up", {.age = 0.07, .active = true}, 0},
        {"swinging", {.age = 0.2, .active = true}, 4},
        {"just after the swing", {.age = 0.42, .active = true}, 1},
        {"well after", {.age = 0.43, .active = true}, 0},
        {"after striking a decoy", {.age = 0.3, .active = true, .failed = true, .hit = true, .hit_age = 0.18}, 0},
        {"just after striking", {.age = 0.25, .active = true, .failed = true, .hit = true, .hit_age = 0.18}, 4},
    };
    on_fresh_thread([&] {
        qel_localization::set_locale("en");
        for (const Row& row : rows) {
            Game game = two_humans_with(ItemKind::Ball);
            game.swords[0] = row.sword;
            EXPECT_EQ(polygons(drawn(game, {})), row.layers) << row.name;
        }
    });
}

TEST(CutEffects, FlashJuiceAndStarsFadeByTheirTimes) {
    auto circles = [](const Game& game) {
        canvas::Painter painter;
        effects::draw_cut_effects(painter, game, all_images());
        int count = 0;
        for (const auto& command : painter.commands) count += command.get_if<canvas::Fill>() != nullptr;
        return std::pair{count, images_drawn(painter).size()};
    };
    on_fresh_thread([&] {
        Game game = two_humans_with(ItemKind::Watermelon);
        game.split_age = 0.1;
        // The flash and six drops of twelve circles each, and three stars.
        EXPECT_EQ(circles(game), (std::pair<int, std::size_t>{12 + 6 * 12, 3}));
        game.split_age = 0.3;
        EXPECT_EQ(circles(game), (std::pair<int, std::size_t>{6 * 12, 3})) << "the flash lasts 0.22 s";
        game.split_age = 0.8;
        EXPECT_EQ(circles(game), (std::pair<int, std::size_t>{0, 0}));
        game.split_age = -1;
        game.swords[1] = {
            .age = 0.3, .active = true, .failed = true, .hit = true, .hit_age = 0.2, .contact = {0, -0.7}};
        canvas::Painter sparks;
        effects::draw_cut_effects(sparks, game, {});
        EXPECT_EQ(sparks.commands.size(), 3u) << "three sparks from the contact";
    });
}

TEST(HomeTile, TheAccentUntilTheBannerLoadsThenTheBannerStretchedOverIt) {
    on_fresh_thread([] {
        canvas::Painter loading;
        home_tile_redraw(loading, std::nullopt, 300, 200);
        ASSERT_EQ(loading.commands.size(), 1u);
        EXPECT_EQ(loading.commands[0].get_if<canvas::Fill>()->paint, canvas::Paint(ACCENT));
        canvas::Painter loaded;
        home_tile_redraw(loaded, qel_core::image::Image(950, {}), 300, 200);
        ASSERT_EQ(loaded.commands.size(), 2u);
        EXPECT_EQ(loaded.commands[1].get_if<canvas::DrawImage>()->destination, (canvas::Rect{0, 0, 300, 200}));
    });
}

}  // namespace
}  // namespace fruitduel
