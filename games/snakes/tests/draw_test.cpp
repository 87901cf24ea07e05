#include "snakes/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gamekit/arena_input.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace snakes {
namespace {

namespace canvas = qel_pieces::canvas;
using Image = qel_core::image::Image;

template <class Command>
std::vector<const Command*> all_of(const canvas::Painter& painter) {
    std::vector<const Command*> found;
    for (const auto& command : painter.commands) {
        if (const auto* c = command.get_if<Command>()) found.push_back(c);
    }
    return found;
}

// Heads are images 1 to 4, bodies 11 to 14; the widths asked for are kept.
struct Sprites {
    std::vector<double> asked;
    bool heads = true;
    SnakeImages images() {
        return [this](SpritePart part, std::size_t seat, double width) -> std::optional<Image> {
            asked.push_back(width);
            if (part == SpritePart::Head && !heads) return std::nullopt;
            return Image((part == SpritePart::Head ? 1 : 11) + seat, {});
        };
    }
};

// One live snake of seat 0 alone on a match with a dead seat 1.
Game lone_snake(Vec2 head, std::vector<Vec2> body) {
    Game game = Game::create(1);
    game.countdown = 0;
    game.riders[0].pos = head;
    game.riders[0].body = std::move(body);
    game.riders[1].alive = false;
    return game;
}

std::vector<canvas::Rect> destinations(const canvas::Painter& painter, std::uint64_t image) {
    std::vector<canvas::Rect> rects;
    for (const canvas::DrawImage* drawn : all_of<canvas::DrawImage>(painter)) {
        if (drawn->image_id == image) rects.push_back(drawn->destination);
    }
    return rects;
}

TEST(SnakesSprites, CopiesAcrossTheEdgesWithinTheirBounds) {
    qel_test::on_fresh_thread([] {
        Sprites sprites;
        canvas::Painter painter;
        art::draw_snakes(painter, lone_snake({10, 300}, {{5, 100}, {16, 200}, {16, 201}}), sprites.images(), 2);
        EXPECT_EQ(sprites.asked, (std::vector<double>{70, 46})) << "35 and 23 units at scale 2";
        // The head at x 10 and its copy at 370; the one at -350 is left out. Its matrix carries x.
        std::vector<double> head_x;
        for (const auto& command : painter.commands) {
            if (const auto* t = command.get_if<canvas::Transform>()) head_x.push_back(t->e);
        }
        EXPECT_EQ(head_x, (std::vector<double>{10, 370}));
        // Points 2 and 0 are drawn (every second from the tail): x 16 and 5; only 5 again at 365,
        // where its segment reaches into the arena.
        std::vector<double> body_x;
        for (const canvas::Rect& rect : destinations(painter, 11)) body_x.push_back(rect.x + rect.width / 2);
        EXPECT_EQ(body_x, (std::vector<double>{16, 5, 365}));
    });
}

TEST(SnakesSprites, EverySecondPointFromTheTailTaperingAtTheTip) {
    qel_test::on_fresh_thread([] {
        struct Case {
            std::size_t points;
            std::vector<double> ys;
            std::vector<double> halves;
        };
        for (const Case& c : {Case{1, {0}, {5.5}}, Case{2, {1}, {5.5}},
                              Case{10, {9, 7, 5, 3, 1}, {5.5, 5.5, 11.5 * 5 / 9, 11.5 * 7 / 9, 11.5}}}) {
            std::vector<Vec2> body;
            for (std::size_t k = 0; k < c.points; ++k) body.push_back({180, 200 + static_cast<double>(k)});
            Sprites sprites;
            canvas::Painter painter;
            art::draw_snakes(painter, lone_snake({180, 150}, body), sprites.images(), 1);
            std::vector<double> ys;
            std::vector<double> halves;
            for (const canvas::Rect& rect : destinations(painter, 11)) {
                ys.push_back(rect.y + rect.height / 2 - 200);
                halves.push_back(rect.width / 2);
                EXPECT_EQ(rect.width, rect.height);
            }
            EXPECT_EQ(ys, c.ys) << c.points;
            ASSERT_EQ(halves.size(), c.halves.size());
            for (std::size_t i = 0; i < halves.size(); ++i) EXPECT_NEAR(halves[i], c.halves[i], 1e-12);
        }
    });
}

// The full segments lie on a grid of a quarter of a canvas pixel from where the arena's origin is
// drawn, each within an eighth of a pixel of its place and of its size, at any scale and origin;
// the tapered tip's stay as they are.
TEST(SnakesSprites, FullSegmentsLieOnAQuarterPixelGrid) {
    qel_test::on_fresh_thread([] {
        struct Case {
            double scale;
            Vec2 origin;
        };
        for (const Case& c : {Case{1.37, {13.3, 7.9}}, Case{0.83, {-5.61, 102.05}}, Case{2.5, {0, 0}}}) {
            std::vector<Vec2> body;
            for (int k = 0; k < 40; ++k) body.push_back({100 + 2.913 * k, 200 + 1.771 * k});
            Sprites sprites;
            canvas::Painter painter;
            art::draw_snakes(painter, lone_snake({80, 150}, body), sprites.images(), c.scale, true, c.origin);
            const std::vector<canvas::Rect> drawn = destinations(painter, 11);
            ASSERT_GE(drawn.size(), 20u) << c.scale;
            auto on_quarter = [](double v) { return std::fabs(v * 4 - std::round(v * 4)) < 1e-6; };
            std::size_t full = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                const canvas::Rect& r = drawn[i];
                // Drawn from the tail: the points 39, 37, 35 and 33 taper, each as it is; the full
                // segment's point is the one nearest its centre, the points 3.4 units apart.
                if (i < 4) {
                    EXPECT_NEAR(r.x + r.width / 2, body[39 - 2 * i].x, 1e-9) << "a tapered point stays as it is";
                    continue;
                }
                const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
                const Vec2 p = *std::min_element(body.begin(), body.end(), [&](Vec2 a, Vec2 b) {
                    return std::hypot(a.x - centre.x, a.y - centre.y) < std::hypot(b.x - centre.x, b.y - centre.y);
                });
                ++full;
                const double left = c.origin.x + c.scale * r.x, top = c.origin.y + c.scale * r.y;
                const double side = c.scale * r.width;
                EXPECT_TRUE(on_quarter(left) && on_quarter(top) && on_quarter(side)) << c.scale << " at " << i;
                EXPECT_LE(std::fabs(left - (c.origin.x + c.scale * (p.x - 11.5))), 0.125 + 1e-9);
                EXPECT_LE(std::fabs(top - (c.origin.y + c.scale * (p.y - 11.5))), 0.125 + 1e-9);
                EXPECT_LE(std::fabs(side - c.scale * 23), 0.125 + 1e-9);
                EXPECT_EQ(r.width, r.height);
            }
            EXPECT_GE(full, 16u);
        }
    });
}

