// The board's actions (taps, drags, keys, the hint, swaps, level starts, cards), the frame tick that
// plays out a swap's steps, and the texts and colours around the board.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "matchthree/helpers.hpp"
#include "matchthree/screen.hpp"
#include "matchthree/texts.hpp"
#include "matchthree/theme/jewels.hpp"
#include "matchthree/theme/stones.hpp"
#include "paint.hpp"
#include "qel_localization_ui/localized.hpp"

namespace matchthree {

namespace {

using qel_localization_ui::resolve;

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kAmber{1, 196.0 / 255, 107.0 / 255, 1};
constexpr Rgba kRed{1, 79.0 / 255, 99.0 / 255, 1};
using paint::kLavender;
using paint::kMint;
constexpr Rgba kStatusGrey{194.0 / 255, 179.0 / 255, 213.0 / 255, 1};

void sound(const Screen& screen, const std::optional<gamekit::SoundEffect>& effect) {
    gamekit::play_sound(screen.sounds.get_untracked(), screen.vibrations.get_untracked(), effect);
}

bool all_met(const Game& game) {
    std::vector<GoalProgress> goals = game.goal_progress();
    return std::all_of(goals.begin(), goals.end(), [](const GoalProgress& g) { return g.met(); });
}

bool low_moves(std::uint32_t moves) { return moves >= 1 && moves <= 5; }

bool dragging(const Screen& screen) { return screen.drag.state != 2; }
bool releasing(const Screen& screen) { return screen.release.state != 2; }

// A step's cascade depth: 1 for the first clear of a swap, 2 for the next (the model counts its
// waves from 1; the swap itself is wave 0).
std::uint32_t depth_of(const MoveStep& step) { return step.wave; }

Rgba candy_rgba(const Screen& screen, std::uint8_t color) { return board_theme(screen).candy_color(color); }

}  // namespace

// --- geometry ----------------------------------------------------------------------------------------

Geometry board_geometry(double w, double h) {
    double least = std::isnan(h) ? w : std::min(w, h);
    Geometry g;
    g.side = std::clamp(least - 24, 0.0, 560.0);
    g.cell = g.side / 7;
    g.x = (w - g.side) / 2;
    g.y = ((std::isnan(h) ? w : h) - g.side) / 2;
    return g;
}

std::optional<std::size_t> cell_at(const Screen& screen, double x, double y) {
    Geometry g = board_geometry(screen.canvas_w, screen.canvas_h);
    if (g.cell <= 0 || x < g.x || y < g.y || x >= g.x + 7 * g.cell || y >= g.y + 7 * g.cell) return std::nullopt;
    auto column = static_cast<std::size_t>((x - g.x) / g.cell);
    auto row = static_cast<std::size_t>((y - g.y) / g.cell);
    return std::min<std::size_t>(row, 6) * kColumns + std::min<std::size_t>(column, 6);
}

std::optional<std::size_t> drag_cell_at(std::optional<std::size_t> exact, const Screen& screen, double x, double y) {
    if (exact) return exact;
    Geometry g = board_geometry(screen.canvas_w, screen.canvas_h);
    if (g.cell <= 0) return std::nullopt;
    double half = g.cell / 2;
    if (x < g.x - half || x >= g.x + g.side + half || y < g.y - half || y >= g.y + g.side + half) return std::nullopt;
    double cx = std::clamp(x, g.x, g.x + g.side - 0.000001);
    double cy = std::clamp(y, g.y, g.y + g.side - 0.000001);
    auto column = std::min<std::size_t>(static_cast<std::size_t>((cx - g.x) / g.cell), 6);
    auto row = std::min<std::size_t>(static_cast<std::size_t>((cy - g.y) / g.cell), 6);
    return row * kColumns + column;
}

// --- texts ---------------------------------------------------------------------------------------------

std::string level_line(const Screen& screen) {
    screen.changed.track();
    std::uint64_t level = screen.save.borrow()->game.level;
    std::string digits = std::to_string(level + 1);
    if (digits.size() < 2) digits = "0" + digits;
    return digits + "  /  " + resolve(level_name(level));
}

std::string status_value(const Screen& screen, int kind) {
    screen.changed.track();
    auto save = screen.save.borrow();
    if (kind == 0) return std::to_string(save->game.score);
    if (kind == 1) return std::to_string(save->game.moves);
    std::vector<GoalProgress> goals = save->game.goal_progress();
    auto met = std::count_if(goals.begin(), goals.end(), [](const GoalProgress& g) { return g.met(); });
    return std::to_string(met) + " / " + std::to_string(goals.size());
}

Rgba status_value_color(const Screen& screen, int kind, Rgba built) {
    screen.changed.track();
    if (kind != 1) return built;
    auto save = screen.save.borrow();
    std::uint32_t moves = save->game.moves;
    if (moves == 0 || moves >= 11) return kWhite;
    if (moves >= 6) return kAmber;
    if (screen.reduced.get_untracked() || all_met(save->game)) return kRed;
    double x = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 1.4 * screen.clock);
    // From the red at the trough to a pale red (255, 176, 184) at the crest.
    return {1, kRed.green + (176.0 / 255 - kRed.green) * x, kRed.blue + (184.0 / 255 - kRed.blue) * x, 1};
}

