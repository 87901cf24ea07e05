// The goal chips: an icon, the goal's name, a progress bar and the count, one chip per goal of the
// level; and the column of three slots that shows a chip only while the level has that goal. The
// header and the level-end card both show them.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/decorate.hpp"
#include "matchthree/screen.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_pieces/sources.hpp"
#include "paint.hpp"

namespace matchthree {

namespace {

namespace canvas = qel_pieces::canvas;
namespace structure = qel_pieces::structure;
using canvas::Shape;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};
using paint::kLavender;
using paint::kMint;
constexpr Rgba kIceTop{189.0 / 255, 221.0 / 255, 243.0 / 255, 1};
constexpr Rgba kIceBottom{138.0 / 255, 109.0 / 255, 189.0 / 255, 1};
constexpr Rgba kIceRim{220.0 / 255, 235.0 / 255, 1, 1};
constexpr Rgba kInk{24.0 / 255, 19.0 / 255, 46.0 / 255, 1};

// A chip's widths: the count holds the longest figure a level's goals make ("3,200 / 3,200"), and
// the whole chip fits within a card's content at the smallest window (332). The bar gives the
// count what it needs; a goal's name longer than its width ("Strati di ghiaccio") takes a second
// line.
constexpr double kChipNameWidth = 86;
constexpr double kChipBarWidth = 90;
constexpr double kChipCountWidth = 106;

std::optional<GoalProgress> goal_of(const Screen& screen, std::size_t index) {
    std::vector<GoalProgress> goals = screen.save.borrow()->game.goal_progress();
    if (index >= goals.size()) return std::nullopt;
    return goals[index];
}

std::size_t goal_total(const Screen& screen) { return screen.save.borrow()->game.goal_progress().size(); }

BoxedPiece chip_label(std::function<std::string()> read, std::function<Rgba()> colour, canvas::FontWeight weight,
                      bool wrap) {
    qel_pieces::leaves::Label piece(qel_pieces::Text::dynamic(std::move(read)));
    piece.style.font = qel_spec::TextStyleKind::Detail;
    piece.style.weight = weight;
    piece.colour = qel_pieces::Source<canvas::Color>::from_fn(
        [colour = std::move(colour)] { return canvas::Color::literal(colour()); });
    piece.wrap = wrap;
    return qel_pieces::make_piece([piece = std::move(piece)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::leaves::mount_label(std::move(piece), parent);
    });
}

}  // namespace

void draw_goal_icon(canvas::Painter& painter, double w, double h, const std::optional<GoalProgress>& goal,
                    const theme::BoardTheme& look) {
    if (!goal) return;
    double ox = w / 2;
    double oy = h / 2;
    switch (goal->kind) {
        case GoalKind::Score:
            paint::fill(painter, paint::polygon(star_points(ox, oy, 8.5, 5, 0, 10)), kGold);
            break;
        case GoalKind::Collect:
            look.draw_candy(painter, static_cast<std::uint8_t>(Special::Plain), 0, theme::CandyLook{}, ox, oy, 7.5);
            break;
        case GoalKind::Frost: {
            Shape tile = Shape::rounded_rect(4, ox - 8, oy - 8, 16, 16);
            paint::fill(painter, tile,
                        paint::linear(0.5, 0, 0.5, 1, {paint::stop(0, kIceTop), paint::stop(1, kIceBottom)}));
            paint::stroke(painter, tile, kIceRim, 1);
            paint::fill(painter, paint::polygon(star_points(ox, oy, 4.5, 6, 0, 12)), paint::white(0.85));
            break;
        }
    }
    if (goal->met()) {
        double bx = ox + 6;
        double by = oy + 6;
        paint::fill(painter, Shape::ellipse(bx - 5.5, by - 5.5, 11, 11), kMint);
        paint::stroke(
            painter,
            paint::polygon({{bx - 2.6, by + 0.2}, {bx - 0.6, by + 2.2}, {bx + 2.8, by - 2.0}, {bx - 0.6, by + 2.2}}),
            kInk, 1.6);
    }
}