TEST(SnakesSprites, DeadSnakesAndUnrenderedHeadsDrawNothingOfThem) {
    qel_test::on_fresh_thread([] {
        Sprites sprites;
        Game game = lone_snake({180, 150}, {{180, 160}});
        game.riders[0].alive = false;
        canvas::Painter painter;
        art::draw_snakes(painter, game, sprites.images(), 1);
        EXPECT_TRUE(painter.commands.empty());

        sprites.heads = false;
        game.riders[0].alive = true;
        art::draw_snakes(painter, game, sprites.images(), 1);
        EXPECT_EQ(all_of<canvas::DrawImage>(painter).size(), 1u) << "the body without its head";
        EXPECT_TRUE(all_of<canvas::Transform>(painter).empty());

        // Heading up, the art's +y (its travel) is turned to point up the screen.
        sprites.heads = true;
        canvas::Painter up;
        game.riders[0].angle = -std::numbers::pi / 2;
        art::draw_snakes(up, game, sprites.images(), 1);
        const auto turns = all_of<canvas::Transform>(up);
        ASSERT_EQ(turns.size(), 1u);
        EXPECT_NEAR(turns[0]->a, -1, 1e-12);
        EXPECT_NEAR(turns[0]->d, -1, 1e-12);
        EXPECT_EQ(destinations(up, 1), (std::vector<canvas::Rect>{{-13.5, -22, 27, 35}}));
    });
}

