#include "charades/draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "charades/catalog_entries.hpp"
#include "charades/texts.hpp"
#include "gamekit/clock.hpp"
#include "qel_core/layout/text_measure.hpp"

namespace charades {

namespace canvas = qel_pieces::canvas;
using canvas::FontWeight;

namespace {

constexpr Rgba kSecondary{1, 1, 1, 0.8};
constexpr Rgba kPrimary{1, 1, 1, 1};
constexpr Rgba kClockWarning{1.0, 0.85, 0.3, 1.0};
constexpr Rgba kCardFrame{0.08, 0.08, 0.12, 1.0};
constexpr Rgba kCardTop{0.2, 0.6, 0.35, 1.0};
constexpr Rgba kCardBottom{0.16, 0.388, 0.29, 1.0};
constexpr Rgba kSkyTop{0.32, 0.18, 0.55, 1.0};
constexpr Rgba kSkyBottom{0.1, 0.07, 0.2, 1.0};
constexpr Rgba kWhite{1, 1, 1, 1};

struct KnownColour {
    std::string_view id;
    std::size_t index;
};
constexpr std::array<KnownColour, 21> kKnownColours = {{
    {"animals", 0}, {"kids", 0},       {"food", 1},     {"myths", 1},          {"hobbies", 2},  {"act-it-out", 2},
    {"sayings", 3}, {"household", 3},  {"jobs", 4},     {"celebrations", 4},   {"sports", 5},   {"feelings", 5},
    {"places", 6},  {"technology", 6}, {"movies", 7},   {"getting-around", 7}, {"wardrobe", 8}, {"characters", 8},
    {"history", 9}, {"music", 10},     {"science", 11},
}};

std::string tr(std::string_view key) { return qel_localization_ui::resolve(text(key)); }

double per_unit(const Measure& measure, std::string_view text) { return std::fmax(measure(text, 100) / 100, 0.01); }

canvas::LinearGradient vertical(Rgba top, Rgba bottom) {
    canvas::LinearGradient paint;
    paint.stops = {canvas::GradientStop{0, canvas::Color::literal(top)},
                   canvas::GradientStop{1, canvas::Color::literal(bottom)}};
    paint.start_x = 0.5;
    paint.start_y = 0;
    paint.end_x = 0.5;
    paint.end_y = 1;
    return paint;
}

Rgba mixed(Rgba c, Rgba toward, double share) {
    return Rgba{c.red + (toward.red - c.red) * share, c.green + (toward.green - c.green) * share,
                c.blue + (toward.blue - c.blue) * share, c.alpha + (toward.alpha - c.alpha) * share};
}

void apply(canvas::Painter& painter, const Affine& t) { canvas::transform(painter, t.a, t.b, t.c, t.d, t.e, t.f); }

void text_at(canvas::Painter& painter, std::string_view text, Rgba colour, double x, double y, double size,
             FontWeight weight) {
    gamekit::draw_centered_text(painter, text, colour, x, y, size, weight);
}

void paint_ready(canvas::Painter& painter, double cx, double y0, double w, double h, Rgba secondary, Rgba primary,
                 const PhaseView& view, const Measure& measure) {
    text_at(painter, view.deck_title, secondary, cx, y0 + 0.16 * h, 20, FontWeight::SemiBold);
    FittedText title = fit_text(tr(key::ch_ready_title), 0.86 * w, 44, measure);
    for (std::size_t i = 0; i < title.lines.size(); ++i) {
        text_at(painter, title.lines[i], primary, cx, y0 + 0.38 * h + static_cast<double>(i) * title.size * 1.1,
                title.size, FontWeight::Black);
    }
    std::string_view hint_key = key::ch_ready_buttons;
    if (view.tilt_active) {
        hint_key = key::ch_ready_tilt;
    } else if (view.tilt && view.motion_available) {
        hint_key = key::ch_no_motion;
    }
    FittedText hint = fit_text(tr(hint_key), 0.86 * w, 20, measure);
    for (std::size_t i = 0; i < hint.lines.size(); ++i) {
        text_at(painter, hint.lines[i], secondary, cx, y0 + 0.56 * h + static_cast<double>(i) * hint.size * 1.3,
                hint.size, FontWeight::Medium);
    }
}

void paint_countdown(canvas::Painter& painter, double cx, double y0, double w, double h, Rgba secondary, Rgba primary,
                     const PhaseView& view) {
    double t = std::fmax(kCountdown - view.phase_time, 0.0);
    double n = std::fmax(std::ceil(t), 1.0);
    text_at(painter, tr(key::ch_get_ready), secondary, cx, y0 + 0.18 * h, 24, FontWeight::Bold);
    double side = std::isnan(w) ? h : std::fmin(w, h);
    double size = (0.42 + 0.12 * (t - (n - 1))) * side;
    text_at(painter, std::to_string(static_cast<int>(n)), primary, cx, y0 + 0.55 * h, size, FontWeight::Black);
}

void paint_playing(canvas::Painter& painter, double cx, double y0, double w, double h, Rgba secondary, Rgba primary,
                   const PhaseView& view, const Measure& measure) {
    if (view.round == nullptr) return;
    if (view.banner != Banner::None) {
        std::string banner = tr(view.banner == Banner::Pass ? key::ch_pass_banner : key::ch_correct_banner);
        text_at(painter, banner, primary, cx, y0 + 0.45 * h, one_line_size(banner, 0.8 * w, 0.3 * h, measure),
                FontWeight::Black);
        FittedText word = fit_text(view.banner_word, 0.8 * w, 0.1 * h, measure);
        for (std::size_t i = 0; i < word.lines.size(); ++i) {
            text_at(painter, word.lines[i], secondary, cx, y0 + 0.64 * h + static_cast<double>(i) * word.size * 1.1,
                    word.size, FontWeight::Bold);
        }
        return;
    }
    double r = view.round->remaining();
    if (r > 10) {
        text_at(painter, clock_text(r), secondary, cx, y0 + 0.12 * h, 26, FontWeight::Bold);
    } else {
        double f = r - std::trunc(r);
        text_at(painter, clock_text(r), kClockWarning, cx, y0 + 0.12 * h, 26 * (1 + 0.12 * (1 - f)), FontWeight::Bold);
    }
    if (const std::string* card = view.round->current(); card != nullptr && !card->empty()) {
        FittedText word = fit_text(*card, 0.9 * w, 0.34 * h, measure);
        double pitch = 1.08 * word.size;
        double n = static_cast<double>(word.lines.size());
        for (std::size_t i = 0; i < word.lines.size(); ++i) {
            double y = y0 + 0.5 * h - n * pitch * 0.5 + (static_cast<double>(i) + 0.5) * pitch;
            text_at(painter, word.lines[i], primary, cx, y, word.size, FontWeight::Black);
        }
    }
    if (view.tilt_active) text_at(painter, tr(key::ch_tilt_hint), secondary, cx, y0 + 0.9 * h, 15, FontWeight::Medium);
}

void paint_round_over(canvas::Painter& painter, double cx, double y0, double w, double h, Rgba primary,
                      const PhaseView& view, const Measure& measure) {
    bool cards_ran_out = view.round != nullptr && view.round->remaining() > 0;
    std::string message = tr(cards_ran_out ? key::ch_out_of_cards : key::ch_time_up);
    text_at(painter, message, primary, cx, y0 + 0.5 * h, one_line_size(message, 0.85 * w, 0.3 * h, measure),
            FontWeight::Black);
}

}  // namespace

Rgba deck_color(std::string_view id) {
    for (const KnownColour& known : kKnownColours) {
        if (known.id == id) return DECK_COLORS[known.index];
    }
    std::uint64_t h = 0;
    for (char c : id) h = h * 31 + static_cast<unsigned char>(c);
    return DECK_COLORS[h % DECK_COLORS.size()];
}

Measure canvas_measure() {
    return [](std::string_view text, double size) {
        qel_core::TextStyle font;
        font.weight = FontWeight::Black;
        return qel_core::measure_text(text, font, size).width;
    };
}

double one_line_size(std::string_view text, double max_width, double max_size, const Measure& measure) {
    // fmin keeps the width's size when the maximum is not a number.
    return std::fmin(max_width / per_unit(measure, text), max_size);
}

FittedText fit_text(std::string_view text, double max_width, double max_size, const Measure& measure) {
    double s1 = one_line_size(text, max_width, max_size, measure);
    FittedText one{.lines = {std::string(text)}, .size = s1};
    double half = static_cast<double>(text.size()) / 2;
    std::size_t split = std::string_view::npos;
    for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
        if (split == std::string_view::npos ||
            std::fabs(static_cast<double>(at) - half) < std::fabs(static_cast<double>(split) - half)) {
            split = at;
        }
    }
    if (split == std::string_view::npos || s1 >= 0.6 * max_size) return one;
    auto trim = [](std::string_view part) {
        std::size_t start = part.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return std::string_view();
        std::size_t end = part.find_last_not_of(" \t\r\n");
        return part.substr(start, end - start + 1);
    };
    std::string_view first = trim(text.substr(0, split));
    std::string_view second = trim(text.substr(split));
    double s2 = std::fmin(std::fmin(max_width / per_unit(measure, first), max_width / per_unit(measure, second)),
                          0.8 * max_size);
    if (s2 > 1.15 * s1) return FittedText{.lines = {std::string(first), std::string(second)}, .size = s2};
    return one;
}

