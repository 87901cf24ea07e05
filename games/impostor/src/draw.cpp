#include "impostor/draw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace impostor {

namespace {

namespace canvas = qel_pieces::canvas;
using canvas::Shape;

constexpr Rgba kFigureDark = canvas::rgb(32, 35, 50);
constexpr Rgba kEyeRed = canvas::rgb(201, 56, 37);
constexpr Rgba kCardBase = canvas::rgb(41, 44, 47);
constexpr Rgba kStripe{1, 1, 1, 0.025};
constexpr Rgba kQuestionGrey = canvas::rgb(131, 131, 131);
constexpr Rgba kPatternBlue{0.4, 0.5, 0.8, 0.12};
constexpr double kTextMargin = 14;

// The smaller of two sizes; when one is not a number, the other.
double smaller(double a, double b) { return std::fmin(a, b); }

// A code point and its length at `at` of UTF-8 text; a broken byte counts as one character.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
    auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xE  ? 3
                         : (byte >> 3) == 0x1E ? 4
                                               : 1;
    if (at + length > text.size()) return {byte, 1};
    if (length == 1) return {byte, 1};
    char32_t code = byte & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {byte, 1};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += decode(text, at).second) ++count;
    return count;
}

std::uint64_t saturating_limit(double quotient) {
    if (!(quotient > 0)) return 0;
    if (quotient >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(quotient);
}

void draw_card_sides(Painter& painter, double width, double height, const Game& game, bool hint,
                     const CardTexts& texts);

}  // namespace

Rgba player_colour(std::uint64_t player) { return PLAYER_PALETTE[player % PLAYER_PALETTE.size()]; }

void draw_emblem(Painter& painter, double cx, double cy, double s) {
    auto at = [&](double a, double b) { return canvas::Point{cx + a * s, cy + b * s}; };
    auto closed = [&](std::initializer_list<std::pair<double, double>> corners) {
        canvas::Path path;
        bool first = true;
        for (auto [a, b] : corners) {
            canvas::Point p = at(a, b);
            path = first ? std::move(path).move_to(p.x, p.y) : std::move(path).line_to(p.x, p.y);
            first = false;
        }
        return Shape::path(std::move(path).close());
    };
    canvas::fill(painter, Shape::rounded_rect(0.2 * s, cx - 0.8 * s, cy - 0.2 * s, 1.6 * s, 1.1 * s), kFigureDark);
    canvas::fill(painter, closed({{-0.9, -0.7}, {0.9, -0.7}, {0.48, -0.9}, {0.35, -1.3}, {-0.35, -1.3}, {-0.48, -0.9}}),
                 kFigureDark);
    gamekit::fill_circle(painter, kEyeRed, cx - 0.3 * s, cy - 0.44 * s, 0.24 * s);
    gamekit::fill_circle(painter, kEyeRed, cx + 0.3 * s, cy - 0.44 * s, 0.24 * s);
    canvas::fill(painter, closed({{-0.45, 0}, {0, 0.7}, {-0.12, 0.12}}), kWhite);
    canvas::fill(painter, closed({{0.45, 0}, {0, 0.7}, {0.12, 0.12}}), kWhite);
}

std::vector<std::string> wrap_words(std::string_view text, std::uint64_t limit) {
    std::vector<std::string> lines(1);
    std::vector<std::size_t> counts(1, 0);
    std::size_t at = 0;
    while (at < text.size()) {
        auto [code, length] = decode(text, at);
        if (is_white_space(code)) {
            at += length;
            continue;
        }
        std::size_t start = at;
        std::size_t word_chars = 0;
        while (at < text.size()) {
            auto [c, n] = decode(text, at);
            if (is_white_space(c)) break;
            at += n;
            ++word_chars;
        }
        std::string_view word = text.substr(start, at - start);
        if (lines.back().empty()) {
            lines.back() = std::string(word);
            counts.back() = word_chars;
        } else if (counts.back() + word_chars + 1 > limit) {
            lines.emplace_back(word);
            counts.push_back(word_chars);
        } else {
            lines.back() += ' ';
            lines.back() += word;
            counts.back() += word_chars + 1;
        }
    }
    return lines;
}