TEST(SnakesArenaDrawing, FloorJoysticksLabelsAndCountdown) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Sprites sprites;
        Game game = Game::create(1);
        game.countdown = 2.5;
        game.riders[1].alive = false;
        Sticks sticks{};
        sticks[0] = Vec2{30, 40};
        canvas::Painter painter;
        draw_arena(painter, game, sprites.images(), sticks, 720, 560);
        const auto fills = all_of<canvas::Fill>(painter);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills[0]->shape, canvas::Shape::rounded_rect(12, 180, 0, 360, 560));
        std::vector<std::string> texts;
        std::vector<double> sizes;
        for (const canvas::DrawText* text : all_of<canvas::DrawText>(painter)) {
            texts.push_back(qel_localization::without_isolation_marks(text->text));
            sizes.push_back(text->size);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"1", "AI", "3"}));
        EXPECT_NEAR(sizes[2], 78 * 1.075, 1e-9);
        // The computer's crashed joystick is grey, the person's knob moved by the stick.
        bool grey = false;
        for (const canvas::Fill* fill : fills) grey = grey || fill->paint == canvas::Paint(kOutColour);
        EXPECT_TRUE(grey);
        // Each joystick is a layer the canvas may show from its picture: its discs, the knob pushed
        // as far as it goes, lie wholly inside the layer's bounds.
        std::vector<canvas::Rect> open;
        std::size_t inside = 0;
        for (const auto& command : painter.commands) {
            if (const auto* begin = command.get_if<canvas::BeginLayer>()) open.push_back(begin->bounds);
            if (command.get_if<canvas::EndLayer>() != nullptr) open.pop_back();
            const auto* fill = command.get_if<canvas::Fill>();
            if (fill == nullptr || fill->shape.kind != canvas::Shape::Kind::Ellipse || open.empty()) continue;
            const canvas::Rect disc = std::get<canvas::Shape::Ellipse>(fill->shape.payload).rect;
            const canvas::Rect& bounds = open.back();
            EXPECT_GE(disc.x, bounds.x);
            EXPECT_GE(disc.y, bounds.y);
            EXPECT_LE(disc.x + disc.width, bounds.x + bounds.width);
            EXPECT_LE(disc.y + disc.height, bounds.y + bounds.height);
            ++inside;
        }
        EXPECT_EQ(inside, 10u) << "two joysticks of five discs each";

        canvas::Painter none;
        draw_arena(none, game, sprites.images(), sticks, 0, 560);
        EXPECT_TRUE(none.commands.empty());

        Game four = Game::create(4);
        four.countdown = 0;
        canvas::Painter labels;
        draw_arena(labels, four, sprites.images(), Sticks{}, 360, 1120);
        texts.clear();
        for (const canvas::DrawText* text : all_of<canvas::DrawText>(labels)) {
            texts.push_back(qel_localization::without_isolation_marks(text->text));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"})) << "no countdown at 0";
    });
}

TEST(SnakesEffects, BurstCirclesFlyOutAndTheCelebrationFollowsTheEnd) {
    Game game = Game::create(2);
    game.riders[1].alive = false;
    game.riders[1].pos = {100, 100};
    const std::array<double, 4> bursts = {0, 0.25, 0, 0};
    canvas::Painter painter;
    draw_effects(painter, game, bursts, 0, 720, 560);
    const auto fills = all_of<canvas::Fill>(painter);
    ASSERT_EQ(fills.size(), 10u);
    EXPECT_EQ(fills[0]->shape, canvas::Shape::ellipse(295 - 3, 100 - 3, 6, 6)) << "k 0 at (295, 100), radius 3";
    EXPECT_EQ(fills[0]->paint, canvas::Paint(gamekit::PLAYER_COLORS[1]));

    const std::array<double, 4> done = {0, 1, 0, 0};
    canvas::Painter gone;
    draw_effects(gone, game, done, 0, 720, 560);
    EXPECT_TRUE(gone.commands.empty()) << "a burst at 1 is over";

    const std::array<double, 4> fresh = {0, 0, 0, 0};
    canvas::Painter dot;
    draw_effects(dot, game, fresh, 0, 720, 560);
    const auto dots = all_of<canvas::Fill>(dot);
    ASSERT_EQ(dots.size(), 10u);
    for (const canvas::Fill* fill : dots) EXPECT_EQ(fill->shape, dots[0]->shape) << "all ten on the head";

    game.finished = true;
    game.scores = {1, 0, 0, 0};
    canvas::Painter glow;
    draw_effects(glow, game, done, 0.5, 720, 560);
    const auto glows = all_of<canvas::Fill>(glow);
    ASSERT_FALSE(glows.empty());
    EXPECT_EQ(glows[0]->shape, canvas::Shape::rect(0, 0, 720, 560)) << "one winner: the glow";
    game.scores = {0, 0, 0, 0};
    canvas::Painter confetti;
    draw_effects(confetti, game, done, 0.5, 720, 560);
    ASSERT_FALSE(all_of<canvas::Fill>(confetti).empty());
    EXPECT_NE(all_of<canvas::Fill>(confetti)[0]->shape, canvas::Shape::rect(0, 0, 720, 560)) << "a draw: no glow";
}