double pulse_moves_scale(const Screen& screen) {
    screen.changed.track();
    auto save = screen.save.borrow();
    if (!low_moves(save->game.moves) || screen.reduced.get_untracked() || all_met(save->game)) return 1;
    return 1 + 0.12 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 1.4 * screen.clock));
}

std::string goal_name(const Screen& screen, std::size_t index) {
    screen.changed.track();
    std::vector<GoalProgress> goals = screen.save.borrow()->game.goal_progress();
    GoalKind kind = index < goals.size() ? goals[index].kind : GoalKind::Score;
    if (kind == GoalKind::Collect) return resolve(text("mt_goal_collect_name"));
    if (kind == GoalKind::Frost) return resolve(text("mt_goal_frost_name"));
    return resolve(text("mt_goal_score_name"));
}

std::string goal_count(const Screen& screen, std::size_t index) {
    screen.changed.track();
    std::vector<GoalProgress> goals = screen.save.borrow()->game.goal_progress();
    if (index >= goals.size()) return {};
    // Plain decimal, as the score and the moves beside it are: the points goal counts the score.
    return resolve(text("mt_goal_count")
                       .arg("have", std::to_string(goals[index].have))
                       .arg("need", std::to_string(goals[index].need)));
}

Rgba goal_count_color(const Screen& screen, std::size_t index) {
    screen.changed.track();
    std::vector<GoalProgress> goals = screen.save.borrow()->game.goal_progress();
    return index < goals.size() && goals[index].met() ? kMint : kWhite;
}

std::pair<std::string, Rgba> goal_summary(const Screen& screen) {
    screen.changed.track();
    std::vector<GoalProgress> goals = screen.save.borrow()->game.goal_progress();
    std::vector<std::string> needed = unmet_goal_texts(goals);
    if (needed.empty()) return {resolve(text("mt_goals_complete")), kMint};
    std::string list;
    for (const std::string& item : needed) list += (list.empty() ? "" : ", ") + item;
    if (!goals.front().met()) return {resolve(text("mt_still_needed").arg("list", list)), kLavender};
    return {resolve(text("mt_score_not_enough").arg("list", list)), kAmber};
}

std::string status_line(const Screen& screen) {
    screen.changed.track();
    if (!screen.steps.empty()) {
        const MoveStep& front = screen.steps.front();
        if (front.kind == MoveStepKind::Reshuffle) return resolve(text("mt_shuffling"));
        std::uint32_t depth = depth_of(front);
        if (depth <= 1) return resolve(text("mt_matching"));
        // Counts in plain decimal, as the header's score and moves are; the catalogs read them as
        // numbers to choose the plural form.
        return resolve(text("mt_cascade").arg("n", std::to_string(depth)));
    }
    std::uint32_t moves = screen.save.borrow()->game.moves;
    if (low_moves(moves)) return resolve(text("mt_moves_low").arg("n", std::to_string(moves)));
    return resolve(text("mt_swap_hint"));
}

Rgba status_line_color(const Screen& screen) {
    screen.changed.track();
    return screen.steps.empty() && low_moves(screen.save.borrow()->game.moves) ? kRed : kStatusGrey;
}

// --- actions ---------------------------------------------------------------------------------------------

const theme::BoardTheme& board_theme(const Screen& screen) {
    return screen.theme.get_untracked() == Theme::Stones ? theme::stones::THEME : theme::jewels::THEME;
}

void store_save(const Screen& screen) { gamekit::store(kSaveKey, *screen.save.borrow()); }