void draw_wrapped_text(Painter& painter, std::string_view text, Rgba colour, double width, double centre_y,
                       double largest) {
    double usable = width - 2 * kTextMargin;
    std::vector<std::string> lines = wrap_words(text, saturating_limit(usable / (0.6 * largest)));
    double middle = (static_cast<double>(lines.size()) - 1) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double chars = static_cast<double>(std::max<std::size_t>(characters(lines[i]), 1));
        double size = smaller(largest, usable / (chars * 0.62));
        if (std::isnan(size)) size = largest;
        gamekit::draw_centered_text(painter, lines[i], colour, width / 2,
                                    (static_cast<double>(i) - middle) * size * 1.2 + centre_y, size);
    }
}

void draw_backdrop(Painter& painter, double width, double height, const Game& game) {
    bool revealing = game.phase == Phase::Reveal;
    canvas::fill(painter, Shape::rect(0, 0, width, height), revealing ? player_colour(game.turn) : kAccent);
    if (revealing) return;
    for (int k = 0; k < 12; ++k) {
        gamekit::draw_centered_text(painter, "?", kPatternBlue, (k % 3) * width * 0.5, (k / 3) * height * 0.3,
                                    0.3 * width);
    }
}

void draw_reveal_card(Painter& painter, double width, double height, const Game& game, bool hint,
                      const CardTexts& texts) {
    // The card changes only as it turns, with the turn of the player who holds it: while a player
    // holds it, and between players, the canvas shows its kept picture.
    canvas::begin_layer(painter, canvas::Rect{0, 0, std::fmax(width, 0.0), std::fmax(height, 0.0)});
    draw_card_sides(painter, width, height, game, hint, texts);
    canvas::end_layer(painter);
}

namespace {

void draw_card_sides(Painter& painter, double width, double height, const Game& game, bool hint,
                     const CardTexts& texts) {
    canvas::fill(painter, Shape::rect(0, 0, width, height), kCardBase);
    if (game.secret_showing()) {
        canvas::fill(painter, Shape::rect(0, 0, width, height), CARD_PALETTE[game.turn % CARD_PALETTE.size()]);
        if (game.is_impostor(game.turn)) {
            draw_emblem(painter, 0.5 * width, 0.36 * height, smaller(width, height) * 0.25);
            draw_wrapped_text(painter, texts.role, kWhite, width, 0.68 * height, 25);
            if (hint) draw_wrapped_text(painter, game.category, kWhite, width, 0.88 * height, 17);
        } else {
            draw_wrapped_text(painter, game.word, kWhite, width, 0.5 * height, 36);
        }
        return;
    }
    // Sixty stripes 12 wide with round ends, running down to the left at 45° from every 24 units
    // along the top, each an outline turning the same way as its ends' circles so that together they
    // fill as one. They lie apart, so one outline of them all lays each pixel as its own stripe
    // would, filled in one pass over the card rather than stroked sixty times.
    const double half = 6 / std::numbers::sqrt2;
    canvas::Path stripes;
    for (int i = -20; i <= 39; ++i) {
        const double x = 24.0 * i;
        stripes = std::move(stripes)
                      .move_to(x - half, -half)
                      .line_to(x + half, half)
                      .line_to(x - height + half, height + half)
                      .line_to(x - height - half, height - half)
                      .close()
                      .circle(x, 0, 6)
                      .circle(x - height, height, 6);
    }
    canvas::fill(painter, Shape::path(std::move(stripes)), kStripe);
    gamekit::draw_centered_text(painter, "?", kQuestionGrey, 0.5 * width, 0.34 * height, 72);
    draw_wrapped_text(painter, texts.hold, kWhite, width, 0.68 * height, 24);
}

}  // namespace

void draw_vote_ring(Painter& painter, double width, double height, std::optional<std::uint64_t> selected,
                    std::uint64_t player) {
    if (selected != player) return;
    canvas::stroke(painter, Shape::rounded_rect(16, 3, 3, width - 6, height - 6), kWhite, canvas::stroke_style(5));
}

void draw_result_emblem(Painter& painter, double width, double height) {
    draw_emblem(painter, 0.5 * width, 0.5 * height, 0.42 * height);
}

void draw_tile_art(Painter& painter, double width, double height) {
    canvas::fill(painter, Shape::rect(0, 0, width, height), kAccent);
    draw_emblem(painter, 0.5 * width, 0.58 * height, smaller(width, height) * 0.46);
}

}  // namespace impostor
