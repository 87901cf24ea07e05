#include "blockblast/view.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamekit/random.hpp"
#include "qel/panic.hpp"
#include "qel/saturating.hpp"

namespace blockblast {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

Origin blend(Origin from, Origin to, double e) {
    return Origin{from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, from.cell + (to.cell - from.cell) * e};
}

// Rounds half away from zero into the 32-bit range; NaN gives 0.
int round_cell(double value) { return qel::saturating_cast<int>(std::round(value)); }

// How high a pop-up or praise of this level stands, and how hard the board shakes and pulses.
struct LevelLook {
    double shake = 0;
    double pulse = 0;
};

constexpr std::array<LevelLook, 7> kLevelLooks = {{
    {0, 0},
    {0, 0.025},
    {3.5, 0.025},
    {5.5, 0.025},
    {7.5, 0.04},
    {9.5, 0.04},
    {11, 0.04},
}};

KeyOutcome rejected() { return KeyOutcome{KeyKind::Rejected, false, {}}; }

bool slot_returning(const BoardView& view, std::size_t slot) {
    return std::any_of(view.returns.begin(), view.returns.end(), [slot](const Return& r) { return r.slot == slot; });
}

bool slot_pickable(const BoardView& view, std::size_t slot) {
    return !view.game.game_over && view.game.tray[slot] && !slot_returning(view, slot) &&
           view.appear_clocks[slot] >= kPickableAfter;
}

// Sends the held piece back from where it is drawn now.
void send_back(BoardView& view) {
    const Origin from = drawn_held_origin(view);
    view.returns.push_back(Return{view.held_slot, from.x, from.y, from.cell, 0});
    view.hold = Hold::None;
}

template <class T, class Done>
void advance(std::vector<T>& items, double dt, Done done) {
    std::erase_if(items, [&](T& item) {
        item.t += dt;
        return done(item);
    });
}

void count_towards(double& shown, double value, double dt) {
    if (shown <= value - 0.5) {
        shown = std::min(value, shown + std::max((1 - std::exp(-7 * dt)) * (value - shown), 60 * dt));
    } else {
        shown = value;
    }
}

}  // namespace

double ease_out_cubic(double t) {
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - u * u * u;
}

Layout Layout::of(double width, double height) {
    Layout l;
    const double avail_h = std::max(height - 24 - 18, 40.0);
    const double avail_w = std::max(width - 24, 40.0);
    l.board = std::min({avail_h / 1.41, avail_w, 460.0});
    l.cell = 0.125 * l.board;
    l.tray_h = 0.41 * l.board;
    l.slot_w = l.board / 3;
    l.tray_cell = 0.56 * l.cell;
    l.board_x = (width - l.board) * 0.5;
    l.board_y = std::max(avail_h - l.board - l.tray_h, 0.0) * 0.5 + 12;
    l.tray_y = l.board_y + l.board + 18;
    l.canvas_w = width;
    l.canvas_h = height;
    return l;
}

std::optional<std::size_t> Layout::tray_slot_at(double x, double y) const {
    if (!(y >= tray_y - 0.5 * cell && y <= tray_y + tray_h + cell)) return std::nullopt;
    if (!(slot_w > 0)) return std::nullopt;
    const double s = std::floor((x - board_x) / slot_w);
    if (!(s >= 0 && s <= 3)) return std::nullopt;
    return std::min<std::size_t>(static_cast<std::size_t>(s), 2);
}

double Layout::scale() const { return std::clamp(board / 380, 0.75, 1.25); }

std::uint32_t praise_level(const PlaceOutcome& outcome) {
    const std::size_t lines = outcome.lines();
    if (lines == 0) return 0;
    if (outcome.perfect) return 6;
    const std::uint32_t combo = outcome.combo;
    if (combo >= 7 || lines >= 5) return 5;
    if (combo >= 5 || lines >= 4) return 4;
    if (combo >= 3 || lines >= 3) return 3;
    if (combo >= 2 || lines >= 2) return 2;
    return 1;
}