void set_overlay(Screen& screen, Card card) {
    if (card != Card::None) {
        bool was_dragging = dragging(screen);
        screen.drag = gesture::Swipe{};
        screen.scroll_active = false;
        if (was_dragging) {
            screen.has_selection = false;
            screen.hint.shown = false;
            screen.changed.notify();
        }
        if (screen.steps.empty()) screen.release = gesture::Swipe{};
    }
    screen.overlay.set(card);
    screen.board_active.set(card == Card::None);
    sound(screen, gamekit::SOUND_SELECT);
}

void start_level(Screen& screen, std::uint64_t level) {
    level = std::min<std::uint64_t>(level, kLevelCount - 1);
    {
        auto save = screen.save.borrow_mut();
        if (level > 0 && save->stars[level - 1] == 0) return;
        save->game = Game::new_level(level, gamekit::seed());
    }
    screen.steps.clear();
    screen.drag = gesture::Swipe{};
    screen.release = gesture::Swipe{};
    screen.scroll_active = false;
    screen.has_selection = false;
    screen.hint.shown = false;
    screen.step_time = 0;
    screen.cursor = 0;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (!is_hole(level, cell)) {
            screen.cursor = cell;
            break;
        }
    }
    screen.bursts.particles.clear();
    screen.shake = 0;
    screen.flash = 0;
    screen.flash_color = kWhite;
    screen.overlay.set(Card::None);
    screen.board_active.set(true);
    sound(screen, gamekit::SOUND_SELECT);
    screen.changed.notify();
    sound(screen, gamekit::SOUND_START);
    store_save(screen);
}

bool swap_blocked(const Screen& screen) {
    if (screen.overlay.get_untracked() != Card::None || !screen.steps.empty() || dragging(screen) || releasing(screen))
        return true;
    auto save = screen.save.borrow();
    return save->game.moves == 0 || all_met(save->game);
}

void on_board_tap(Screen& screen, std::size_t cell) {
    screen.idle = 0;
    if (swap_blocked(screen) || cell >= kCells) return;
    if (!screen.save.borrow()->game.grid[cell]) return;
    screen.cursor = cell;
    if (screen.has_selection) {
        std::size_t s = screen.selected;
        if (cell == s) {
            screen.has_selection = false;
        } else if (are_neighbours(s, cell)) {
            try_swap(screen, s, cell);
            return;
        } else {
            screen.selected = cell;
        }
    } else {
        screen.has_selection = true;
        screen.selected = cell;
    }
    sound(screen, gamekit::SOUND_TICK);
    screen.changed.notify();
}

void try_swap(Screen& screen, std::size_t a, std::size_t b) {
    // A drag's end hands its swap over while its record still stands.
    if (screen.overlay.get_untracked() != Card::None || !screen.steps.empty()) return;
    SwapResult result;
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    {
        auto save = screen.save.borrow_mut();
        if (save->game.moves == 0 || all_met(save->game)) return;
        before = save->game.moves;
        result = save->game.resolve_swap(a, b);
        after = save->game.moves;
    }
    if (result.steps.empty()) return;
    bool reduced = screen.reduced.get_untracked();
    if (!low_moves(before) && low_moves(after)) {
        sound(screen, gamekit::SOUND_WARNING);
        if (!reduced) {
            screen.flash = 0.45;
            screen.flash_color = kRed;
        }
    }
    screen.has_selection = false;
    screen.hint.shown = false;
    screen.step_time = 0;
    screen.steps.assign(std::make_move_iterator(result.steps.begin()), std::make_move_iterator(result.steps.end()));
    sound(screen, result.consumed ? board_theme(screen).swap_sound : gamekit::SOUND_WARNING);
    Game::check_level_end(*screen.save.borrow_mut());
    store_save(screen);
    screen.changed.notify();
}