FittedText fit_text(std::string_view text, double max_width, double max_size) {
    static const Measure measure = canvas_measure();
    return fit_text(text, max_width, max_size, measure);
}

std::string clock_text(double remaining) {
    double up = std::ceil(remaining);
    std::uint32_t s = 0;
    if (up >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        s = std::numeric_limits<std::uint32_t>::max();
    } else if (up > 0) {
        s = static_cast<std::uint32_t>(up);
    }
    return gamekit::clock_text(s);
}

PhaseView phase_view(const Play& play) {
    return PhaseView{.phase = play.phase,
                     .deck_title = play.deck ? play.deck->title : std::string(),
                     .banner = play.banner,
                     .banner_word = play.banner_word,
                     .phase_time = play.phase_time,
                     .tilt_active = play.tilt_active,
                     .tilt = play.tilt,
                     .motion_available = play.motion_available,
                     .round = play.round ? &*play.round : nullptr};
}

void paint_phase(canvas::Painter& painter, const Affine& transform, double x0, double y0, double w, double h,
                 Rgba secondary, Rgba primary, const PhaseView& view, const Measure& measure) {
    canvas::save(painter);
    apply(painter, transform);
    double cx = x0 + 0.5 * w;
    switch (view.phase) {
        case Phase::Ready:
            paint_ready(painter, cx, y0, w, h, secondary, primary, view, measure);
            break;
        case Phase::Countdown:
            paint_countdown(painter, cx, y0, w, h, secondary, primary, view);
            break;
        case Phase::Playing:
            paint_playing(painter, cx, y0, w, h, secondary, primary, view, measure);
            break;
        case Phase::RoundOver:
            paint_round_over(painter, cx, y0, w, h, primary, view, measure);
            break;
        case Phase::Decks:
        case Phase::Results:
            break;
    }
    canvas::restore(painter);
}

