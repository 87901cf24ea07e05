// Card art and the table's layers.

#include "solitaire/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "gamekit/canvas.hpp"

namespace solitaire {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr Rgba kSlotBody{0, 0, 0, 0.16};
constexpr Rgba kSlotOutline{1, 1, 1, 0.26};
constexpr Rgba kGoldRgb{1.0, 0.84, 0.25, 1};

using canvas::faded;
Rgba of(const Colour& c, double alpha) { return Rgba{c.r, c.g, c.b, alpha}; }

canvas::StrokeStyle pen(double width) { return canvas::stroke_style(width); }

void outline(canvas::Painter& painter, double x, double y, double w, double h, double inflate, double width,
             Rgba colour, double card_w) {
    canvas::stroke(
        painter,
        canvas::Shape::rounded_rect(0.1 * card_w + inflate, x - inflate, y - inflate, w + 2 * inflate, h + 2 * inflate),
        colour, pen(width));
}

void glyph_text(canvas::Painter& painter, std::string_view words, Rgba colour, double x, double y, double size) {
    gamekit::draw_centered_text(painter, words, colour, x, y, size, canvas::FontWeight::Black);
}

// A centred text with its shadow and, when given, an outline.
void label_text(canvas::Painter& painter, std::string_view words, Rgba fill, std::optional<Rgba> edge, double x,
                double y, double size, double alpha) {
    if (edge) {
        const double o = 0.06 * size;
        for (auto [dx, dy] : std::array<std::pair<double, double>, 4>{{{-o, 0}, {o, 0}, {0, -o}, {0, o}}})
            glyph_text(painter, words, faded(*edge, 0.45 * alpha), x + dx, y + dy, size);
    }
    glyph_text(painter, words, Rgba{0, 0, 0, 0.55 * alpha}, x + 0.04 * size, y + 0.07 * size, size);
    glyph_text(painter, words, faded(fill, alpha), x, y, size);
}

void slot(canvas::Painter& painter, double x, double y, double w, double h) {
    canvas::fill(painter, canvas::Shape::rounded_rect(0.09 * w, x, y, w, h), kSlotBody);
    canvas::stroke(painter, canvas::Shape::rounded_rect(0.09 * w, x, y, w, h), kSlotOutline, pen(1.5));
}

double back_ease(double t) { return 1 + 2.70158 * std::pow(t - 1, 3) + 1.70158 * std::pow(t - 1, 2); }
double ease(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }

// The moving cards: flights, shakes, the drag and the launched ones.
std::uint64_t moving_mask(const TableState& state, const Poses& poses) {
    std::uint64_t mask = 0;
    for (std::size_t card = 0; card < kCardCount; ++card)
        if (poses[card].moving) mask |= std::uint64_t{1} << card;
    (void)state;
    return mask;
}

// What a card drawn at the origin covers, with the half of its outline that lies outside it.
canvas::Rect card_bounds(double w, double h) {
    constexpr double kOutline = 2;
    return canvas::Rect{-kOutline, -kOutline, w + 2 * kOutline, h + 2 * kOutline};
}

// A card on the moving layer, face or back, as a layer of its own placed at (x, y): every back and
// every card's face keeps one picture, shown wherever the card lies at the same part of a pixel,
// rather than painted anew in each frame it moves.
void moving_card(canvas::Painter& painter, Card card, bool face_up, double x, double y, double w, double h) {
    gamekit::draw_layer_at(painter, x, y, card_bounds(w, h), [&] {
        if (face_up) {
            draw_card_face(painter, card, 0, 0, w, h, 1);
        } else {
            draw_card_back(painter, 0, 0, w, h, 1);
        }
    });
}

void pile_cards(canvas::Painter& painter, std::uint64_t mask, const Spots& spots, std::span<const Card> cards,
                std::size_t limit) {
    std::vector<Card> still;
    still.reserve(cards.size());
    for (Card card : cards)
        if (!((mask >> card) & 1)) still.push_back(card);
    const std::size_t from = still.size() > limit ? still.size() - limit : 0;
    for (std::size_t i = from; i < still.size(); ++i) {
        const CardSpot& s = spots[still[i]];
        if (s.face_up) {
            draw_card_face(painter, still[i], s.x, s.y, s.w, s.h, 1);
        } else {
            // Every back is alike: placed on whole units, as a dealt card flies, all of them show
            // one kept picture, painted once for the table rather than once a card.
            moving_card(painter, still[i], false, std::round(s.x), std::round(s.y), s.w, s.h);
        }
    }
}

Point slot_of(const TableLayout& l, Pile pile) {
    switch (pile.kind) {
        case PileKind::Stock:
            return l.stock_at;
        case PileKind::Waste:
            return l.waste_at;
        case PileKind::Foundation:
            return l.foundation_at[pile.index % kFoundationCount];
        case PileKind::Column:
            break;
    }
    return {l.column_x[pile.index % kColumnCount], l.tableau_top};
}

// The rectangle around the top `count` cards of a pile as posed now; none for an empty pile.
std::optional<Rect> run_rect(const TableState& state, const TableLayout& layout, const Poses& poses,
                             const PileRun& run) {
    std::span<const Card> cards = state.game.table.pile(run.pile);
    if (cards.empty()) return std::nullopt;
    const std::size_t n = std::min<std::size_t>(run.count, cards.size());
    const CardPose& first = poses[cards[cards.size() - n]];
    const CardPose& last = poses[cards.back()];
    return Rect{first.x, first.y, layout.card_size.x, last.y + last.h - first.y};
}

Rect target_rect(const TableState& state, const TableLayout& layout, const Spots& spots, Pile pile) {
    std::span<const Card> cards = state.game.table.pile(pile);
    const double w = layout.card_size.x;
    const double h = layout.card_size.y;
    if (!cards.empty()) return {spots[cards.back()].x, spots[cards.back()].y, w, h};
    const Point at = slot_of(layout, pile);
    return {at.x, at.y, w, h};
}

void shuffle_scene(canvas::Painter& painter, const TableState& state, const TableLayout& layout, double width,
                   double height, const Translate& translate) {
    const double cx = 0.5 * width;
    const double cy = 0.42 * height;
    const double w = std::max(layout.card_size.x, 48.0);
    const double h = 1.4 * w;
    const double top = cy - 0.5 * h;
    for (double side : {-1.0, 1.0}) {
        const double x = cx + 0.8 * w * side - 0.5 * w;
        canvas::fill(painter, canvas::Shape::rounded_rect(0.09 * w, x + 0.012 * w, top + 0.036 * w, w, h),
                     Rgba{0, 0, 0, 0.24});
        draw_card_back(painter, x, top, w, h, 1);
    }
    draw_card_back(painter, cx - 0.5 * w, top, w, h, 1);
    std::array<std::pair<double, int>, 14> riffle{};
    for (int i = 0; i < 14; ++i) {
        const double p = 2.4 * state.pending_age + i / 14.0;
        riffle[static_cast<std::size_t>(i)] = {p - std::floor(p), i};
    }
    std::stable_sort(riffle.begin(), riffle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto [p, i] : riffle) {
        const double side = i % 2 == 0 ? -1 : 1;
        const double e = ease(std::clamp(p, 0.0, 1.0));
        const double start = cx + 0.8 * w * side;
        const double x = start + (cx - start) * e;
        const double y = cy + 0.28 * h * std::sin(-std::numbers::pi * p);
        const double angle = (1 - e) * 0.35 * side;
        canvas::save(painter);
        canvas::transform(painter, std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), x, y);
        draw_card_back(painter, -0.5 * w, -0.5 * h, w, h, 1);
        canvas::restore(painter);
    }
    label_text(painter, translate("sol_shuffling"), Rgba{1, 1, 1, 1}, std::nullopt, cx, cy + 0.5 * h + 26, 20, 1);
    if (state.deal_search)
        label_text(painter, translate("sol_finding"), Rgba{1, 1, 1, 1}, std::nullopt, cx, cy + 0.5 * h + 50, 14, 1);
}

