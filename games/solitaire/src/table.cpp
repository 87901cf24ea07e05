// The table's geometry: the two arrangements, resting spots, poses of moving cards, flights and
// the hit test.

#include "solitaire/table.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamekit/random.hpp"

namespace solitaire {

TableLayout layout_table(double width, double height) {
    const double c = std::clamp(0.025 * std::min(width, height), 6.0, 18.0);
    const double aw = std::max(width - 2 * c, 60.0);
    const double ah = std::max(height - 2 * c, 60.0);
    const double upright = std::min({aw / 7.72, ah / 8.4, 124.0});
    const double wide_width = std::min({aw / 10.56, ah / 6.608, 124.0});
    TableLayout layout;
    layout.wide = wide_width > 1.04 * upright;
    const double w = layout.wide ? wide_width : upright;
    const double h = 1.4 * w;
    const double g = 0.12 * w;
    const double p = w + g;
    layout.card_size = {w, h};
    if (!layout.wide) {
        const double x0 = (width - 7 * w - 6 * g) / 2;
        for (std::size_t k = 0; k < kFoundationCount; ++k) layout.foundation_at[k] = {x0 + k * p, c};
        layout.waste_at = {x0 + 5 * p, c};
        layout.waste_step = {-0.3 * w, 0};
        layout.stock_at = {x0 + 6 * p, c};
        for (std::size_t k = 0; k < kColumnCount; ++k) layout.column_x[k] = x0 + k * p;
        layout.tableau_top = c + 1.22 * h;
    } else {
        const double s = 0.3 * w;
        const double x0 = (width - (2 * s + 8 * g + 9 * w)) / 2;
        for (std::size_t k = 0; k < kFoundationCount; ++k) layout.foundation_at[k] = {x0, c + k * (h + g)};
        const double t0 = x0 + w + g + s;
        for (std::size_t k = 0; k < kColumnCount; ++k) layout.column_x[k] = t0 + k * p;
        layout.stock_at = {t0 + 6 * p + w + g + s, c};
        layout.waste_at = {layout.stock_at.x, c + h + 2 * g + 0.44 * h};
        layout.waste_step = {0, -0.22 * h};
        layout.tableau_top = c;
    }
    layout.tableau_bottom = height - c;
    return layout;
}

void TableState::set_canvas(double width, double height) {
    if (layout_size.x == width && layout_size.y == height) return;
    layout = layout_table(width, height);
    layout_size = {width, height};
}

std::uint64_t next_random(std::uint64_t& state) { return gamekit::random::draw(state); }

double random_fraction(std::uint64_t value) { return gamekit::random::fraction(value); }

Spots card_spots(const TableState& state, const TableLayout& layout) {
    Spots spots{};
    const double w = layout.card_size.x;
    const double h = layout.card_size.y;
    const Table& table = state.game.table;
    std::uint16_t z = 0;
    auto place = [&](Card card, double x, double y, bool face_up) {
        spots[card % kCardCount] = CardSpot{x, y, w, h, z++, face_up};
    };
    for (Card card : table.stock) place(card, layout.stock_at.x, layout.stock_at.y, false);
    const std::size_t waste = table.waste.size();
    const std::size_t fan = state.game.mode == DrawMode::Three && waste > 0 ? std::min<std::size_t>(waste, 3) - 1 : 0;
    for (std::size_t i = 0; i < waste; ++i) {
        const double d = static_cast<double>(std::min(waste - 1 - i, fan));
        place(table.waste[i], layout.waste_at.x + d * layout.waste_step.x, layout.waste_at.y + d * layout.waste_step.y,
              true);
    }
    for (std::size_t f = 0; f < kFoundationCount; ++f)
        for (Card card : table.foundations[f]) place(card, layout.foundation_at[f].x, layout.foundation_at[f].y, true);
    for (std::size_t k = 0; k < kColumnCount; ++k) {
        const std::vector<Card>& column = table.columns[k];
        const std::size_t t = std::min<std::size_t>(table.face_down[k], column.size());
        const std::size_t u = column.size() - t;
        double d = 0.13 * h;
        double e = 0.28 * h;
        const double room = std::max(0.0, layout.tableau_bottom - layout.tableau_top - h);
        const double up_steps = u > 0 ? static_cast<double>(u - 1) : 0.0;
        double fan_height = static_cast<double>(t) * d + up_steps * e;
        if (u > 1 && fan_height > room) {
            e = std::clamp((room - static_cast<double>(t) * d) / up_steps, 0.17 * h, 0.28 * h);
            fan_height = static_cast<double>(t) * d + up_steps * e;
        }
        if (t > 0 && fan_height > room)
            d = std::clamp((room - up_steps * e) / static_cast<double>(t), 0.05 * h, 0.13 * h);
        double y = layout.tableau_top;
        for (std::size_t i = 0; i < column.size(); ++i) {
            const bool face_up = i >= t;
            place(column[i], layout.column_x[k], y, face_up);
            y += face_up ? e : d;
        }
    }
    return spots;
}

Poses card_poses(const TableState& state, const TableLayout& layout, const Spots& spots) {
    Poses poses{};
    for (std::size_t card = 0; card < kCardCount; ++card) {
        const CardSpot& s = spots[card];
        poses[card] = CardPose{s.x, s.y, s.w, s.h, 1, 0, s.face_up, false};
    }
    for (const Flight& flight : state.flights) {
        CardPose& pose = poses[flight.card % kCardCount];
        const CardSpot& spot = spots[flight.card % kCardCount];
        pose.moving = true;
        if (flight.elapsed < flight.delay) {
            pose =
                CardPose{flight.from.x, flight.from.y, flight.from.w, flight.from.h, 1, 0, flight.from_face_up, true};
            continue;
        }
        const double q =
            flight.duration > 0 ? std::clamp((flight.elapsed - flight.delay) / flight.duration, 0.0, 1.0) : 1.0;
        const double s = q < 0.5 ? 4 * q * q * q : 1 - std::pow(2 - 2 * q, 3) / 2;
        const double rise = std::sin(std::numbers::pi * q);
        pose.x = flight.from.x + (spot.x - flight.from.x) * s;
        pose.y = flight.from.y + (spot.y - flight.from.y) * s - flight.arc * rise;
        pose.w = flight.from.w + (spot.w - flight.from.w) * s;
        pose.h = flight.from.h + (spot.h - flight.from.h) * s;
        pose.lift = rise;
        if (spot.face_up != flight.from_face_up) {
            pose.face_up = q < 0.5 ? flight.from_face_up : spot.face_up;
            pose.x_scale = std::abs(std::cos(std::numbers::pi * q));
        } else {
            pose.face_up = spot.face_up;
            pose.x_scale = 1;
        }
    }
    for (const Shake& shake : state.shakes) {
        CardPose& pose = poses[shake.card % kCardCount];
        const double t = shake.elapsed;
        pose.x += std::sin(60 * t) * 0.09 * pose.w * (1 - t / kShakeTime);
        pose.moving = true;
    }
    if (state.drag) {
        const Drag& drag = *state.drag;
        for (std::size_t i = 0; i < drag.cards.size(); ++i) {
            poses[drag.cards[i] % kCardCount] =
                CardPose{drag.pointer.x + drag.grab.x,
                         drag.pointer.y + drag.grab.y - drag.lift + static_cast<double>(i) * drag.fan,
                         layout.card_size.x,
                         layout.card_size.y,
                         1,
                         1,
                         true,
                         true};
        }
    }
    if (state.celebration) {
        for (std::size_t card = 0; card < kCardCount; ++card)
            if ((state.celebration->launched >> card) & 1) poses[card].moving = true;
    }
    return poses;
}

void fly_to_spots(TableState& state, const Poses& poses, const DelayRule& delay) {
    const Spots spots = card_spots(state);
    const double h = state.layout.card_size.y;
    for (std::size_t card = 0; card < kCardCount; ++card) {
        const CardSpot& spot = spots[card];
        const CardPose& pose = poses[card];
        const double dx = spot.x - pose.x;
        const double dy = spot.y - pose.y;
        const double dw = spot.w - pose.w;
        if (std::abs(dx) + std::abs(dy) + std::abs(dw) < 0.5 && spot.face_up == pose.face_up) continue;
        std::erase_if(state.flights, [&](const Flight& f) { return f.card == card; });
        const double distance = std::sqrt(dx * dx + dy * dy);
        Flight flight;
        flight.from = {pose.x, pose.y, pose.w, pose.h};
        flight.from_face_up = pose.face_up;
        flight.card = static_cast<Card>(card);
        flight.delay = delay ? delay(flight.card, distance) : 0.0;
        flight.duration = std::min(distance / 2600 + 0.17, 0.42);
        flight.arc = std::min(0.08 * distance, 0.35 * h);
        state.flights.push_back(flight);
    }
}

void cancel_drag(TableState& state) {
    if (!state.drag) return;
    const Poses poses = card_poses(state);
    state.drag.reset();
    fly_to_spots(state, poses, {});
}

namespace {

bool contains(double x, double y, double w, double h, double px, double py, double slop) {
    return x - slop <= px && px <= x + w + slop && y - slop <= py && py <= y + h + slop;
}

}  // namespace

Hit hit_test(const TableState& state, double x, double y, double slop) {
    const TableLayout& layout = state.layout;
    const double w = layout.card_size.x;
    const double h = layout.card_size.y;
    if (contains(layout.stock_at.x, layout.stock_at.y, w, h, x, y, slop)) return HitStock{};
    const Table& table = state.game.table;
    const Spots spots = card_spots(state);
    if (!table.waste.empty()) {
        const CardSpot& top = spots[table.waste.back()];
        if (contains(top.x, top.y, w, h, x, y, slop)) return PileRun{Pile::waste(), 1};
    }
    for (std::uint32_t f = 0; f < kFoundationCount; ++f) {
        if (table.foundations[f].empty()) continue;
        if (contains(layout.foundation_at[f].x, layout.foundation_at[f].y, w, h, x, y, slop))
            return PileRun{Pile::foundation(f), 1};
    }
    for (std::uint32_t k = 0; k < kColumnCount; ++k) {
        const std::vector<Card>& column = table.columns[k];
        for (std::size_t i = column.size(); i-- > 0;) {
            const CardSpot& spot = spots[column[i]];
            if (!contains(spot.x, spot.y, w, h, x, y, slop)) continue;
            if (i < table.face_down[k]) return HitNothing{};
            return PileRun{Pile::column(k), static_cast<std::uint32_t>(column.size() - i)};
        }
    }
    return HitNothing{};
}

std::vector<Card> deal_order(const Table& table) {
    std::vector<Card> order;
    for (std::size_t row = 0; row < kColumnCount; ++row)
        for (std::size_t k = row; k < kColumnCount; ++k)
            if (row < table.columns[k].size()) order.push_back(table.columns[k][row]);
    return order;
}

}  // namespace solitaire