std::array<std::string_view, 3> praise_keys(std::uint32_t level) {
    switch (level) {
        case 6:
            return {"bb_msg_perfect", "bb_msg_flawless", "bb_msg_flawless"};
        case 5:
            return {"bb_msg_unbelievable", "bb_msg_legendary", "bb_msg_unstoppable"};
        case 4:
            return {"bb_msg_amazing", "bb_msg_incredible", "bb_msg_spectacular"};
        case 3:
            return {"bb_msg_awesome", "bb_msg_excellent", "bb_msg_fantastic"};
        case 2:
            return {"bb_msg_great", "bb_msg_smooth", "bb_msg_slick"};
        default:
            return {"bb_msg_nice", "bb_msg_good", "bb_msg_sweet"};
    }
}

BoardView BoardView::at_rest(Game game, std::uint64_t seed) {
    BoardView view;
    view.game = std::move(game);
    view.game_over_anim = view.game.game_over;
    view.shown_score = static_cast<double>(view.game.score);
    view.shown_best = static_cast<double>(view.game.best);
    view.effect_rng = seed != 0 ? seed : 0x9e3779b97f4a7c15ull;
    return view;
}

void BoardView::restart(Difficulty difficulty, std::uint64_t seed) {
    game.restart(difficulty, seed);
    const double kept_best = std::max(shown_best, static_cast<double>(game.best));
    const Layout kept_layout = layout;
    BoardView fresh = at_rest(game, new_game_effect_seed(seed));
    fresh.shown_best = kept_best;
    fresh.layout = kept_layout;
    *this = std::move(fresh);
}

std::uint64_t BoardView::next_raw() {
    effect_rng = xorshift(effect_rng);
    return effect_rng;
}

double BoardView::next_unit() { return gamekit::random::fraction(next_raw()); }

std::uint64_t opening_effect_seed(std::uint64_t game_seed) { return (game_seed & ~std::uint64_t{1}) ^ 0xb10dull; }

std::uint64_t new_game_effect_seed(std::uint64_t seed) { return (seed & ~std::uint64_t{1}) ^ 0x5deece67ull; }

Origin tray_piece_origin(const BoardView& view, std::size_t slot) { return tray_piece_origin(view, view.layout, slot); }

Origin held_piece_origin(const BoardView& view) { return held_piece_origin(view, view.layout); }

Origin drawn_held_origin(const BoardView& view) { return drawn_held_origin(view, view.layout); }

Origin tray_piece_origin(const BoardView& view, const Layout& l, std::size_t slot) {
    if (slot >= kSlots) qel::panic("blockblast: tray slot " + std::to_string(slot) + " out of range");
    int width = 1;
    int height = 1;
    if (view.game.tray[slot]) {
        const Shape& shape = SHAPES[view.game.tray[slot]->shape];
        width = shape.width();
        height = shape.height();
    }
    return Origin{l.board_x + static_cast<double>(slot) * l.slot_w + (l.slot_w - width * l.tray_cell) / 2,
                  l.tray_y + (l.tray_h - height * l.tray_cell) / 2, l.tray_cell};
}

Origin held_piece_origin(const BoardView& view, const Layout& l) {
    if (view.hold == Hold::Keyboard) {
        return Origin{l.board_x + view.key_col * l.cell, l.board_y + view.key_row * l.cell - 0.18 * l.cell, l.cell};
    }
    int width = 1;
    int height = 1;
    if (view.held_slot < kSlots && view.game.tray[view.held_slot]) {
        const Shape& shape = SHAPES[view.game.tray[view.held_slot]->shape];
        width = shape.width();
        height = shape.height();
    }
    return Origin{view.pointer_x - width * l.cell / 2, view.pointer_y - view.lift - height * l.cell / 2, l.cell};
}

Origin drawn_held_origin(const BoardView& view, const Layout& layout) {
    return blend(tray_piece_origin(view, layout, view.held_slot), held_piece_origin(view, layout),
                 ease_out_cubic(view.pick_progress / kPickTime));
}

