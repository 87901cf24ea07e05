// The board as drawn: frame, tiles, holes, frost, marks, candies through the theme with the step
// being animated, the drag preview and its snap-back, the flash, the effect layers and the points
// text of a clear; and the home tile.

#include "matchthree/screen.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "matchthree/helpers.hpp"
#include "matchthree/theme/jewels.hpp"
#include "matchthree/theme/stones.hpp"
#include "qel/panic.hpp"
#include "paint.hpp"

namespace matchthree {

namespace {

namespace canvas = qel_pieces::canvas;
using canvas::Painter;
using canvas::Shape;
using paint::with_alpha;

struct Drawn {
    double x = 0, y = 0, scale = 1, emphasis = 0, shine = 0;
    // Carried by the step (a swap, a fall, a reshuffle): shown from its picture at rest, moved.
    bool carried = false;
};

bool is_marked(const BoardScene& s, const gesture::Swipe& drag, std::size_t i) {
    return (s.has_selection && s.selected == i) || (s.hint.shown && (s.hint.a == i || s.hint.b == i)) ||
           (drag.state != 2 && drag.origin == i) || (drag.state == 1 && drag.target == i);
}

// How far the board's rounded corners lie from (x, y), in the square of side `side` at (x0, y0)
// whose corners are rounded by `round`: the distance to the nearest of what each corner's arc cuts
// off the square.
double distance_to_rounded_corners(double x, double y, double x0, double y0, double side, double round) {
    auto to_segment = [](double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay;
        const double along = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - ax - along * dx, py - ay - along * dy);
    };
    double nearest = HUGE_VAL;
    for (int corner = 0; corner < 4; ++corner) {
        // Seen from the corner, turned to lie at the origin: the arc's centre at (round, round) and
        // what it cuts off between it and the two edges.
        const double u = (corner & 1) != 0 ? x0 + side - x : x - x0;
        const double v = (corner & 2) != 0 ? y0 + side - y : y - y0;
        const double du = u - round, dv = v - round;
        if (u >= 0 && v >= 0 && u <= round && v <= round && std::hypot(du, dv) > round) return 0;
        double from = std::min(to_segment(u, v, 0, 0, 0, round), to_segment(u, v, 0, 0, round, 0));
        if (du <= 0 && dv <= 0) from = std::min(from, std::fabs(std::hypot(du, dv) - round));
        nearest = std::min(nearest, from);
    }
    return nearest;
}

// The farthest any theme draws a candy from its centre, in radii: the jewels' halo at its fullest
// glow (a rainbow's glow, a stone's halo reach less far).
constexpr double kCandyReach = 1.55;
// The board's corners are rounded by this many units.
constexpr double kBoardRound = 12;

}  // namespace

BoardScene board_scene(const Screen& screen, const Game& game) {
    return BoardScene{.game = game,
                      .step = screen.steps.empty() ? nullptr : &screen.steps.front(),
                      .step_time = screen.step_time,
                      .look = board_theme(screen),
                      .still = screen.reduced.get_untracked(),
                      .stones = screen.theme.get_untracked() == Theme::Stones,
                      .clock = screen.clock,
                      .shake = screen.shake,
                      .flash = screen.flash,
                      .flash_color = screen.flash_color,
                      .has_selection = screen.has_selection,
                      .selected = screen.selected,
                      .cursor = screen.cursor,
                      .hint = screen.hint,
                      .drag = screen.drag,
                      .release = screen.release,
                      .effects = screen.effects,
                      .bursts = screen.bursts};
}

void draw_board(const Screen& screen, Painter& list, double w, double h) {
    auto save = screen.save.borrow();
    draw_board(board_scene(screen, save->game), list, w, h);
}