TEST(SnakesTile, TheMiddleOfTheArenaClippedToTheTile) {
    qel_test::on_fresh_thread([] {
        const Game snapshot = tile_snapshot();
        ASSERT_EQ(snapshot.riders.size(), 2u);
        EXPECT_EQ(snapshot.riders[0].body.size(), 45u);
        EXPECT_NEAR(snapshot.riders[0].body.back().x, 282, 1e-12);
        EXPECT_NEAR(snapshot.riders[0].body.back().y, 245 + 30 * std::sin(4.0), 1e-12);
        EXPECT_NEAR(snapshot.riders[1].body.back().y, 315 - 30 * std::sin(4.0), 1e-12);
        EXPECT_EQ(snapshot.countdown, 0);
        Sprites sprites;
        canvas::Painter painter;
        draw_tile_art(painter, snapshot, sprites.images(), 100, 100);
        const auto clips = all_of<canvas::Clip>(painter);
        ASSERT_FALSE(clips.empty());
        EXPECT_EQ(clips[0]->shape, canvas::Shape::rounded_rect(12, 0, 0, 100, 100));
        const auto moves = all_of<canvas::Transform>(painter);
        ASSERT_FALSE(moves.empty());
        EXPECT_NEAR(moves[0]->e, -40, 1e-12);
        EXPECT_NEAR(moves[0]->f, -90, 1e-12);
        EXPECT_EQ(all_of<canvas::Fill>(painter)[0]->shape, canvas::Shape::rounded_rect(6, 0, 0, 180, 280));
    });
}

// The shipped art renders, and takes each seat's tint: the four renders differ.
TEST(SnakesArt, BothSpritesRenderInEverySeatsTint) {
    const std::filesystem::path assets = QUINDLE_SHIPPED_ASSETS;
    for (const char* name : {"head", "body"}) {
        std::ifstream file(assets / "snakes" / (std::string(name) + ".svg"), std::ios::binary);
        const std::vector<std::uint8_t> svg{std::istreambuf_iterator<char>(file), {}};
        ASSERT_FALSE(svg.empty()) << name;
        std::vector<std::vector<std::uint8_t>> renders;
        for (std::uint32_t tint : SNAKE_TINTS) {
            auto png = gamekit::sprites::render_svg(svg, gamekit::sprites::SpriteStyle::Tinted, tint, 64);
            ASSERT_TRUE(png && !png->empty()) << name << " " << std::hex << tint;
            for (const auto& other : renders) EXPECT_NE(*png, other) << name << ": the tint shows";
            renders.push_back(*png);
        }
    }
}

// One frame of a lone snake curling across the arena's edges, laying its trail as the match does:
// a point once the head is 3 units on, at most 900 kept.
void curl_on(Rider& rider, int frame) {
    rider.angle += frame / 400 % 2 == 0 ? 0.03 : -0.021;
    rider.pos.x = std::fmod(rider.pos.x + 1.27 * std::cos(rider.angle) + 360, 360);
    rider.pos.y = std::fmod(rider.pos.y + 1.27 * std::sin(rider.angle) + 560, 560);
    const double dx = std::fabs(rider.pos.x - (rider.body.empty() ? 1e9 : rider.body[0].x));
    const double dy = std::fabs(rider.pos.y - (rider.body.empty() ? 1e9 : rider.body[0].y));
    if (std::hypot(std::min(dx, 360 - dx), std::min(dy, 560 - dy)) >= 3 || rider.body.empty()) {
        rider.body.insert(rider.body.begin(), rider.pos);
        if (rider.body.size() > 900) rider.body.pop_back();
    }
}

// The snake `curl_on` lays with its trail's points moved to whole quarters of a unit, so that at a
// scale of 1 every full segment's square lies where its point does, and a sprite tells its point.
Game on_quarter_units(const Game& game) {
    Game moved = game;
    for (Vec2& p : moved.riders[0].body) p = {std::round(p.x * 4) / 4, std::round(p.y * 4) / 4};
    return moved;
}