bool update_preview(BoardView& view) {
    if (view.hold == Hold::None) return false;
    const Layout& l = view.layout;
    int row = view.key_row;
    int column = view.key_col;
    if (view.hold == Hold::Pointer) {
        const Origin at = held_piece_origin(view);
        column = l.cell > 0 ? round_cell((at.x - l.board_x) / l.cell) : 0;
        row = l.cell > 0 ? round_cell((at.y - l.board_y) / l.cell) : 0;
    }
    const bool was_valid = view.preview_valid;
    const bool moved = row != view.preview_row || column != view.preview_col;
    view.preview_valid = view.game.can_place(view.held_slot, row, column);
    view.preview_row = row;
    view.preview_col = column;
    return view.preview_valid && (!was_valid || moved);
}

bool begin_pointer_hold(BoardView& view, double x, double y, bool mouse_seen) {
    if (view.game.game_over || view.hold != Hold::None) return false;
    const std::optional<std::size_t> slot = view.layout.tray_slot_at(x, y);
    if (!slot || !slot_pickable(view, *slot)) return false;
    view.pointer_x = x;
    view.pointer_y = y;
    view.held_slot = *slot;
    view.lift = mouse_seen ? 0 : kTouchLift * view.layout.cell;
    view.pick_progress = 0;
    view.preview_valid = false;
    view.hold = Hold::Pointer;
    update_preview(view);
    return true;
}

bool move_pointer_hold(BoardView& view, double x, double y) {
    if (view.hold != Hold::Pointer) return false;
    view.pointer_x = x;
    view.pointer_y = y;
    return update_preview(view);
}

DropOutcome drop_piece(BoardView& view, const Namer& namer) {
    if (view.hold == Hold::None) return DropOutcome{};
    const Hold hold = view.hold;
    if (view.preview_valid) {
        std::optional<PlaceOutcome> placed = view.game.place(view.held_slot, view.preview_row, view.preview_col);
        if (placed) {
            view.hold = Hold::None;
            view.preview_valid = false;
            queue_placement_effects(view, *placed, namer);
            return DropOutcome{DropKind::Placed, std::move(placed)};
        }
    }
    send_back(view);
    view.preview_valid = false;
    const bool over_tray = hold == Hold::Pointer && view.pointer_y >= view.layout.tray_y - 0.5 * view.layout.cell;
    return DropOutcome{over_tray ? DropKind::Returned : DropKind::NotPlaced, std::nullopt};
}

void return_held_piece(BoardView& view) {
    if (view.hold == Hold::None) return;
    send_back(view);
    view.preview_valid = false;
}

KeyOutcome keyboard_pick_up(BoardView& view, std::size_t slot, const Namer& namer) {
    if (slot >= kSlots) qel::panic("blockblast: tray slot " + std::to_string(slot) + " out of range");
    if (view.hold == Hold::Pointer) return KeyOutcome{};
    if (view.hold == Hold::Keyboard && view.held_slot == slot) {
        if (!view.preview_valid) return rejected();
        return KeyOutcome{KeyKind::Dropped, false, drop_piece(view, namer)};
    }
    if (!slot_pickable(view, slot)) return rejected();
    const std::optional<Position> start = view.game.centered_fit(slot);
    if (!start) return rejected();
    return_held_piece(view);
    const Origin rest = tray_piece_origin(view, slot);
    view.pointer_x = rest.x;
    view.pointer_y = rest.y;
    view.held_slot = slot;
    view.lift = 0;
    view.pick_progress = 0;
    view.preview_valid = false;
    view.hold = Hold::Keyboard;
    view.key_row = start->row;
    view.key_col = start->column;
    update_preview(view);
    return KeyOutcome{KeyKind::Selected, false, {}};
}