void draw_board(const BoardScene& scene, Painter& list, double w, double h) {
    Geometry g = board_geometry(w, h);
    if (g.cell < 2) return;
    // A busy jewels frame runs to several thousand commands (a clear with its particles to about
    // 6500): one allocation, where growing the list on the way would move every command made so far.
    list.commands.reserve(list.commands.size() + 8192);
    const theme::BoardTheme& look = scene.look;
    bool still = scene.still;
    bool stones = scene.stones;
    const Game& game = scene.game;
    const MoveStep* step = scene.step;
    const Grid& grid = step ? step->grid : game.grid;
    const std::vector<std::uint8_t>& frost = step ? step->frost : game.frost;
    double clock = scene.clock;
    if (scene.shake > 0) {
        g.x += scene.shake * std::sin(73 * clock);
        g.y += scene.shake * std::cos(61 * clock);
    }
    double c = g.cell;
    // The drag shown: the live one, or the released one snapping back.
    gesture::Swipe drag = scene.drag;
    if (drag.state == 2 && !step && scene.release.state != 2) {
        drag = scene.release;
        double k = std::pow(std::clamp(1 - scene.step_time / 0.16, 0.0, 1.0), 3);
        drag.offset_x *= k;
        drag.offset_y *= k;
        drag.progress *= k;
    }
    Shape frame = Shape::rounded_rect(20, g.x - 8, g.y - 8, g.side + 16, g.side + 16);
    // The frame and the tiles change only with the ice, the marks and the cursor while the candies
    // move over them: the canvas keeps their picture. Unless a mark pulses, it stays for frames to
    // come, so it is painted when it first shows rather than drawn then and painted again a frame
    // later.
    bool pulsing = false;
    for (std::size_t i = 0; i < kCells && !still; ++i)
        pulsing = pulsing || (!is_hole(game.level, i) && is_marked(scene, drag, i));
    canvas::begin_layer(list, canvas::Rect{g.x - 10, g.y - 10, g.side + 20, g.side + 20}, {}, !pulsing);
    paint::fill(list, frame, look.board_back);
    std::uint32_t tint = look.frame_colors[std::min<std::uint64_t>(game.level, 5)];
    paint::stroke(list, frame, theme::hex(tint, 0.45), 1);
    // Cells a whole number of units across lie whole pixels apart (at a whole device scale).
    const bool whole_cells = c == std::round(c);
    for (std::size_t i = 0; i < kCells; ++i) {
        double x = g.x + static_cast<double>(i % kColumns) * c;
        double y = g.y + static_cast<double>(i / kColumns) * c;
        if (is_hole(game.level, i)) {
            paint::fill(list, Shape::ellipse(x + 0.47 * c, y + 0.47 * c, 0.06 * c, 0.06 * c),
                        with_alpha(look.hole_mark, 0.2));
            continue;
        }
        bool even = ((i % kColumns) + (i / kColumns)) % 2 == 0;
        Shape tile = Shape::rounded_rect(c * 0.16, x + 1.5, y + 1.5, c - 3, c - 3);
        const Rgba& tile_colour = even ? look.tile_even : look.tile_odd;
        if (whole_cells) {
            // A lasting layer in its cell's frame: the tiles of a colour share one picture, painted
            // once, where the board's picture would otherwise fill every tile's rounded outline.
            canvas::save(list);
            canvas::transform(list, 1, 0, 0, 1, x, y);
            canvas::begin_layer(list, canvas::Rect{0, 0, c, c}, {}, true);
            paint::fill(list, Shape::rounded_rect(c * 0.16, 1.5, 1.5, c - 3, c - 3), tile_colour);
            canvas::end_layer(list);
            canvas::restore(list);
        } else {
            paint::fill(list, tile, tile_colour);
        }
        if (i < frost.size() && frost[i] > 0) {
            // Ice: a frosted sheet, a rim thicker for a double layer, and a crystal per layer.
            paint::fill(list, tile,
                        paint::linear(0.5, 0, 0.5, 1,
                                      {paint::stop(0, Rgba{189.0 / 255, 221.0 / 255, 243.0 / 255, 0.48}),
                                       paint::stop(1, Rgba{138.0 / 255, 109.0 / 255, 189.0 / 255, 0.48})}));
            paint::stroke(list, tile, Rgba{220.0 / 255, 235.0 / 255, 1, 0.7}, frost[i] == 2 ? 3 : 1);
            for (std::uint8_t j = 0; j < frost[i]; ++j) {
                paint::fill(list, paint::polygon(star_points(x + c * (0.2 + 0.6 * j), y + 0.8 * c, 0.09 * c, 6, 0, 12)),
                            paint::white(0.6));
            }
        }
        if (is_marked(scene, drag, i)) {
            double width = still ? 2.5 : 2.5 + look.frost_pulse * std::sin(look.pulse_rate * clock);
            paint::stroke(list, tile, look.frost_rim, width);
            paint::fill(list, tile, with_alpha(look.frost_rim, 0.12));
        } else if (scene.cursor == i) {
            paint::stroke(list, tile, with_alpha(look.marked_outline, 0.6), 1);
        }
    }
    canvas::end_layer(list);
    Shape board = Shape::rounded_rect(kBoardRound, g.x, g.y, g.side, g.side);
    // A candy whose drawing lies clear of the board's rounded corners is cut by the board's box
    // alone, which the canvas cuts by at once: under the rounded outline, the canvas lays a corner
    // cell's picture and all drawn over it through cairo's polygon clip. One the step carries
    // (falling in over the board's edge) or the finger drags is cut by the rounded outline.
    const Shape board_box = Shape::rect(g.x, g.y, g.side, g.side);
    std::vector<double> glow(kCells, 0);
    if (!stones) {
        // A jewel glows while its shimmer plays.
        for (const fx::Shimmer& shimmer : scene.effects.shimmers) {
            if (shimmer.cell >= kCells || shimmer.age <= 0 || shimmer.duration <= 0) continue;
            double s = std::sin(std::numbers::pi * shimmer.age / shimmer.duration);
            glow[shimmer.cell] = std::max(glow[shimmer.cell], s * s * scene.effects.intensity);
        }
    }
    if (stones) {
        fx::draw_tide(list, board, scene.effects, g.x, g.y, c);
        fx::draw_twinkles(scene.effects, list, g.x, g.y, c, 0.5);
        for (std::size_t i = 0; i < kCells && i < scene.effects.glow.size(); ++i)
            glow[i] = scene.effects.glow[i] * scene.effects.intensity;
    }
    // Where a candy rests: its cell's centre, its offset from the board's corner rounded to whole
    // units, so that where the cells are not a whole number of pixels across, every candy still lies
    // whole pixels from every other (by less than half a pixel from the centre) and the canvas shows
    // the jewels alike from one picture.
    auto rest_at = [&](Point centre) { return Point{g.x + std::round(centre.x * c), g.y + std::round(centre.y * c)}; };
    // Where each candy is during the step.
    std::vector<Drawn> at(kCells);
    for (std::size_t i = 0; i < kCells; ++i) {
        const Point rest = rest_at(cell_centre(i));
        at[i] = {rest.x, rest.y, 1, 0, 0};
        // Now and then a candy twinkles, each at its own moment, less while it glows.
        if (!still && look.shine_enabled) {
            double phase = static_cast<double>(i) * 0.618034;
            double u = phase - std::floor(phase) + 0.45 * clock;
            u -= std::floor(u);
            if (u < 0.1) at[i].shine = (1 - glow[i]) * std::sin(std::numbers::pi * u / 0.1);
        }
    }
    if (scene.has_selection && scene.selected < kCells) {
        at[scene.selected].emphasis = still ? 0.7 : 0.7 + 0.3 * std::sin(1.25 * look.pulse_rate * clock);
    }
    std::vector<bool> clearing(kCells, false);
    double t = 0;
    // Without motion the candies stand on the cells of the step's board, the cleared ones too.
    if (step && !still) {
        double duration = step_duration(step->kind, false);
        t = std::clamp(scene.step_time / duration, 0.0, 1.0);
        double e = 1 - std::pow(1 - t, 3);
        if (step->kind == MoveStepKind::Clear) {
            for (std::size_t i : step->cleared) {
                clearing[i] = true;
                at[i].scale = (1 + look.beam_swell * std::sin(std::numbers::pi * t)) * (1 - t);
                at[i].emphasis = 1 - t;
                if (look.shine_enabled) at[i].shine = 1 - t;
                const Cell& candy = grid[i];
                if (!candy) continue;
                Rgba colour = look.candy_color(candy->color);
                double r = c * (0.35 + 0.55 * t);
                paint::fill(list, paint::circle(at[i].x, at[i].y, r),
                            paint::radial(0.5, 0.5, 0.5,
                                          {paint::stop(0, paint::white(look.beam_glow * (1 - t))),
                                           paint::stop(1, with_alpha(colour, 0))}));
                if (candy->special == Special::Row || candy->special == Special::Column) {
                    Shape beam = candy->special == Special::Row ? Shape::line(g.x, at[i].y, g.x + g.side, at[i].y)
                                                                : Shape::line(at[i].x, g.y, at[i].x, g.y + g.side);
                    paint::stroke(list, beam, with_alpha(colour, look.beam_glow * 0.7 * (1 - t)), 0.34 * c * (1 - t));
                    paint::stroke(list, beam, paint::white(std::min(1.0, look.beam_glow * 1.2 * (1 - t))),
                                  0.12 * c * (1 - t));
                }
            }
        } else if (step->kind == MoveStepKind::Reshuffle) {
            for (Drawn& d : at) {
                d.scale = std::clamp(scene.step_time / 0.4, 0.1, 1.0);
                d.carried = true;
            }
        } else {
            for (const auto& [from, to] : step->shifts) {
                if (to >= kCells) continue;
                Point dest = cell_centre(to);
                Point start =
                    from >= kCells ? Point{dest.x, dest.y - static_cast<double>(from - kCells)} : cell_centre(from);
                const Point start_at = rest_at(start), dest_at = rest_at(dest);
                double sx = start_at.x;
                double sy = start_at.y;
                if (step->kind == MoveStepKind::Swap && scene.release.state != 2) {
                    const gesture::Swipe& rel = scene.release;
                    if (from == rel.origin) {
                        sx += rel.offset_x * c;
                        sy += rel.offset_y * c;
                    } else if (rel.state == 1 && from == rel.target) {
                        sx += (static_cast<double>(rel.origin % 7) - static_cast<double>(rel.target % 7)) *
                              rel.progress * c;
                        sy += (static_cast<double>(rel.origin / 7) - static_cast<double>(rel.target / 7)) *
                              rel.progress * c;
                    }
                }
                at[to].x = sx + (dest_at.x - sx) * e;
                at[to].y = sy + (dest_at.y - sy) * e;
                at[to].carried = true;
                if (step->kind == MoveStepKind::Fall)
                    at[to].scale = 1 + look.swap_wobble * std::sin(2 * std::numbers::pi * t);
            }
        }
    }
    if (drag.state != 2) {
        std::size_t o = drag.origin;
        at[o].x += drag.offset_x * c;
        at[o].y += drag.offset_y * c;
        at[o].scale = 1.1;
        at[o].emphasis = 1;
        if (look.shine_enabled) at[o].shine = std::max(at[o].shine, 0.6 + 0.4 * std::abs(std::sin(7 * clock)));
        if (drag.state == 1 && drag.target < kCells) {
            std::size_t tg = drag.target;
            at[tg].x += (static_cast<double>(o % 7) - static_cast<double>(tg % 7)) * drag.progress * c;
            at[tg].y += (static_cast<double>(o / 7) - static_cast<double>(tg / 7)) * drag.progress * c;
        }
    }
    // The parts the frame's candies share, built at the first cell that shows them.
    theme::SharedParts shared;
    auto draw_one = [&](std::size_t i) {
        const Cell& candy = grid[i];
        if (!candy) return;
        theme::CandyLook candy_look{.shine = at[i].shine,
                                    .emphasis = at[i].emphasis,
                                    .glow = glow[i],
                                    .time = still ? 0 : clock,
                                    .cell = static_cast<double>(i),
                                    .motion = {},
                                    .shared = &shared};
        double x = at[i].x, y = at[i].y, scale = at[i].scale;
        // A candy the step carries is its picture at rest in its cell, shown moved and scaled: the
        // canvas keeps that picture, where drawing every moving candy anew would take most of a
        // frame. The one dragged is drawn where the finger has it.
        if (at[i].carried && !(drag.state != 2 && (i == drag.origin || i == drag.target))) {
            const Point rest = rest_at(cell_centre(i));
            x = rest.x;
            y = rest.y;
            candy_look.motion = {at[i].scale, at[i].x - x, at[i].y - y};
            scale = 1;
        }
        const bool moved = at[i].carried || (drag.state != 2 && (i == drag.origin || i == drag.target));
        const double reach = kCandyReach * c * theme::kCandyRadius * scale + 1.5;
        const bool clear = !moved && distance_to_rounded_corners(x, y, g.x, g.y, g.side, kBoardRound) >= reach;
        // One whose drawing lies within the board's box as well, all but the outer ring of a board
        // at rest, is drawn with no cut: the box would leave every pixel it draws as it is, and each
        // fill under a cut looks the cut up.
        const bool within =
            clear && x - reach >= g.x && x + reach <= g.x + g.side && y - reach >= g.y && y + reach <= g.y + g.side;
        theme::draw_cell_candy(list,
                               within  ? nullptr
                               : clear ? &board_box
                                       : &board,
                               look, static_cast<std::uint8_t>(candy->special), candy->color, x, y, c, scale,
                               candy_look);
    };
    for (std::size_t i = 0; i < kCells; ++i) {
        if (drag.state != 2 && i == drag.origin) continue;
        draw_one(i);
    }
    if (drag.state != 2 && drag.origin < kCells) draw_one(drag.origin);
    if (!stones) fx::draw_shimmer(scene.effects, list, g.x, g.y, c);
    if (scene.flash > 0) paint::fill(list, frame, with_alpha(scene.flash_color, 0.4 * scene.flash));
    fx::draw_particles(scene.bursts, list, g.x, g.y, c);
    if (step && step->kind == MoveStepKind::Clear && step->points > 0) {
        std::uint32_t depth = std::max<std::uint32_t>(step->wave, 1);
        double pop = still ? 1 : 1 + (1 - t) * (1 - t) * look.combo_pop;
        double size = std::min(1 + 0.15 * (depth > 1 ? depth - 1 : 0), 1.6) * 0.65 * c * pop;
        Rgba colour = look.combo_colors[std::min<std::uint32_t>(depth, 3) - 1];
        std::string points = "+" + std::to_string(step->points);
        double y = g.y + 0.42 * g.side - 20 * scene.step_time;
        canvas::CanvasTextStyle style;
        style.weight = canvas::FontWeight::Black;
        style.size = size;
        style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
        style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
        style.color = canvas::Color::literal(Rgba{24.0 / 255, 19.0 / 255, 46.0 / 255, 1});
        canvas::draw_text(list, points, style, w / 2 + 1, y + 2);
        style.color = canvas::Color::literal(colour);
        canvas::draw_text(list, points, style, w / 2, y);
    }
}

Game home_tile_game() {
    Game game = Game::new_level(0, 15);
    // Row 2 column 2 striped, the centre a rainbow, row 4 column 4 wrapped; each keeps its colour.
    for (auto [cell, special] :
         {std::pair{16, Special::Row}, std::pair{24, Special::Rainbow}, std::pair{32, Special::Wrapped}}) {
        Cell& candy = game.grid[static_cast<std::size_t>(cell)];
        if (!candy) qel::panic("level 0 fills every cell with a candy");
        candy->special = special;
    }
    return game;
}

void draw_tile(Painter& list, double w, double h) {
    // Drawn still, in the jewels look, without a cursor or effects.
    const Game game = home_tile_game();
    const fx::Ambient effects;
    const fx::Fx bursts;
    draw_board(BoardScene{.game = game,
                          .look = theme::jewels::THEME,
                          .still = true,
                          .cursor = kCells,
                          .effects = effects,
                          .bursts = bursts},
               list, w, h);
}

}  // namespace matchthree