// A trail's points by place, and the point and copy a sprite of it shows; a point the trail holds
// twice cannot be told apart, and the fixture holds none.
class PointsByPlace {
public:
    explicit PointsByPlace(const std::vector<Vec2>& body) {
        for (std::size_t j = 0; j < body.size(); ++j) {
            const bool fresh = index_.emplace(std::pair{body[j].x, body[j].y}, j).second;
            EXPECT_TRUE(fresh) << "point " << j << " lies where another does";
        }
    }
    struct Shown {
        std::size_t point;
        int copy;  // 0 to 8 in the order the copies are drawn, 4 the arena itself
    };
    std::optional<Shown> find(Vec2 centre) const {
        // A tapered segment's centre comes back from its corner within a rounding.
        centre = {std::round(centre.x * 4) / 4, std::round(centre.y * 4) / 4};
        for (int copy = 0; copy < 9; ++copy) {
            const double dx = 360.0 * (copy / 3 - 1), dy = 560.0 * (copy % 3 - 1);
            const auto at = index_.find({centre.x - dx, centre.y - dy});
            if (at != index_.end()) return Shown{at->second, copy};
        }
        return std::nullopt;
    }

private:
    std::map<std::pair<double, double>, std::size_t> index_;
};

// However the trails are cut into layers, a copy shows its segments from the tail toward the head
// and then its head, the tip every second point from its end tapering as it goes, the points
// drawn never more than two apart nor many side by side, each copy the points the arena itself
// shows whose segments could show through the arena's clip (on whole pixels, at most half a pixel
// beyond it) and none lying wholly a pixel beyond it: a long trail curling across the edges, drawn
// as the points are laid and dropped, at a scale of 1 from the canvas's origin and at another
// from elsewhere, where a sprite's place tells its point all the same (within an eighth of a pixel).
TEST(SnakesSprites, TheRunsDrawTheTrailAtMostTwoPointsApartInOrderAcrossTheCopies) {
    qel_test::on_fresh_thread([] {
        struct Case {
            double scale;
            Vec2 origin;
        };
        for (const Case& c : {Case{1, {0, 0}}, Case{1.93, {13.3, 7.9}}}) {
            SCOPED_TRACE(c.scale);
            Game game = lone_snake({358, 550}, {});
            Sprites sprites;
            for (int frame = 0; frame < 3000; ++frame) {
                curl_on(game.riders[0], frame);
                if (frame % 97 != 0 && frame < 2990) continue;
                const Game shown = on_quarter_units(game);
                const Rider& rider = shown.riders[0];
                const std::size_t points = rider.body.size();
                const PointsByPlace places(rider.body);
                canvas::Painter painter;
                art::draw_snakes(painter, shown, sprites.images(), c.scale, true, c.origin);
                std::vector<std::vector<std::size_t>> copies(9);
                int copy = 0;
                bool headed = false;  // the copy's head is drawn: any segment after it is of a later copy
                for (const canvas::DrawImage* image : all_of<canvas::DrawImage>(painter)) {
                    const canvas::Rect& r = image->destination;
                    if (image->image_id == 1) {
                        headed = true;
                        continue;
                    }
                    const auto found = places.find({r.x + r.width / 2, r.y + r.height / 2});
                    ASSERT_TRUE(found) << "frame " << frame << ": a segment at no point";
                    ASSERT_LE(copy + (headed ? 1 : 0), found->copy) << "frame " << frame << ": copies in order";
                    headed = headed && copy == found->copy;
                    copy = found->copy;
                    const std::size_t from_tip = points - found->point;
                    const double h = std::max(5.5, 11.5 * std::min(1.0, static_cast<double>(from_tip) / 9));
                    // A full segment's side on the grid, within an eighth of a pixel of it.
                    EXPECT_NEAR(r.width / 2, h, from_tip > 8 ? 0.0625 / c.scale : 1e-12)
                        << "frame " << frame << " point " << found->point;
                    if (from_tip <= 8) {
                        EXPECT_EQ(from_tip % 2, 1u) << "the tip every second point from its end";
                    }
                    std::vector<std::size_t>& seen = copies[static_cast<std::size_t>(copy)];
                    if (!seen.empty()) {
                        ASSERT_LT(found->point, seen.back()) << "frame " << frame << ": toward the head";
                    }
                    seen.push_back(found->point);
                }
                // Every point lies within the arena, so the arena's own copy shows every drawn one.
                const std::vector<std::size_t>& drawn = copies[4];
                ASSERT_FALSE(drawn.empty());
                EXPECT_EQ(drawn.front(), points - 1) << "frame " << frame << ": the tip";
                EXPECT_LE(drawn.back(), 1u) << "frame " << frame << ": up to the head";
                std::size_t side_by_side = 0;
                for (std::size_t i = 1; i < drawn.size(); ++i) {
                    ASSERT_LE(drawn[i - 1] - drawn[i], 2u) << "frame " << frame << " at point " << drawn[i];
                    side_by_side += drawn[i - 1] - drawn[i] == 1 ? 1 : 0;
                }
                EXPECT_LE(side_by_side, points / 16) << "frame " << frame;
                // How far a point lies beyond the arena, in units.
                auto beyond = [](Vec2 q) { return std::max({-q.x, q.x - kArenaWidth, -q.y, q.y - kArenaHeight, 0.0}); };
                for (int k = 0; k < 9; ++k) {
                    const double dx = 360.0 * (k / 3 - 1), dy = 560.0 * (k % 3 - 1);
                    const std::vector<std::size_t>& shows = copies[static_cast<std::size_t>(k)];
                    std::size_t at = 0;
                    for (std::size_t j : drawn) {
                        const bool in_copy = at < shows.size() && shows[at] == j;
                        at += in_copy ? 1 : 0;
                        const double off = beyond({rider.body[j].x + dx, rider.body[j].y + dy});
                        // A full segment's square reaches 11.5 units from its point, a quarter of a
                        // pixel more on the grid.
                        if (off <= 11.5 + 0.5 / c.scale) {
                            EXPECT_TRUE(in_copy) << "frame " << frame << " copy " << k << " point " << j;
                        } else if (off > 11.5 + 1.25 / c.scale) {
                            EXPECT_FALSE(in_copy) << "frame " << frame << " copy " << k << " point " << j;
                        }
                    }
                    EXPECT_EQ(at, shows.size()) << "frame " << frame << " copy " << k << ": points the arena shows";
                }
                if (points > 200) {
                    EXPECT_GT(all_of<canvas::BeginLayer>(painter).size(), 3u);
                }
            }
            EXPECT_EQ(game.riders[0].body.size(), 900u);
        }
    });
}

