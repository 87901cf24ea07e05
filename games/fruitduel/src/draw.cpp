#include "fruitduel/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fruitduel/effects.hpp"
#include "fruitduel/geometry.hpp"
#include "fruitduel/texts.hpp"

namespace fruitduel {

namespace {

namespace canvas = qel_pieces::canvas;
using canvas::rgb;

constexpr double kDuelDegree = std::numbers::pi / 180;

// By player: the button's disc and texts, its ring, the tab towards the corner and the tab's angle.
constexpr std::array<gamekit::Rgba, 4> BUTTON_COLORS = {rgb(255, 95, 87), rgb(0, 194, 240), rgb(118, 202, 62),
                                                        rgb(255, 191, 47)};
constexpr std::array<gamekit::Rgba, 4> BUTTON_RIM_COLORS = {rgb(255, 138, 132), rgb(107, 227, 255), rgb(175, 227, 133),
                                                            rgb(255, 218, 131)};
constexpr std::array<gamekit::Rgba, 4> BUTTON_TAB_COLORS = {rgb(211, 64, 53), rgb(0, 161, 200), rgb(89, 165, 45),
                                                            rgb(212, 155, 27)};
constexpr std::array<double, 4> kTabDegrees = {-45, 135, -135, 45};
constexpr gamekit::Rgba kPillOuter = rgb(0, 0, 0);
constexpr gamekit::Rgba kPillInner = rgb(47, 50, 60);
constexpr gamekit::Rgba kSpentRim = rgb(90, 98, 108);
constexpr gamekit::Rgba kSpentDisc = rgb(66, 73, 82);
constexpr gamekit::Rgba kTrailColour{0.87, 0.98, 1.0, 1};

// Where the shadows fall, in board units.
constexpr Vec2 kItemShadow{0.31, -0.29};
constexpr Vec2 kSwordShadow{0.13, -0.16};

// One layer of a slash trail: the sprite pixel it follows, its half-width in units, its delay and
// length in seconds, its opacity.
struct TrailLayer {
    SpritePixel pixel;
    double width;
    double delay;
    double length;
    double opacity;
};
constexpr std::array<TrailLayer, 4> TRAIL_LAYERS = {{
    {{56, 37}, 0.46, 0, 0.095, 0.30},
    {{92, 5}, 0.036, 0.007, 0.087, 0.88},
    {{56, 37}, 0.042, 0.015, 0.092, 0.72},
    {{32, 78}, 0.028, 0.009, 0.063, 0.56},
}};
// How far a corner's drawing reaches from its button's centre, in its units: the tab turned about
// the centre reaches 100, the pill 67, and a player's name a little beyond the pill.
constexpr double kCornerReach = 130;
// The widest a player's name is set, in the same units: the pill's end is a half circle of 17 units
// about the point the name is centred over, so 10 units above it, as high as the name's letters
// reach, it leaves 14 units to either side. A longer name shrinks to that rather than running out
// onto the board and into the button's rim, whose colour its last letters then vanish in.
constexpr double kNameWidth = 28;
// The trail outlives the swing by this long.
constexpr double kTrailTail = 0.108;

const qel_core::image::Image* image_at(const Images& images, std::size_t slot) {
    if (slot >= images.size() || !images[slot]) return nullptr;
    return &*images[slot];
}

double sword_angle(const Sword& sword) { return swing_angle(sword, sword.active ? sword.age : 0.0); }

// The sword of `player` (or its shadow, moved by `offset`) in the board transform: the sprite's
// frame turned about the player's hand and mirrored with the player's side.
void draw_sword(canvas::Painter& painter, const Images& images, std::size_t slot, std::uint64_t player,
                const Sword& sword, Vec2 offset) {
    double t = kSpriteTurn - sword_angle(sword);
    double xx = std::cos(t), yx = std::sin(t), xy = std::sin(t), yy = -std::cos(t);
    if (player == 1 || player == 3) {
        xx = -xx;
        xy = -xy;
    }
    if (player == 1 || player == 2) {
        yx = -yx;
        yy = -yy;
    }
    Vec2 pivot = mirrored(player, kPivot);
    canvas::save(painter);
    canvas::transform(painter, xx, yx, xy, yy, pivot.x + offset.x, pivot.y + offset.y);
    if (const qel_core::image::Image* image = image_at(images, slot)) {
        canvas::save(painter);
        canvas::transform(painter, 1, 0, 0, -1, 0, 0);
        canvas::draw_image_alpha(painter, *image, {-0.624, -3.328, 1.6, 4.096}, 1);
        canvas::restore(painter);
    }
    canvas::restore(painter);
}

void draw_item_sprite(canvas::Painter& painter, const Images& images, std::size_t slot, Vec2 at, double angle) {
    draw_sprite(painter, images, slot, 3.2, 3.2, 0.5, 0.5, at.x, at.y, 0.5, angle, 1);
}

void draw_item(canvas::Painter& painter, const Game& game, const Images& images) {
    if (game.item > 5) return;
    double q = std::clamp(2.5 * game.split_age, 0.0, 1.0);
    double e = 2 * q - q * q;
    Vec2 flying{e * game.split_offset.x, e * game.split_offset.y};
    double a = game.item_angle * kDuelDegree;
    double a2 = (game.item_angle + game.split_rotation) * kDuelDegree;
    auto kind = static_cast<ItemKind>(game.item);
    std::size_t whole_shadow = kind == ItemKind::Pomegranate ? 10 : 9;
    // Only a fruit is ever cut; a stored decoy marked as cut is drawn whole.
    if (game.split_age < 0 || is_decoy(game.item)) {
        draw_item_sprite(painter, images, whole_shadow, kItemShadow, a);
        draw_item_sprite(painter, images, game.item, flying, a2);
        return;
    }
    std::size_t standing_shadow = kind == ItemKind::Orange ? 9 : game.item + 11;
    draw_item_sprite(painter, images, standing_shadow, kItemShadow, a);
    draw_item_sprite(painter, images, whole_shadow, {kItemShadow.x + flying.x, kItemShadow.y + flying.y}, a2);
    draw_item_sprite(painter, images, game.item + 6, {0, 0}, a);
    draw_item_sprite(painter, images, game.item, flying, a2);
}

void draw_trail(canvas::Painter& painter, std::uint64_t player, const Sword& sword, double width, double height) {
    double s = board_scale(width, height);
    double t = sword.age;
    double end_of_swing = sword.failed && sword.hit ? sword.hit_age : kSwingEnd;
    if (t < kSwingStart || t >= end_of_swing + kTrailTail) return;
    for (const TrailLayer& layer : TRAIL_LAYERS) {
        double now = t - layer.delay;
        double start = std::max(now - layer.length, kSwingStart);
        double end = std::min(now, end_of_swing);
        if (!(start < end)) continue;
        Vec2 frame{(layer.pixel.x - kHand.x) * kSpritePixel, (kHand.y - layer.pixel.y) * kSpritePixel};
        double frame_length = frame.length();
        Vec2 n{frame.x / frame_length, frame.y / frame_length};
        std::array<canvas::Point, 30> outline{};
        double widest = 0;
        for (int j = 0; j < 15; ++j) {
            double tau = start + j * (end - start) / 14;
            double progress = (tau - kSwingStart) / (kSwingEnd - kSwingStart);
            double recency = std::clamp(1 - (now - tau) / layer.length, 0.0, 1.0);
            double f = 4 * recency * progress * (1 - progress);
            widest = std::max(widest, f);
            double h = layer.width * f;
            double angle = swing_angle(sword, tau);
            Vec2 inner = sword_point(player, angle, {frame.x - h * n.x, frame.y - h * n.y});
            Vec2 outer = sword_point(player, angle, {frame.x + h * n.x, frame.y + h * n.y});
            outline[static_cast<std::size_t>(j)] = {width / 2 + s * inner.x, height / 2 - s * inner.y};
            outline[static_cast<std::size_t>(29 - j)] = {width / 2 + s * outer.x, height / 2 - s * outer.y};
        }
        canvas::fill(painter, canvas::Shape::polygon({outline.begin(), outline.end()}),
                     canvas::with_alpha(kTrailColour, layer.opacity * widest));
    }
}

bool button_spent(const Game& game, std::uint64_t player) {
    return game.swords[player].active || game.played[player] || game.finished;
}

void draw_corner(canvas::Painter& painter, const Game& game, std::uint64_t player, double width, double height) {
    Corners layout = corners(width, height);
    double u = layout.unit / 36;
    Vec2 centre = layout.centres[player];
    double lx = player == 0 || player == 2 ? centre.x - 50 * u : centre.x + 50 * u;
    double pill_x = std::min(lx, centre.x) - 17 * u;
    double pill_width = std::abs(lx - centre.x) + 34 * u;
    canvas::fill(painter, canvas::Shape::rounded_rect(20 * u, pill_x, centre.y - 17 * u, pill_width, 34 * u),
                 kPillOuter);
    canvas::fill(painter,
                 canvas::Shape::rounded_rect(15 * u, pill_x + 5 * u, centre.y - 12 * u, pill_width - 10 * u, 24 * u),
                 kPillInner);

    double b = kTabDegrees[player] * kDuelDegree;
    canvas::save(painter);
    canvas::transform(painter, u * std::cos(b), u * std::sin(b), -u * std::sin(b), u * std::cos(b), centre.x, centre.y);
    canvas::fill(painter, canvas::Shape::rounded_rect(40, -40, -40, 80, 132), kPillOuter);
    canvas::fill(painter, canvas::Shape::rounded_rect(36, -36, -36, 72, 123), BUTTON_TAB_COLORS[player]);
    canvas::restore(painter);

    bool spent = button_spent(game, player);
    gamekit::fill_circle(painter, kPillOuter, centre.x, centre.y, 32.5 * u);
    gamekit::fill_circle(painter, spent ? kSpentRim : BUTTON_RIM_COLORS[player], centre.x, centre.y, 28 * u);
    gamekit::fill_circle(painter, spent ? kSpentDisc : BUTTON_COLORS[player], centre.x, centre.y, 25 * u);

    draw_player_texts(painter, player, qel_localization_ui::resolve(player_name(game, player)),
                      qel_localization_ui::resolve(score_text(game.scores[player])), width, height);
}

}  // namespace

double board_scale(double width, double height) {
    // A NaN width leaves the height's fit.
    return std::fmin(width / 5.8, height / 11.9);
}

double sword_display_width(double width, double height) { return 1.6 * board_scale(width, height); }

void draw_sprite(canvas::Painter& painter, const Images& images, std::size_t slot, double size_x, double size_y,
                 double anchor_x, double anchor_y, double x, double y, double scale, double angle, double opacity) {
    const qel_core::image::Image* image = image_at(images, slot);
    if (!image) return;
    double w = size_x * scale;
    double h = size_y * scale;
    canvas::save(painter);
    canvas::transform(painter, std::cos(angle), std::sin(angle), std::sin(angle), -std::cos(angle), x, y);
    canvas::draw_image_alpha(painter, *image, {-anchor_x * w, -(1 - anchor_y) * h, w, h}, opacity);
    canvas::restore(painter);
}

void draw_player_texts(canvas::Painter& painter, std::uint64_t player, std::string_view name, std::string_view score,
                       double width, double height) {
    Corners layout = corners(width, height);
    double g = layout.unit;
    Vec2 centre = layout.centres[player];
    double u = g / 36;
    double lx = player == 0 || player == 2 ? centre.x - 50 * u : centre.x + 50 * u;
    canvas::save(painter);
    if (player == 1 || player == 2) {
        canvas::transform(painter, -1, 0, 0, -1, 2 * lx, 2 * centre.y);
    } else {
        canvas::transform(painter, 1, 0, 0, 1, 0, 0);
    }
    gamekit::draw_centered_text_within(painter, name, BUTTON_COLORS[player], lx, centre.y - 0.2 * g, 0.19 * g,
                                       kNameWidth * u);
    gamekit::draw_centered_text(painter, score, BUTTON_COLORS[player], lx, centre.y + 0.1 * g, 0.46 * g);
    canvas::restore(painter);
}

void draw_board(canvas::Painter& painter, const Game& game, const Images& images, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), ACCENT);
    double s = board_scale(width, height);
    std::uint64_t players = std::min(game.count, kMaxPlayers);

    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, -s, width / 2, height / 2);
    for (std::uint64_t i = 0; i < players; ++i) {
        draw_sword(painter, images, kSwordShadowSlot, i, game.swords[i], kSwordShadow);
    }
    draw_item(painter, game, images);
    canvas::restore(painter);

    for (std::uint64_t i = 0; i < players; ++i) {
        if (game.swords[i].active) draw_trail(painter, i, game.swords[i], width, height);
    }

    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, -s, width / 2, height / 2);
    effects::draw_cut_effects(painter, game, images);
    for (std::uint64_t i = 0; i < players; ++i) {
        draw_sword(painter, images, kFirstSwordSlot + i, i, game.swords[i], {0, 0});
    }
    canvas::restore(painter);

    // A corner changes with its button, name and score alone: the canvas keeps each as a layer
    // while the swords swing and the fruit flies under them.
    for (std::uint64_t i = 0; i < players; ++i) {
        const Corners layout = corners(width, height);
        const double reach = kCornerReach * layout.unit / 36;
        const Vec2 centre = layout.centres[i];
        canvas::begin_layer(painter, canvas::Rect{centre.x - reach, centre.y - reach, 2 * reach, 2 * reach});
        draw_corner(painter, game, i, width, height);
        canvas::end_layer(painter);
    }
}

}  // namespace fruitduel