void on_board_drag(Screen& screen, qel_core::event::GesturePhase phase, double px, double py, double tx, double ty) {
    using qel_core::event::GesturePhase;
    screen.idle = 0;
    Geometry g = board_geometry(screen.canvas_w, screen.canvas_h);
    if (phase == GesturePhase::Began) {
        if (screen.overlay.get_untracked() != Card::None || !screen.steps.empty() || dragging(screen)) return;
        {
            auto save = screen.save.borrow();
            if (save->game.moves == 0 || all_met(save->game)) return;
        }
        double sx = px - tx;
        double sy = py - ty;
        std::optional<std::size_t> cell = drag_cell_at(cell_at(screen, sx, sy), screen, sx, sy);
        if (!cell) return;
        screen.release = gesture::Swipe{};
        Cell candy = screen.save.borrow()->game.grid[*cell];
        if (!candy) return;
        screen.drag = gesture::Swipe{.state = 0, .target = *cell, .origin = *cell, .start_x = sx, .start_y = sy};
        screen.hint.shown = false;
        screen.cursor = *cell;
        sound(screen, std::nullopt);
        if (!screen.reduced.get_untracked()) {
            Point centre = cell_centre(*cell);
            fx::burst(screen.bursts, candy_rgba(screen, candy->color), centre.x, centre.y, 6);
        }
    }
    if (!dragging(screen)) return;
    gesture::Swipe copy = screen.drag;
    std::uint64_t previous_state = copy.state;
    std::uint64_t previous_target = copy.target;
    gesture::swipe(copy, screen.save.borrow()->game.grid, px, py, g.cell);
    if (copy.moved) {
        screen.has_selection = false;
        if (phase == GesturePhase::Ended) {
            screen.drag = gesture::Swipe{};
            screen.busy_until = screen.clock + 0.15;
            screen.step_time = 0;
            if (copy.state == 1 && phase == GesturePhase::Ended) try_swap(screen, copy.origin, copy.target);
            screen.release = copy;
            screen.changed.notify();
            return;
        }
    } else if (phase == GesturePhase::Ended) {
        screen.drag = gesture::Swipe{};
        screen.changed.notify();
        return;
    }
    screen.drag = copy;
    if (copy.state == 1 && (previous_state != 1 || previous_target != copy.target)) {
        sound(screen, gamekit::SOUND_TICK);
        Cell candy = screen.save.borrow()->game.grid[copy.target];
        if (!screen.reduced.get_untracked() && candy) {
            Point centre = cell_centre(copy.target);
            fx::burst(screen.bursts, candy_rgba(screen, candy->color), centre.x, centre.y, 4);
        }
    }
    screen.changed.notify();
}

void on_board_scroll(Screen& screen, qel_core::event::GesturePhase phase, double dx, double dy) {
    using qel_core::event::GesturePhase;
    if (phase == GesturePhase::Began) {
        // A scroll reports no position: the drag starts on the keyboard cursor's cell.
        Geometry g = board_geometry(screen.canvas_w, screen.canvas_h);
        Point centre = cell_centre(screen.cursor < kCells ? screen.cursor : 0);
        screen.scroll_active = true;
        screen.scroll_x = g.x + centre.x * g.cell;
        screen.scroll_y = g.y + centre.y * g.cell;
        screen.scroll_dx = 0;
        screen.scroll_dy = 0;
    } else {
        if (!screen.scroll_active) return;
        screen.scroll_dx += dx;
        screen.scroll_dy += dy;
        screen.scroll_active = phase != GesturePhase::Ended;
    }
    on_board_drag(screen, phase, screen.scroll_x + screen.scroll_dx, screen.scroll_y + screen.scroll_dy,
                  screen.scroll_dx, screen.scroll_dy);
}

void show_hint(Screen& screen) {
    if (swap_blocked(screen)) return;
    auto found = screen.save.borrow()->game.find_move();
    screen.hint.shown = found.has_value();
    if (found) {
        screen.hint.a = found->first;
        screen.hint.b = found->second;
        screen.has_selection = true;
        screen.selected = found->first;
        screen.cursor = found->second;
    }
    sound(screen, gamekit::SOUND_HINT);
    screen.changed.notify();
}

void on_board_key(Screen& screen, const std::string& key) {
    screen.idle = 0;
    Card card = screen.overlay.get_untracked();
    if (key == "Escape" && card == Card::Pause) {
        screen.overlay.set(Card::None);
        screen.board_active.set(true);
        sound(screen, gamekit::SOUND_SELECT);
        return;
    }
    if (card != Card::None) return;
    bool pause_key = key == "p" || key == "P" || key == "Escape";
    if (dragging(screen)) {
        if (pause_key) set_overlay(screen, Card::Pause);
        return;
    }
    std::size_t c = screen.cursor;
    std::size_t column = c % kColumns;
    auto move_to = [&](std::size_t cell) {
        screen.cursor = cell;
        screen.changed.notify();
    };
    if (key == "ArrowLeft") {
        move_to(column == 0 ? c + 6 : c - 1);
    } else if (key == "ArrowRight") {
        move_to(column == 6 ? c - 6 : c + 1);
    } else if (key == "ArrowUp") {
        move_to((c + 42) % kCells);
    } else if (key == "ArrowDown") {
        move_to((c + 7) % kCells);
    } else if (key == "Home") {
        move_to(0);
    } else if (key == "Enter" || key == "Return" || key == " " || key == "Space") {
        on_board_tap(screen, c);
    } else if (key == "h" || key == "H") {
        show_hint(screen);
    } else if (pause_key) {
        set_overlay(screen, Card::Pause);
    }
}