KeyOutcome keyboard_move(BoardView& view, int row_step, int column_step) {
    if (view.hold != Hold::Keyboard || !view.game.tray[view.held_slot]) return KeyOutcome{};
    const Shape& shape = SHAPES[view.game.tray[view.held_slot]->shape];
    const int row = view.key_row + row_step;
    const int column = view.key_col + column_step;
    if (row < 0 || column < 0 || row + shape.height() > kSide || column + shape.width() > kSide) {
        return rejected();
    }
    view.key_row = row;
    view.key_col = column;
    update_preview(view);
    return KeyOutcome{KeyKind::Moved, view.preview_valid, {}};
}

void queue_placement_effects(BoardView& view, const PlaceOutcome& outcome, const Namer& namer) {
    const Layout& l = view.layout;
    const double s = l.scale();
    for (std::uint32_t cell : outcome.placed) {
        if (view.game.grid[cell].filled == 0) continue;
        std::erase_if(view.pops, [cell](const Pop& pop) { return pop.cell == cell; });
        view.pops.push_back(Pop{cell, 0});
    }
    double cx = 0;
    double cy = 0;
    for (std::uint32_t cell : outcome.placed) {
        cx += cell % kSide;
        cy += cell / kSide;
    }
    if (!outcome.placed.empty()) {
        cx /= static_cast<double>(outcome.placed.size());
        cy /= static_cast<double>(outcome.placed.size());
    }
    for (std::size_t k = 0; k < outcome.cleared.size(); ++k) {
        const ClearedCell& cleared = outcome.cleared[k];
        const double column = cleared.cell % kSide;
        const double row = cleared.cell / kSide;
        const double delay = 0.028 * std::hypot(column - cx, row - cy);
        view.flashes.push_back(Flash{cleared.cell, delay, 0, k % 2 == 0 ? 1 : -1, cleared.colour});
        for (int i = 0; i < 3; ++i) {
            const double angle = kTwoPi * view.next_unit();
            const double speed = (90 + 170 * view.next_unit()) * s;
            const double life = 0.45 + 0.4 * view.next_unit();
            const double size = (0.14 + 0.12 * view.next_unit()) * l.cell;
            const double rotation = kTwoPi * view.next_unit();
            const double spin = 18 * view.next_unit() - 9;
            view.shards.push_back(Shard{l.board_x + (column + 0.5) * l.cell, l.board_y + (row + 0.5) * l.cell,
                                        speed * std::cos(angle), speed * std::sin(angle) - 140 * s, delay + 0.1, life,
                                        life, size, rotation, spin, cleared.colour});
        }
    }
    const std::uint32_t level = praise_level(outcome);
    view.texts.push_back(FloatingText{"+" + std::to_string(outcome.points), l.board_x + (cx + 0.5) * l.cell,
                                      l.board_y + (cy + 0.5) * l.cell, 0, level});
    if (level >= 1) {
        const std::size_t pick = static_cast<std::size_t>(view.next_raw() % 3);
        Praise praise{namer(praise_keys(level)[pick], std::nullopt), std::nullopt, 0, level};
        if (outcome.combo >= 2) {
            praise.subtitle = namer("bb_combo", static_cast<std::int64_t>(outcome.combo));
        } else if (outcome.lines() >= 2) {
            praise.subtitle = namer("bb_lines", static_cast<std::int64_t>(outcome.lines()));
        }
        view.praise = std::move(praise);
        view.shake_clock = 0;
        view.shake_amplitude = kLevelLooks[level].shake * s;
        view.flash_clock = 0;
        view.flash_strength = kLevelLooks[level].pulse;
    }
    if (outcome.perfect) {
        const double span = std::max(l.canvas_w, l.board);
        for (std::size_t i = 0; i < kConfettiCount; ++i) {
            Particle p;
            p.x = view.next_unit() * span;
            p.y = 80 * view.next_unit() - 90;
            p.vx = 140 * view.next_unit() - 70;
            p.vy = 160 * view.next_unit() + 60;
            p.angle = kTwoPi * view.next_unit();
            p.spin = 14 * view.next_unit() - 7;
            p.colour = static_cast<std::uint8_t>(view.next_raw() % 8);
            p.width = (6 + 4 * view.next_unit()) * s;
            p.length = (9 + 5 * view.next_unit()) * s;
            p.life = 2.6;
            view.particles.push_back(p);
        }
    }
    if (outcome.refilled) view.appear_clocks = {0, -0.07, -0.14};
    if (outcome.game_over) {
        view.game_over_anim = true;
        view.game_over_clock = 0;
    }
}