// The box a pile's (or a trail stamp's) layer covers: its slot and cards, widened by the half of their outlines that
// lies outside them.
struct PileBox {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void add(double x, double y, double w, double h) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + w);
        y1 = std::max(y1, y + h);
    }
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    canvas::Rect bounds() const {
        constexpr double kOutline = 2;
        return canvas::Rect{x0 - kOutline, y0 - kOutline, x1 - x0 + 2 * kOutline, y1 - y0 + 2 * kOutline};
    }
};

// The empty stock's mark: a turn arrow while the waste can be turned back, a dot when nothing is left.
void draw_stock_mark(canvas::Painter& painter, const TableLayout& l, bool recycles) {
    const double w = l.card_size.x;
    const double h = l.card_size.y;
    const double cx = l.stock_at.x + w / 2;
    const double cy = l.stock_at.y + h / 2;
    const double r = 0.26 * w;
    if (recycles) {
        canvas::StrokeStyle round = pen(std::max(0.06 * w, 1.5));
        round.cap = canvas::LineCap::Round;
        round.join = canvas::LineJoin::Round;
        canvas::stroke(painter, canvas::Shape::arc(-60, 300, cx - r, cy - r, 2 * r, 2 * r), Rgba{1, 1, 1, 0.55}, round);
        const double ex = cx + 0.5 * r;
        const double ey = cy - 0.87 * r;
        canvas::fill(painter,
                     canvas::Shape::polygon(
                         {{ex + 0.4 * r, ey - 0.1 * r}, {ex - 0.1 * r, ey - 0.42 * r}, {ex - 0.05 * r, ey + 0.3 * r}}),
                     Rgba{1, 1, 1, 0.55});
    } else {
        canvas::fill(painter, canvas::Shape::ellipse(cx - 0.06 * w, cy - 0.06 * w, 0.12 * w, 0.12 * w),
                     Rgba{1, 1, 1, 0.3});
    }
}

}  // namespace