void draw_play_canvas(canvas::Painter& painter, const Play& play, double width, double height, const Measure& measure) {
    Rgba base = play.deck ? deck_color(play.deck->id) : DECK_COLORS[0];
    Rgba c = base;
    if (play.phase == Phase::RoundOver) {
        c = kRoundOverRed;
    } else if (play.phase == Phase::Playing && play.banner == Banner::Correct) {
        c = kCorrectGreen;
    } else if (play.phase == Phase::Playing && play.banner == Banner::Pass) {
        c = kPassOrange;
    }
    canvas::RadialGradient glow;
    glow.stops = {canvas::GradientStop{0, canvas::Color::literal(c)},
                  canvas::GradientStop{1, canvas::Color::literal(mixed(c, kPageBackground, 0.45))}};
    glow.center_x = 0.5;
    glow.center_y = 0.5;
    glow.radius = 0.9;
    // The glow over the whole canvas changes only with the phase, the banner and the window's size,
    // and costs more to paint than everything over it: the canvas keeps its picture.
    canvas::begin_layer(painter, canvas::Rect{0, 0, width, height});
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), glow);
    canvas::end_layer(painter);

    std::uint8_t q = play.tilt_active && width < height ? static_cast<std::uint8_t>(play.quadrant % 4) : 0;
    double box_w = q % 2 == 1 ? height : width;
    double box_h = q % 2 == 1 ? width : height;
    double cx = width / 2;
    double cy = height / 2;
    // Quarter turns are exact, so the matrix holds only 0 and ±1.
    constexpr std::array<double, 4> kCos = {1, 0, -1, 0};
    constexpr std::array<double, 4> kSin = {0, 1, 0, -1};
    double cosine = kCos[q];
    double sine = kSin[q];
    Affine turn{.a = cosine,
                .b = sine,
                .c = -sine,
                .d = cosine,
                .e = cx - cosine * cx + sine * cy,
                .f = cy - sine * cx - cosine * cy};
    paint_phase(painter, turn, cx - box_w / 2, cy - box_h / 2, box_w, box_h, kSecondary, kPrimary, phase_view(play),
                measure);
}