// --- frames ------------------------------------------------------------------------------------------------

double step_duration(MoveStepKind kind, bool reduced) {
    if (reduced) return 0.04;
    switch (kind) {
        case MoveStepKind::Swap:
        case MoveStepKind::SwapBack:
            return 0.18;
        case MoveStepKind::Clear:
            return 0.28;
        case MoveStepKind::Fall:
            return 0.32;
        case MoveStepKind::Reshuffle:
            return 0.4;
    }
    return 0.04;
}

bool can_play(const Screen& screen) {
    if (screen.overlay.get_untracked() != Card::None || !screen.steps.empty() || dragging(screen) ||
        releasing(screen) || screen.has_selection || screen.hint.shown)
        return false;
    return !all_met(screen.save.borrow()->game);
}

bool idle_glow_allowed(const Screen& screen) { return !screen.reduced.get_untracked() && can_play(screen); }

bool needs_frames(const Screen& screen) {
    bool reduced = screen.reduced.get_untracked();
    bool over = false;
    {
        auto save = screen.save.borrow();
        over = save->game.is_over();
        if (!reduced && low_moves(save->game.moves) && !all_met(save->game)) return true;
    }
    bool at_rest = screen.steps.empty() && !releasing(screen) && !dragging(screen) && !screen.has_selection &&
                   !screen.hint.shown && screen.busy_until <= screen.clock;
    if (!at_rest) return true;
    // A finished level (every goal met, or no move left) needs a frame to open its end card.
    if (over) return true;
    if (!screen.bursts.particles.empty() || idle_glow_allowed(screen)) return true;
    return screen.effects.intensity > 0 || screen.shake > 0 || screen.flash > 0;
}

namespace {

void start_step(Screen& screen, const MoveStep& step, bool reduced) {
    const theme::BoardTheme& look = board_theme(screen);
    if (step.kind == MoveStepKind::Reshuffle) {
        if (!reduced) {
            for (std::size_t i = 0; i < kCells; ++i) {
                if (!step.grid[i]) continue;
                Point c = cell_centre(i);
                fx::burst(screen.bursts, {1, 1, 1, 1}, c.x, c.y, 0.6);
            }
        }
        sound(screen, std::nullopt);
        return;
    }
    if (step.kind != MoveStepKind::Clear) return;
    std::vector<Special> fired = cleared_specials(step);
    std::uint32_t depth = depth_of(step);
    if (!reduced) {
        for (std::size_t cell : step.cleared) {
            const Cell& candy = step.grid[cell];
            if (!candy) continue;
            Point c = cell_centre(cell);
            Rgba colour = look.candy_color(candy->color);
            double strength = 1 + 0.35 * (depth > 1 ? depth - 1 : 0) + (fired.empty() ? 0 : 0.8);
            fx::burst(screen.bursts, colour, c.x, c.y, strength);
            if (candy->special == Special::Row) fx::line_burst(screen.bursts, true, colour, c.x, c.y);
            if (candy->special == Special::Column) fx::line_burst(screen.bursts, false, colour, c.x, c.y);
            if (candy->special == Special::Wrapped) fx::burst(screen.bursts, {1, 1, 1, 1}, c.x, c.y, strength + 1);
            if (candy->special == Special::Rainbow) {
                for (std::uint8_t k = 0; k < 6; ++k) fx::burst(screen.bursts, look.candy_color(k), c.x, c.y, 0.8);
            }
        }
        bool stones = screen.theme.get_untracked() == Theme::Stones;
        double shake = !fired.empty() ? 6 : depth >= 3 ? 4 : (depth == 2 || step.cleared.size() >= 5) ? 2 : 0;
        if (!stones) screen.shake = std::max(screen.shake, shake);
        bool rainbow = std::find(fired.begin(), fired.end(), Special::Rainbow) != fired.end();
        double flash = rainbow ? 0.55 : !fired.empty() ? 0.35 : depth >= 3 ? 0.22 : 0;
        if (stones) flash *= 0.25;
        if (flash > 0) {
            screen.flash = std::max(screen.flash, flash);
            screen.flash_color = {1, 1, 1, 1};
        }
    }
    if (!fired.empty()) {
        sound(screen, look.special_sound);
    } else if (depth >= 3) {
        sound(screen, look.big_cascade_sound);
    } else if (depth == 2) {
        sound(screen, look.cascade_sound);
    } else {
        sound(screen, look.match_sound);
    }
}

}  // namespace