// The sprites of each layer a frame holds, in the order drawn.
std::vector<std::vector<canvas::Rect>> layer_sprites(const canvas::Painter& painter) {
    std::vector<std::vector<canvas::Rect>> layers;
    std::vector<std::size_t> open;
    for (const auto& command : painter.commands) {
        if (command.get_if<canvas::BeginLayer>() != nullptr) {
            open.push_back(layers.size());
            layers.emplace_back();
        } else if (command.get_if<canvas::EndLayer>() != nullptr && !open.empty()) {
            open.pop_back();
        } else if (const auto* image = command.get_if<canvas::DrawImage>(); image && !open.empty()) {
            layers[open.back()].push_back(image->destination);
        }
    }
    return layers;
}

// A long trail at its limit, each lay dropping a point from the tail: the frame after a lay holds
// every layer of the frame before, sprite for sprite, but the few at the trail's two ends (in each
// copy they show in) and a middle a run joined or left.
TEST(SnakesSprites, ARunBetweenTheEndsDrawsTheSameSpritesAcrossALayAndATailDrop) {
    qel_test::on_fresh_thread([] {
        Game game = lone_snake({358, 550}, {});
        Rider& rider = game.riders[0];
        int walked = 0;
        while (rider.body.size() < 900) curl_on(rider, walked++);
        Sprites sprites;
        auto layers_of = [&] {
            canvas::Painter painter;
            art::draw_snakes(painter, game, sprites.images(), 1.7, true, {3.1, 5.3});
            return layer_sprites(painter);
        };
        std::size_t lays = 0, fresh = 0, layers = 0, most = 0;
        std::vector<std::vector<canvas::Rect>> before = layers_of();
        while (lays < 120) {
            const Vec2 front = rider.body.front();
            curl_on(rider, walked++);
            if (rider.body.front().x == front.x && rider.body.front().y == front.y) continue;
            ASSERT_EQ(rider.body.size(), 900u);
            ++lays;
            std::vector<std::vector<canvas::Rect>> after = layers_of();
            std::size_t new_here = 0;
            for (const auto& layer : after) {
                new_here += std::find(before.begin(), before.end(), layer) == before.end() ? 1 : 0;
            }
            fresh += new_here;
            most = std::max(most, new_here);
            layers += after.size();
            before = std::move(after);
        }
        // The run at the tail changes with every lay and the one at the head with every second, each
        // in the copies it shows in; a run joining or leaving a middle paints that middle anew.
        EXPECT_LE(most, 8u);
        EXPECT_LT(fresh * 20, layers) << fresh << " of " << layers << " layers over " << lays << " lays";
        EXPECT_GT(layers, 40 * lays);
    });
}

