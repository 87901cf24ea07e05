// The board, its strips and the home tile as draw commands.

#include "chess/art.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chess/texts.hpp"
#include "chess/view.hpp"
#include "gamekit/texts.hpp"
#include "chess/catalog_entries.hpp"

namespace chess {

namespace canvas = qel_pieces::canvas;
using canvas::Shape;

namespace {

using canvas::rgb;

constexpr canvas::Rgba kInk = rgb(23, 42, 37);
constexpr canvas::Rgba kMark = rgb(54, 105, 88);
constexpr canvas::Rgba kGold = rgb(218, 188, 125);
constexpr double kPieceScale = 0.93;
constexpr double kDragScale = 1.06;
// The floating-point sine of pi, as the half-turn's matrix holds it.
constexpr double kSinPi = 1.2246467991473532e-16;

canvas::Rgba tint_colour(int side) {
    std::uint32_t tint = kPieceTints[side];
    return rgb(int(tint >> 16) & 0xff, int(tint >> 8) & 0xff, int(tint) & 0xff);
}

canvas::StrokeStyle line(double width) { return canvas::stroke_style(width); }

canvas::CanvasTextStyle text_style(canvas::Rgba colour, double size) {
    canvas::CanvasTextStyle style;
    style.weight = canvas::FontWeight::SemiBold;
    style.color = canvas::Color::literal(colour);
    style.size = size;
    style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
    style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
    return style;
}

// One piece image of side `side` centred on (cx, cy); a black piece turned about its centre when
// asked.
void place_image(canvas::Painter& painter, const qel_core::image::Image& image, double cx, double cy, double side,
                 bool turned) {
    canvas::Rect destination{cx - side / 2, cy - side / 2, side, side};
    if (!turned) {
        canvas::draw_image(painter, image, destination);
        return;
    }
    canvas::save(painter);
    canvas::transform(painter, -1, kSinPi, -kSinPi, -1, 2 * cx + kSinPi * cy, 2 * cy - kSinPi * cx);
    canvas::draw_image(painter, image, destination);
    canvas::restore(painter);
}

void draw_kind(canvas::Painter& painter, const PieceImages& images, int side, int kind, double cx, double cy,
               double size, bool rotate) {
    const auto& image = images[side][kind];
    if (!image) return;
    place_image(painter, *image, cx, cy, size, rotate && side == 1);
}

void draw_piece(canvas::Painter& painter, const Position& board, const PieceImages& images, Square square, double cx,
                double cy, double size, bool rotate) {
    std::uint8_t piece = board.piece_on(square);
    if (piece == chessboard::no_piece) return;
    draw_kind(painter, images, piece / 6, piece % 6, cx, cy, size, rotate);
}

}  // namespace

BoardGeometry board_geometry(double width, double height, bool flipped) {
    BoardGeometry geometry;
    geometry.band = std::clamp(0.07 * height, 20.0, 34.0);
    double side = std::min({width, std::max(height - 2 * geometry.band, 0.0), 720.0});
    side = std::max(side, 0.0);
    geometry.x = (width - side) / 2;
    geometry.y = (height - side) / 2;
    geometry.square = side / 8;
    geometry.flipped = flipped;
    return geometry;
}

std::array<double, 2> square_centre(const BoardGeometry& geometry, Square square) {
    int file = square % 8;
    int rank = square / 8;
    int column = geometry.flipped ? 7 - file : file;
    int row = geometry.flipped ? rank : 7 - rank;
    return {(column + 0.5) * geometry.square + geometry.x, (row + 0.5) * geometry.square + geometry.y};
}

std::optional<Square> hit_square(const BoardGeometry& geometry, double x, double y) {
    if (geometry.square <= 0) return std::nullopt;
    double column = std::floor((x - geometry.x) / geometry.square);
    double row = std::floor((y - geometry.y) / geometry.square);
    if (!(column >= 0 && column <= 7 && row >= 0 && row <= 7)) return std::nullopt;
    int file = geometry.flipped ? 7 - int(column) : int(column);
    int rank = geometry.flipped ? int(row) : 7 - int(row);
    return Square(rank * 8 + file);
}

bool board_flipped(const View& view) {
    return view.flip.get_untracked() && view.game.players == 2 &&
           ((view.game.side_to_move() == 1) != view.anim.kind.has_value());
}

bool rotate_black(const View& view) { return view.game.players == 2 && !view.flip.get_untracked(); }

std::string clock_text_of(double seconds) {
    double whole = std::ceil(seconds);
    std::uint32_t count = whole <= 0 || std::isnan(whole) ? 0U
                          : whole >= 4294967295.0         ? 4294967295U
                                                          : static_cast<std::uint32_t>(whole);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02u", count % 60);
    return resolve_owned(clock_text(digits, std::to_string(count / 60)));
}

void draw_player_bands(canvas::Painter& painter, const BoardGeometry& geometry, const Game& game,
                       const PieceImages& images) {
    const double S = 8 * geometry.square;
    const double H = geometry.band;
    const double x0 = geometry.x;
    const double y0 = geometry.y;
    const bool clock_shown = game.pace != Pace::Untimed;
    for (int side = 0; side < 2; ++side) {
        bool below = (side == 0) != geometry.flipped;
        double top = below ? y0 + S : y0 - H;
        double mid = top + H / 2;
        bool active = game.in_progress() && game.side_to_move() == side;
        canvas::fill(painter, Shape::rect(x0, top, S, H), active ? rgb(43, 69, 60) : rgb(30, 52, 45));
        if (active) canvas::fill(painter, Shape::rect(x0, below ? top : top + H - 2, S, 2), kGold);
        double r = std::min(0.15 * H, 7.0);
        Shape marker = Shape::ellipse(x0 + 0.065 * S - r, mid - r, 2 * r, 2 * r);
        canvas::fill(painter, marker, tint_colour(side));
        canvas::stroke(painter, marker, kGold, line(1.1));
        LocalizedText name = game.players == 1 && side == 1 ? gamekit::label_party_computer()
                                                            : text(side == 0 ? key::chess_white : key::chess_black);
        canvas::draw_text(painter, resolve_owned(name), text_style(rgb(243, 233, 212), std::min(0.42 * H, 15.0)),
                          x0 + 0.26 * S, mid);
        const auto& taken = game.captured[side];
        if (!taken.empty()) {
            double n = double(taken.size());
            double room = (clock_shown ? 0.27 : 0.55) * S - H / 2;
            double step = std::min(room / std::max(n - 1, 1.0), 0.31 * H);
            canvas::fill(painter,
                         Shape::rounded_rect(0.15 * H, x0 + 0.44 * S - 2, mid - 0.25 * H - 1,
                                             (n - 1) * step + 0.5 * H + 4, 0.5 * H + 2),
                         side == 0 ? rgb(182, 188, 159) : rgb(23, 42, 37));
            for (std::size_t i = 0; i < taken.size(); ++i) {
                const auto& image = images[1 - side][taken[i] % 6];
                if (!image) continue;
                canvas::draw_image(painter, *image,
                                   canvas::Rect{x0 + 0.44 * S + double(i) * step, mid - 0.25 * H, 0.5 * H, 0.5 * H});
            }
        }
        if (clock_shown) {
            canvas::fill(painter, Shape::rounded_rect(0.1824 * H, x0 + 0.73 * S, mid - 0.38 * H, 0.24 * S, 0.76 * H),
                         active ? kGold : rgb(52, 75, 65));
            canvas::draw_text(painter, clock_text_of(game.remaining[side]),
                              text_style(active ? kInk : rgb(227, 214, 185), 0.4408 * H), x0 + 0.85 * S, mid);
        }
    }
}

void draw_board(const View& view, const PieceImages& images, double now, canvas::Painter& painter, double width,
                double height) {
    BoardGeometry geometry = board_geometry(width, height, board_flipped(view));
    const double q = geometry.square;
    if (q < 1) return;
    const bool rotate = rotate_black(view);
    const Game& game = view.game;
    const Position& board = game.board;
    std::optional<Square> check;
    if (board.in_check()) check = board.king(board.side_to_move());

    draw_player_bands(painter, geometry, game, images);

    const double coordinate_size = std::min(0.18 * q, 12.0);
    for (Square square = 0; square < 64; ++square) {
        auto [cx, cy] = square_centre(geometry, square);
        double left = cx - q / 2;
        double top = cy - q / 2;
        bool light = (square % 8 + square / 8) % 2 == 1;
        canvas::Rgba colour = light ? rgb(227, 214, 185) : rgb(119, 145, 129);
        if (check == square) {
            colour = rgb(211, 140, 112);
        } else if (view.selected == square) {
            colour = rgb(210, 181, 114);
        } else if (game.last_move && (game.last_move->from == square || game.last_move->to == square)) {
            colour = light ? rgb(232, 215, 164) : rgb(163, 164, 120);
        }
        canvas::fill(painter, Shape::rect(left, top, q, q), colour);
        if (cy > 7 * q + geometry.y) {
            canvas::draw_text(painter, std::string(1, char('a' + square % 8)), text_style(kInk, coordinate_size),
                              left + 0.89 * q, top + 0.88 * q);
        }
        if (cx < q + geometry.x) {
            canvas::draw_text(painter, std::string(1, char('1' + square / 8)), text_style(kInk, coordinate_size),
                              left + 0.1 * q, top + 0.13 * q);
        }
        for (Move move : view.targets) {
            if (shown_destination(board, move) != square) continue;
            if (board.piece_on(square) != chessboard::no_piece) {
                double r = 0.445 * q;
                canvas::stroke(painter, Shape::ellipse(cx - r, cy - r, 2 * r, 2 * r), kMark, line(0.064 * q));
            } else {
                double r = 0.105 * q;
                canvas::fill(painter, Shape::ellipse(cx - r, cy - r, 2 * r, 2 * r), kMark);
            }
            break;
        }
        if (view.cursor_visible && view.cursor == square) {
            canvas::stroke(painter, Shape::rect(left + 2, top + 2, q - 4, q - 4), kInk, line(2));
        }
    }

    const Anim& anim = view.anim;
    for (Square square = 0; square < 64; ++square) {
        if (board.piece_on(square) == chessboard::no_piece) continue;
        if (view.dragging && view.selected == square) continue;
        if (anim.kind && (square == anim.to || (anim.rook_from && square == anim.rook_to))) continue;
        auto [cx, cy] = square_centre(geometry, square);
        draw_piece(painter, board, images, square, cx, cy, kPieceScale * q, rotate);
    }

    if (anim.kind) {
        double p = std::clamp((now - anim.started) / kSlideSeconds, 0.0, 1.0);
        double e = p * p * (3 - 2 * p);
        int mover = 1 - board.side_to_move();
        if (anim.captured_kind) {
            auto [cx, cy] = square_centre(geometry, anim.captured_square);
            draw_kind(painter, images, board.side_to_move(), *anim.captured_kind, cx, cy,
                      (1 - p * p * p) * kPieceScale * q, rotate);
        }
        auto slide = [&](Square from, Square to, int kind) {
            auto [fx, fy] = square_centre(geometry, from);
            auto [tx, ty] = square_centre(geometry, to);
            draw_kind(painter, images, mover, kind, fx + e * (tx - fx), fy + e * (ty - fy), kPieceScale * q, rotate);
        };
        slide(anim.from, anim.to, *anim.kind);
        if (anim.rook_from) slide(*anim.rook_from, anim.rook_to, chessboard::Rook);
    }

    if (view.selected && view.dragging) {
        draw_piece(painter, board, images, *view.selected, view.pointer[0], view.pointer[1], kDragScale * q, rotate);
    }
}

double home_knight_side(double width, double height) { return 0.69 * std::min(width, height); }

void draw_home_tile(canvas::Painter& painter, double width, double height,
                    const std::optional<qel_core::image::Image>& knight) {
    double g = std::max({width / 6, height / 3, 1.0});
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            canvas::fill(painter, Shape::rect(c * g, r * g, g, g),
                         (c + r) % 2 == 0 ? rgb(53, 82, 72) : rgb(68, 103, 90));
        }
    }
    if (!knight) return;
    double s = home_knight_side(width, height);
    canvas::draw_image(painter, *knight, canvas::Rect{(width - s) * 0.5, (height - s) * 0.5, s, s});
}

}  // namespace chess