void frame_tick(Screen& screen, double dt) {
    if (screen.overlay.get_untracked() != Card::None) return;
    bool reduced = screen.reduced.get_untracked();
    bool had_steps = !screen.steps.empty() || releasing(screen);
    bool had_effects = !screen.bursts.particles.empty() || screen.shake > 0 || screen.flash > 0;
    screen.clock += dt;
    fx::update(screen.bursts, dt);
    screen.shake *= std::exp(-9 * dt);
    if (screen.shake < 0.2) screen.shake = 0;
    screen.flash *= std::exp(-6 * dt);
    if (screen.flash < 0.02) screen.flash = 0;
    screen.idle = idle_glow_allowed(screen) ? screen.idle + dt : 0;
    if (screen.idle >= 1.5) {
        fx::tick(screen.effects, idle_candies(screen.save.borrow()->game, 0, kCells, screen.theme.get_untracked()), dt,
                 7);
    } else {
        fx::tick(screen.effects, std::nullopt, dt, 7);
    }
    if (!reduced && dragging(screen) && screen.drag.moved) {
        Cell candy = screen.save.borrow()->game.grid[screen.drag.origin];
        if (candy) {
            Point c = cell_centre(screen.drag.origin);
            fx::trail(screen.bursts, candy_rgba(screen, candy->color), c.x + screen.drag.offset_x,
                      c.y + screen.drag.offset_y, 20 * dt);
        }
    }
    bool step_ended = false;
    if (!screen.steps.empty()) {
        screen.step_time += dt;
        const MoveStep& front = screen.steps.front();
        double duration = step_duration(front.kind, reduced);
        if (!reduced && front.kind != MoveStepKind::Clear && front.kind != MoveStepKind::Reshuffle) {
            double t = std::clamp(screen.step_time / duration, 0.0, 1.0);
            double e = 1 - std::pow(1 - t, 3);
            double strength = front.kind == MoveStepKind::Fall ? dt * 5 : dt * 16;
            for (const MovingCandy& moving : moving_candies(front, e)) {
                fx::trail(screen.bursts, board_theme(screen).candy_color(moving.color), moving.x, moving.y, strength);
            }
        }
        step_ended = screen.step_time >= duration;
    } else if (releasing(screen)) {
        screen.step_time += dt;
        if (reduced || screen.step_time >= 0.16) screen.release = gesture::Swipe{};
    }
    if (step_ended) {
        MoveStep ended = std::move(screen.steps.front());
        screen.steps.pop_front();
        screen.release = gesture::Swipe{};
        screen.step_time = 0;
        bool next_sounds = false;
        if (!screen.steps.empty()) {
            MoveStepKind next = screen.steps.front().kind;
            next_sounds = next == MoveStepKind::Clear || next == MoveStepKind::Reshuffle;
        }
        if (ended.kind == MoveStepKind::Fall) {
            if (!reduced) {
                for (const auto& [from, to] : ended.shifts) {
                    Point c = cell_centre(to);
                    fx::landing_puff(screen.bursts, c.x, c.y);
                }
            }
            if (!next_sounds) sound(screen, std::nullopt);
        }
        if (!screen.steps.empty()) start_step(screen, screen.steps.front(), reduced);
    }
    if (screen.steps.empty()) {
        bool won = false;
        bool over = false;
        {
            auto save = screen.save.borrow();
            won = all_met(save->game);
            over = won || save->game.moves == 0;
        }
        if (over) {
            set_overlay(screen, Card::Result);
            sound(screen, won ? board_theme(screen).victory_sound : gamekit::SOUND_LETDOWN);
            screen.changed.notify();
            return;
        }
    }
    bool pulsing = false;
    {
        auto save = screen.save.borrow();
        pulsing = !reduced && low_moves(save->game.moves) && !all_met(save->game);
    }
    if (had_steps || had_effects || screen.effects.intensity > 0 || pulsing || dragging(screen) ||
        screen.has_selection || screen.hint.shown)
        screen.changed.notify();
}

}  // namespace matchthree