// A sprite standing in for every image: a translucent square, so that overlaps show.
class StandInSprites {
public:
    StandInSprites() : sprite_(qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64))) {
        gdk_pixbuf_fill(GDK_PIXBUF(sprite_.get()), 0x6fbf4ad0);
        qel_raster::set_image_pixbuf_lookup([this](std::uint64_t) { return qel::ObjectRef::retain(sprite_.get()); });
    }
    ~StandInSprites() { qel_raster::set_image_pixbuf_lookup({}); }
    StandInSprites(const StandInSprites&) = delete;
    StandInSprites& operator=(const StandInSprites&) = delete;

    static SnakeImages images() {
        return [](SpritePart part, std::size_t seat, double) -> std::optional<Image> {
            return Image(1 + seat + (part == SpritePart::Body ? 4 : 0), {});
        };
    }

private:
    qel::ObjectRef sprite_;
};

std::size_t layers_in(const canvas::Painter& painter) { return all_of<canvas::BeginLayer>(painter).size(); }

TEST(SnakesDrawing, TheArenaFromTheCanvassKeptLayersIsTheArenaDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const StandInSprites sprites;
        const SnakeImages images = StandInSprites::images();
        Game game = tile_snapshot();
        game.countdown = 2.5;
        game.growth = 20;  // room for the trails to grow as they move
        gamekit::test::LayeredCanvas canvas(300, 460);
        double width = 300;
        auto arena = [&](canvas::Painter& painter, double w, double h) {
            draw_arena(painter, game, images, Sticks{}, w, h);
        };
        auto two_frames = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(arena, width, 460), 0);
            EXPECT_EQ(canvas.frame_at(arena, width, 460), 0);
            return canvas.repaints();
        };
        const std::uint64_t first = two_frames("the first frames: the trails' pictures painted");
        EXPECT_GT(first, 0u);
        game.countdown = 1.5;
        EXPECT_EQ(two_frames("the countdown running on over the kept trails"), first);
        // Two points laid: the second is one the trail draws.
        game.countdown = 0;
        game.step(0.1, Sticks{});
        const std::uint64_t moved = two_frames("the snakes moved on");
        EXPECT_GT(moved, first);
        width = 280;
        EXPECT_GT(two_frames("the window resized"), moved);
        EXPECT_GT(canvas.inked(), 50000);
    });
}

// Long play at the trails' limit, each snake circling where it does not meet the other: every
// frame through the canvas's kept layers is the frame drawn whole, and once the trails have run a
// while nearly every run of them is shown from a picture.
TEST(SnakesDrawing, AdvancingPlayThroughTheKeptRunsIsPlayDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const StandInSprites sprites;
        const SnakeImages images = StandInSprites::images();
        Game game = Game::create(2);
        game.countdown = 0;
        game.growth = 80;  // a limit of 300 points
        game.next_growth = 1e9;
        auto play = [&] {
            Sticks sticks{};
            for (std::size_t seat = 0; seat < 2; ++seat) {
                const double across = game.riders[seat].angle + std::numbers::pi / 2;
                sticks[seat] = Vec2{std::cos(across), std::sin(across)};
            }
            game.step(1.0 / 60, sticks);
        };
        while (game.riders[0].body.size() < game.body_limit()) play();
        for (int n = 0; n < 120; ++n) play();
        ASSERT_FALSE(game.finished);
        ASSERT_EQ(game.riders[1].body.size(), 300u);

        gamekit::test::LayeredCanvas canvas(300, 460);
        std::size_t layers = 0;
        auto arena = [&](canvas::Painter& painter, double w, double h) {
            draw_arena(painter, game, images, Sticks{}, w, h);
            layers = layers_in(painter);
        };
        std::uint64_t settled = 0;
        for (int frame = 0; frame < 90; ++frame) {
            if (frame == 30) settled = canvas.repaints();
            ASSERT_EQ(canvas.frame(arena), 0) << "frame " << frame;
            play();
        }
        ASSERT_FALSE(game.finished);
        EXPECT_GT(layers, 8u);
        // About 25 lays in the last 60 frames, each changing the runs at the trails' two ends.
        EXPECT_LT(canvas.repaints() - settled, 60 * layers / 4) << layers << " layers a frame";
        EXPECT_GT(canvas.inked(), 20000);
    });
}