void draw_felt(canvas::Painter& painter, double width, double height) {
    canvas::RadialGradient felt;
    felt.center_x = 0.5;
    felt.center_y = 0.5;
    felt.radius = 0.8;
    felt.stops = {{0, canvas::Color::literal(Rgba{0.11, 0.46, 0.29, 1.0})},
                  {1, canvas::Color::literal(Rgba{0.03, 0.22, 0.14, 1.0})}};
    // The felt changes with the table's size alone: the canvas keeps its picture.
    const canvas::Rect whole{0, 0, std::max(width, 0.0), std::max(height, 0.0)};
    canvas::begin_layer(painter, whole);
    canvas::fill(painter, canvas::Shape::rect(whole.x, whole.y, whole.width, whole.height), std::move(felt));
    canvas::end_layer(painter);
}

void draw_table_layer(canvas::Painter& painter, const TableState& state, double width, double height) {
    const TableLayout l = layout_table(width, height);
    const double w = l.card_size.x;
    const double h = l.card_size.y;
    if (w < 8) return;
    const Table& table = state.game.table;
    const bool pending = state.deal_pending();
    Spots spots{};
    std::uint64_t mask = 0;
    if (!pending) {
        spots = card_spots(state, l);
        mask = moving_mask(state, card_poses(state, l, spots));
    }
    // Every pile is a layer of its own: the canvas keeps the piles a move leaves alone, so a card
    // landing repaints the two piles it left and joined, not the whole table.
    auto pile = [&](const Point* slot_at, std::span<const Card> cards, std::size_t limit, auto&& under) {
        PileBox box;
        if (slot_at != nullptr) box.add(slot_at->x, slot_at->y, w, h);
        if (!pending) {
            for (Card card : cards)
                if (!((mask >> card) & 1)) box.add(spots[card].x, spots[card].y, spots[card].w, spots[card].h);
        }
        if (box.empty()) return;
        canvas::begin_layer(painter, box.bounds());
        under();
        if (!pending) pile_cards(painter, mask, spots, cards, limit);
        canvas::end_layer(painter);
    };
    for (std::size_t f = 0; f < l.foundation_at.size(); ++f) {
        const Point& at = l.foundation_at[f];
        pile(&at, table.foundations[f], 2, [&] {
            slot(painter, at.x, at.y, w, h);
            gamekit::draw_centered_text(painter, "A", Rgba{1, 1, 1, 0.3}, at.x + w / 2, at.y + h / 2, 0.42 * w);
        });
    }
    pile(&l.stock_at, table.stock, 2, [&] {
        slot(painter, l.stock_at.x, l.stock_at.y, w, h);
        if (table.stock.empty() && !pending) draw_stock_mark(painter, l, !table.waste.empty());
    });
    pile(nullptr, table.waste, 4, [] {});
    for (std::size_t c = 0; c < l.column_x.size(); ++c) {
        const Point top{l.column_x[c], l.tableau_top};
        pile(&top, table.columns[c], table.columns[c].size(), [&] { slot(painter, top.x, top.y, w, h); });
    }
}