bool animating(const BoardView& view) {
    return view.hold != Hold::None || !view.returns.empty() || !view.pops.empty() || !view.flashes.empty() ||
           !view.shards.empty() || !view.texts.empty() || !view.particles.empty() || view.praise.has_value() ||
           view.shake_clock < kShakeTime || view.flash_clock < kPulseTime ||
           std::any_of(view.appear_clocks.begin(), view.appear_clocks.end(),
                       [](double clock) { return clock < kAppearTime; }) ||
           (view.game_over_anim && view.game_over_clock < kGameOverTime) ||
           view.shown_score != static_cast<double>(view.game.score) ||
           view.shown_best != static_cast<double>(view.game.best);
}

bool game_over_settled(const BoardView& view) {
    return view.game.game_over && view.game_over_anim && view.game_over_clock >= kGameOverTime;
}

TickResult tick(BoardView& view, double dt) {
    TickResult result;
    // Judged before the step, so the frame that ends the last effect is still painted.
    result.animating = animating(view);
    const std::string score_before = counter_text(view.shown_score);
    const std::string best_before = counter_text(view.shown_best);

    view.elapsed += dt;
    if (view.hold != Hold::None) view.pick_progress = std::min(view.pick_progress + dt, kPickTime);
    advance(view.returns, dt, [](const Return& r) { return r.t >= kReturnTime; });
    advance(view.pops, dt, [](const Pop& p) { return p.t >= kPopTime; });
    advance(view.flashes, dt, [](const Flash& f) { return f.t >= f.delay + kFlashTime; });
    advance(view.texts, dt, [](const FloatingText& f) { return f.t >= kFloatTime; });
    if (view.praise) {
        view.praise->t += dt;
        if (view.praise->t >= (view.praise->level >= 6 ? kPerfectPraiseTime : kPraiseTime)) view.praise.reset();
    }
    step_shards(view.shards, dt);
    step_particles(view.particles, dt, view.layout.canvas_h);
    view.shake_clock = std::min(view.shake_clock + dt, kShakeTime);
    view.flash_clock = std::min(view.flash_clock + dt, kPulseTime);
    for (double& clock : view.appear_clocks) clock = std::min(clock + dt, kAppearTime);
    if (view.game_over_anim) view.game_over_clock = std::min(view.game_over_clock + dt, kGameOverTime);
    count_towards(view.shown_score, static_cast<double>(view.game.score), dt);
    count_towards(view.shown_best, static_cast<double>(view.game.best), dt);

    result.labels_changed =
        counter_text(view.shown_score) != score_before || counter_text(view.shown_best) != best_before;
    return result;
}

void step_shards(std::vector<Shard>& shards, double dt) {
    std::erase_if(shards, [dt](Shard& s) {
        if (s.delay > 0) {
            s.delay -= dt;
            return false;
        }
        s.vy += 900 * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        s.angle += s.spin * dt;
        s.life -= dt;
        return !(s.life > 0);
    });
}

void step_particles(std::vector<Particle>& particles, double dt, double canvas_height) {
    std::erase_if(particles, [dt, canvas_height](Particle& p) {
        p.vx *= 1 - 0.6 * dt;
        p.x += p.vx * dt;
        p.vy += 380 * dt;
        p.angle += p.spin * dt;
        p.y += p.vy * dt;
        p.life -= dt;
        return !(p.life > 0 && p.y < canvas_height + 40);
    });
}

std::string counter_text(double shown) { return std::to_string(qel::saturating_cast<std::int64_t>(std::round(shown))); }

}  // namespace blockblast