// A long trail curling across the arena's edges as the match lays it: every frame through the
// canvas's kept layers is the frame drawn whole; the trail's layers hold no layers, its still
// middle's runs drawn straight into the middle's picture; and no layer spans the arena where the
// trail crosses an edge, which would make it a picture as large as the arena for a few segments.
TEST(SnakesDrawing, ACurlingTrailAcrossTheEdgesThroughTheKeptLayersIsTheTrailDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const StandInSprites sprites;
        const SnakeImages images = StandInSprites::images();
        Game game = lone_snake({358, 550}, {});
        Rider& rider = game.riders[0];
        int walked = 0;
        auto walk = [&] { curl_on(rider, walked++); };
        while (rider.body.size() < 900) walk();

        constexpr double kWidth = 300, kHeight = 460;
        const double scale = gamekit::arena_input::fit(kWidth, kHeight)->scale;
        gamekit::test::LayeredCanvas canvas(static_cast<int>(kWidth), static_cast<int>(kHeight));
        std::size_t deepest = 0, layers = 0;
        double widest_gap = 0, tallest_gap = 0;
        auto arena = [&](canvas::Painter& painter, double w, double h) {
            draw_arena(painter, game, images, Sticks{}, w, h);
            // The sprites within each open layer: a layer spanning a crossing of the edge would hold
            // sprites at both sides with the arena between them, where the trail's own rows across
            // the arena leave no gap that wide.
            std::vector<std::vector<canvas::Rect>> open;
            for (const auto& command : painter.commands) {
                if (command.get_if<canvas::BeginLayer>() != nullptr) {
                    open.emplace_back();
                    deepest = std::max(deepest, open.size());
                    ++layers;
                } else if (const auto* image = command.get_if<canvas::DrawImage>(); image && !open.empty()) {
                    open.back().push_back(image->destination);
                } else if (command.get_if<canvas::EndLayer>() != nullptr && !open.empty()) {
                    std::vector<double> xs, ys;
                    for (const canvas::Rect& r : open.back()) xs.push_back(r.x), ys.push_back(r.y);
                    std::sort(xs.begin(), xs.end());
                    std::sort(ys.begin(), ys.end());
                    for (std::size_t i = 1; i < xs.size(); ++i) widest_gap = std::max(widest_gap, xs[i] - xs[i - 1]);
                    for (std::size_t i = 1; i < ys.size(); ++i) tallest_gap = std::max(tallest_gap, ys[i] - ys[i - 1]);
                    open.pop_back();
                }
            }
        };
        std::uint64_t settled = 0;
        std::size_t frames = 0;
        for (int frame = 0; frame < 240; ++frame) {
            if (frame == 60) settled = canvas.repaints(), layers = 0;
            ASSERT_EQ(canvas.frame(arena), 0) << "frame " << frame;
            // Two steps a frame: the trail lays a point about every second frame.
            walk();
            walk();
            if (frame >= 60) ++frames;
        }
        EXPECT_EQ(deepest, 1u);
        EXPECT_LT(widest_gap, kArenaWidth / 2 * scale);
        EXPECT_LT(tallest_gap, kArenaHeight / 2 * scale);
        // Once settled, the layers painted are the few at the trail's two ends, and a middle when a
        // run joins or leaves it.
        const std::uint64_t painted = canvas.repaints() - settled;
        EXPECT_LT(painted * 8, layers) << painted << " of " << layers << " layers over " << frames << " frames";
        EXPECT_GT(canvas.inked(), 20000);
    });
}

}  // namespace
}  // namespace snakes