void draw_goal_bar(canvas::Painter& painter, double w, double h, const std::optional<GoalProgress>& goal) {
    if (!goal) return;
    double y = (h - 8) / 2;
    if (goal->met()) {
        paint::fill(painter, Shape::rounded_rect(8, -2, y - 2, w + 4, 12), paint::with_alpha(kMint, 0.25));
        paint::fill(painter, Shape::rounded_rect(4, 0, y, w, 8), kMint);
        return;
    }
    paint::fill(painter, Shape::rounded_rect(4, 0, y, w, 8), Rgba{57.0 / 255, 46.0 / 255, 80.0 / 255, 1});
    double p = std::min(static_cast<double>(goal->have) / std::max<double>(goal->need, 1), 1.0);
    if (p <= 0) return;
    auto rgb = [](std::uint32_t v) {
        return Rgba{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0, 1};
    };
    std::pair<std::uint32_t, std::uint32_t> ends = goal->kind == GoalKind::Collect ? std::pair(0xB0344Eu, 0xFF7A93u)
                                                   : goal->kind == GoalKind::Frost ? std::pair(0x8A6DBDu, 0xBDDDF3u)
                                                                                   : std::pair(0x9EBFE9u, 0x87F4D1u);
    paint::fill(painter, Shape::rounded_rect(4, 0, y, std::max(w * p, 8.0), 8),
                paint::linear(0, 0.5, 1, 0.5, {paint::stop(0, rgb(ends.first)), paint::stop(1, rgb(ends.second))}));
}

BoxedPiece goal_chip(const ScreenPtr& screen, std::size_t index, const char* id_prefix) {
    std::vector<BoxedPiece> parts;
    parts.push_back(
        Decorated(gamekit::decorate::canvas_of([screen, index](canvas::Painter& painter, double w, double h) {
            screen->changed.track();
            std::optional<GoalProgress> goal = goal_of(*screen, index);
            // The collect icon is a candy of the theme in use.
            if (goal) screen->theme.get();
            draw_goal_icon(painter, w, h, goal, board_theme(*screen));
        }))
            .frame(22, 22)
            .boxed());
    parts.push_back(Decorated(chip_label([screen, index] { return goal_name(*screen, index); },
                                         [] { return kLavender; }, canvas::FontWeight::Unset, true))
                        .frame(kChipNameWidth, std::nullopt)
                        .boxed());
    parts.push_back(
        Decorated(gamekit::decorate::canvas_of([screen, index](canvas::Painter& painter, double w, double h) {
            screen->changed.track();
            draw_goal_bar(painter, w, h, goal_of(*screen, index));
        }))
            .frame(kChipBarWidth, 12)
            .boxed());
    parts.push_back(Decorated(chip_label([screen, index] { return goal_count(*screen, index); },
                                         [screen, index] { return goal_count_color(*screen, index); },
                                         canvas::FontWeight::Bold, false))
                        .element_id(ElementId(std::string(id_prefix) + ":" + std::to_string(index)))
                        .frame(kChipCountWidth, std::nullopt)
                        .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 8,
                                    qel_core::layout::CrossAlignment::Center, std::move(parts));
}

BoxedPiece goal_list(const ScreenPtr& screen, const char* id_prefix) {
    std::vector<BoxedPiece> slots;
    for (std::size_t g = 0; g < 3; ++g) {
        // A slot holds its chip only while the level has that goal; an empty slot takes no room.
        slots.push_back(qel_pieces::make_piece([screen, g, id_prefix](const qel_core::NodeId& parent) {
            structure::ConditionalRegion region;
            region.condition = structure::shared_fn([screen, g] {
                screen->changed.track();
                return g < goal_total(*screen);
            });
            region.then_branch = structure::shared_fn(
                [screen, g, id_prefix] { return qel_pieces::ChildBuilder(goal_chip(screen, g, id_prefix)); });
            return structure::mount_dynamic(std::move(region), parent);
        }));
    }
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 4, qel_core::layout::CrossAlignment::Center,
                                    std::move(slots));
}

}  // namespace matchthree