void draw_preview_card(canvas::Painter& painter, const Affine& transform, double cx, double cy, double width,
                       double height, std::string_view word) {
    canvas::save(painter);
    apply(painter, transform);
    double x0 = cx - 0.5 * width;
    double y0 = cy - 0.5 * height;
    canvas::fill(painter, canvas::Shape::rounded_rect(0.16 * height, x0, y0, width, height), kCardFrame);
    double inset = 0.07 * height;
    canvas::fill(
        painter,
        canvas::Shape::rounded_rect(0.1 * height, x0 + inset, y0 + inset, width - 2 * inset, height - 2 * inset),
        vertical(kCardTop, kCardBottom));
    text_at(painter, word, kWhite, cx, cy, 0.3 * height, FontWeight::Black);
    canvas::restore(painter);
}

void draw_home_tile(canvas::Painter& painter, double width, double height, std::string_view word) {
    double w = width;
    double h = height;
    double u = 0.075 * w;
    canvas::fill(painter, canvas::Shape::rect(0, 0, w, h), vertical(kSkyTop, kSkyBottom));
    double cx = 0.5 * w;
    double cy = 0.48 * h;
    constexpr double p = 0.9950041652780257;
    constexpr double q = 0.09983341664682817;
    Affine turn{.a = p, .b = -q, .c = q, .d = p, .e = cx - p * cx - q * cy, .f = cy + q * cx - p * cy};
    draw_preview_card(painter, turn, cx, cy, 0.72 * w, 0.4 * w, word);
    canvas::fill(painter, canvas::Shape::ellipse(0.3 * w - u, 0.84 * h - u, 2 * u, 2 * u), kCorrectGreen);
    gamekit::draw_check_glyph(painter, kWhite, 0.3 * w, 0.84 * h, 1.1 * u);
    canvas::fill(painter, canvas::Shape::ellipse(0.7 * w - u, 0.84 * h - u, 2 * u, 2 * u), kPassOrange);
    gamekit::draw_cross_glyph(painter, kWhite, 0.7 * w, 0.84 * h, 0.95 * u);
}

}  // namespace charades