void draw_motion_layer(canvas::Painter& painter, const TableState& state, double width, double height,
                       const Translate& translate) {
    const TableLayout l = layout_table(width, height);
    const double w = l.card_size.x;
    const double h = l.card_size.y;
    if (w < 8) return;
    const Spots spots = card_spots(state, l);
    const Poses poses = card_poses(state, l, spots);
    const double pulse = std::sin(6 * state.clock);
    if (state.hover && !state.drag) {
        if (auto r = run_rect(state, l, poses, *state.hover))
            outline(painter, r->x, r->y, r->w, r->h, 2, 2.0, Rgba{1, 1, 1, 0.55}, w);
    }
    if (state.pick) {
        if (auto r = run_rect(state, l, poses, *state.pick))
            outline(painter, r->x, r->y, r->w, r->h, 2.5, 3.0, Rgba{0.4, 0.86, 1.0, 0.55 + 0.35 * pulse}, w);
    }
    const double fade = std::clamp(1 - std::max(0.0, state.hint_age - 2.8) / 0.4, 0.0, 1.0);
    const double a = (0.55 + 0.35 * pulse) * fade;
    const Rgba hint_colour{1.0, 0.93, 0.45, a};
    if (std::holds_alternative<Draw>(state.hint)) {
        outline(painter, l.stock_at.x, l.stock_at.y, w, h, 2.75, 3.5, hint_colour, w);
    } else if (const auto* move = std::get_if<Transfer>(&state.hint)) {
        if (auto r = run_rect(state, l, poses, PileRun{move->from, move->count}))
            outline(painter, r->x, r->y, r->w, r->h, 2.75, 3.5, hint_colour, w);
        const Rect t = target_rect(state, l, spots, move->to);
        outline(painter, t.x, t.y, t.w, t.h, 2.5, 3.0, Rgba{1.0, 0.93, 0.45, 0.8 * a}, w);
    }
    if (state.drag && state.drag->target) {
        const Rect t = target_rect(state, l, spots, *state.drag->target);
        canvas::fill(painter, canvas::Shape::rounded_rect(0.09 * w, t.x, t.y, t.w, t.h), Rgba{1.0, 0.84, 0.25, 0.16});
        outline(painter, t.x, t.y, t.w, t.h, 2.5, 3.0, Rgba{1.0, 0.84, 0.25, 0.9}, w);
    }
    // A stamp of the trail never moves once left, and lies at whole units as the card that left it
    // did: the canvas keeps one picture of a card's stamp and shows it at each, so that a frame of
    // the celebration draws the bouncing cards and the newest stamps alone.
    if (state.celebration) {
        for (const TrailStamp& stamp : state.celebration->trail) {
            gamekit::draw_layer_at(painter, std::round(stamp.x), std::round(stamp.y), card_bounds(w, h),
                                   [&] { draw_trail_card(painter, stamp.card, 0, 0, w, h); });
        }
    }
    std::vector<const Flight*> flights;
    for (const Flight& f : state.flights) flights.push_back(&f);
    std::stable_sort(flights.begin(), flights.end(), [&](const Flight* x, const Flight* y) {
        const bool xs = x->elapsed < x->delay;
        const bool ys = y->elapsed < y->delay;
        if (xs != ys) return xs;
        return spots[x->card].z < spots[y->card].z;
    });
    const bool pending = state.deal_pending();
    if (!pending) {
        for (const Flight* f : flights) {
            const CardPose& pose = poses[f->card];
            // A card waiting to fly lies where it rests; one in the air lies at whole units.
            const bool waiting = f->elapsed < f->delay;
            const double x = waiting ? pose.x : std::round(pose.x);
            const double y = waiting ? pose.y : std::round(pose.y);
            if (pose.lift > 0.05) {
                canvas::fill(painter,
                             canvas::Shape::rounded_rect(0.09 * w, x + 0.02 * w * pose.lift, y + 0.06 * w * pose.lift,
                                                         pose.w, pose.h),
                             Rgba{0, 0, 0, 0.18 + 0.1 * std::min(pose.lift, 1.0)});
            }
            if (pose.x_scale >= 0.999) {
                moving_card(painter, f->card, pose.face_up, x, y, pose.w, pose.h);
            } else {
                draw_card_flipping(painter, f->card, x, y, pose.w, pose.h, pose.face_up, 1, pose.x_scale);
            }
        }
        // A shaken card moves from its spot by whole units, so it keeps the part of a pixel it
        // rests at and lands back on it.
        for (const Shake& s : state.shakes) {
            const CardPose& pose = poses[s.card];
            const CardSpot& spot = spots[s.card];
            moving_card(painter, s.card, pose.face_up, spot.x + std::round(pose.x - spot.x), pose.y, pose.w, pose.h);
        }
    }
    if (state.drag) {
        const Drag& drag = *state.drag;
        const double px = drag.pointer.x;
        const double py = drag.pointer.y - drag.lift;
        const double c = std::cos(drag.tilt) * 1.05;
        const double s = std::sin(drag.tilt) * 1.05;
        canvas::save(painter);
        canvas::transform(painter, c, s, -s, c, px - c * px + s * py, py - s * px - c * py);
        for (Card card : drag.cards) {
            const CardPose& pose = poses[card];
            canvas::fill(painter, canvas::Shape::rounded_rect(0.09 * w, pose.x + 0.02 * w, pose.y + 0.06 * w, w, h),
                         Rgba{0, 0, 0, 0.28});
        }
        for (Card card : drag.cards) {
            const CardPose& pose = poses[card];
            draw_card_face(painter, card, pose.x, pose.y, w, h, 1);
        }
        canvas::restore(painter);
    }
    if (state.celebration) {
        for (const Bouncer& b : state.celebration->bouncers)
            moving_card(painter, b.card, true, std::round(b.x), std::round(b.y), w, h);
    }
    if (pending) shuffle_scene(painter, state, l, width, height, translate);
    for (const Glow& g : state.glows) {
        const double t = std::clamp(g.age / kGlowTime, 0.0, 1.0);
        const double grow = 1 - std::pow(1 - t, 3);
        const double s = (1 + 0.9 * grow) * g.size;
        canvas::stroke(painter, canvas::Shape::rounded_rect(0.12 * s, g.x - 0.5 * s, g.y - 0.7 * s, s, 1.4 * s),
                       of(g.colour, 0.85 * (1 - g.age / kGlowTime)), pen(3.0));
    }
    for (const Spark& s : state.sparks) {
        const double alpha = s.life_total > 0 ? std::clamp(s.life / s.life_total, 0.0, 1.0) : 0.0;
        const double r = s.size;
        const double c = std::cos(s.angle);
        const double sn = std::sin(s.angle);
        auto at = [&](double x, double y) { return canvas::Point{s.x + c * x - sn * y, s.y + sn * x + c * y}; };
        canvas::fill(painter, canvas::Shape::polygon({at(0, -r), at(0.35 * r, 0), at(0, r), at(-0.35 * r, 0)}),
                     of(s.colour, s.colour.a * alpha));
    }
    const double k = std::min(1.6, std::max(0.7, w / 70));
    for (const Popup& p : state.popups) {
        const double t1 = p.age / 0.22;
        const double t2 = p.age / kPopupTime;
        const double alpha = t2 < 0.6 ? 1 : 1 - (t2 - 0.6) / 0.4;
        const double rise = 50 * k * (1 - std::pow(1 - std::clamp(t2, 0.0, 1.0), 3));
        const double size = 18 * k * (0.6 + 0.4 * back_ease(std::clamp(t1, 0.0, 1.0)));
        label_text(painter, p.text, of(p.colour, 1), std::nullopt, p.x, p.y - rise, size, alpha);
    }
    if (state.banner) {
        const Banner& b = *state.banner;
        const double duration = b.long_lived ? kBannerLong : kBannerShort;
        const double alpha = std::min(1.0, std::max(0.0, (duration - b.age) / 0.4));
        const double s = back_ease(std::clamp(b.age / 0.3, 0.0, 1.0));
        const double size = (b.long_lived ? 46 : 30) * std::min(k, 1.3);
        const double tilt = b.long_lived ? (1 - s) * -0.15 : 0.0;
        const double scale = 0.6 * s + 0.4;
        canvas::save(painter);
        canvas::transform(painter, std::cos(tilt) * scale, std::sin(tilt) * scale, -std::sin(tilt) * scale,
                          std::cos(tilt) * scale, 0.5 * width, 0.4 * height);
        label_text(painter, translate(b.title), kGoldRgb, kGoldRgb, 0, 0, size, alpha);
        if (b.subtitle)
            label_text(painter, translate(*b.subtitle), Rgba{1, 1, 1, 1}, std::nullopt, 0, 0.95 * size, 0.5 * size,
                       alpha);
        canvas::restore(painter);
    }
    for (const Confetto& c : state.confetti) {
        const double alpha = std::clamp(c.life / 0.6, 0.0, 1.0);
        const double co = std::cos(c.angle);
        const double sn = std::sin(c.angle);
        auto at = [&](double x, double y) { return canvas::Point{c.x + co * x - sn * y, c.y + sn * x + co * y}; };
        const double hw = c.width / 2;
        const double hh = c.height / 2;
        canvas::fill(painter, canvas::Shape::polygon({at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh)}),
                     of(c.colour, alpha));
    }
}

}  // namespace solitaire
