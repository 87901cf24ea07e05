// The play controller: deals, the frame tick, the automatic finish, the dead end, hints, undo, the
// celebration and the counting of games; and the move action with its flights and effects.

#include "solitaire/play.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace solitaire {

namespace {

constexpr Colour kGold{1, 0.84, 0.25, 1};
constexpr Colour kRed{0.82, 0.13, 0.17, 1};
constexpr Colour kInk{0.10, 0.11, 0.16, 1};
constexpr Colour kWhite{1, 1, 1, 1};

double scale_of(const TableState& state) { return std::clamp(state.layout.card_size.x / 70, 0.7, 1.6); }

void reset_motion(TableState& state) {
    state.autoplay = false;
    state.stuck = false;
    state.stuck_age = 0;
    state.drag.reset();
    state.hover.reset();
    state.pick.reset();
    state.hint = std::monostate{};
    state.hint_age = 0;
    state.flights.clear();
    state.shakes.clear();
    state.sparks.clear();
    state.popups.clear();
    state.confetti.clear();
    state.glows.clear();
    state.banner.reset();
    state.celebration.reset();
    state.clock = 0;
}

bool something_moves(const TableState& state) {
    return !state.flights.empty() || state.drag || !state.shakes.empty() || !state.sparks.empty() ||
           !state.popups.empty() || state.banner || !state.confetti.empty() || !state.glows.empty() ||
           !std::holds_alternative<std::monostate>(state.hint) || state.pick || state.deal_pending() ||
           state.autoplay || (state.celebration && !state.celebration->finished) ||
           state.shown_score != static_cast<double>(state.game.score);
}

bool clock_runs(const Game& game) { return game.moves > 0 && !game.won; }

void install_deal(TableState& state) {
    auto ready = std::get<PendingReady>(std::move(state.pending_deal));
    state.pending_deal = std::monostate{};
    state.deal_search.reset();
    const bool won = ready.table.complete();
    state.game = Game::start(std::move(ready.table), state.pending_mode, ready.proven);
    state.game.won = won;
    reset_motion(state);
    next_random(state.rng);
    state.rng |= 1;
    state.shown_score = 0;
    ++state.revision;
    const std::vector<Card> order = deal_order(state.game.table);
    const TableLayout& layout = state.layout;
    for (std::size_t j = 0; j < order.size(); ++j) {
        Flight flight;
        flight.from = {layout.stock_at.x, layout.stock_at.y, layout.card_size.x, layout.card_size.y};
        flight.delay = 0.08 + 0.045 * static_cast<double>(j);
        flight.duration = 0.3;
        flight.arc = 0.25 * layout.card_size.y;
        flight.card = order[j];
        flight.from_face_up = false;
        state.flights.push_back(flight);
    }
}

template <class T, class Keep>
void compact(std::vector<T>& list, Keep keep) {
    std::erase_if(list, [&](T& item) { return !keep(item); });
}

void advance_effects(TableState& state, double dt) {
    compact(state.flights, [&](Flight& f) {
        f.elapsed += dt;
        return f.elapsed < f.delay + f.duration;
    });
    compact(state.shakes, [&](Shake& s) {
        s.elapsed += dt;
        return s.elapsed < kShakeTime;
    });
    if (state.drag) state.drag->tilt *= 1 - std::min(8 * dt, 1.0);
    compact(state.sparks, [&](Spark& s) {
        s.vy += 900 * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        s.angle += s.spin * dt;
        s.life -= dt;
        return s.life > 0;
    });
    compact(state.popups, [&](Popup& p) {
        p.age += dt;
        return p.age < kPopupTime;
    });
    if (state.banner) {
        state.banner->age += dt;
        if (state.banner->age >= (state.banner->long_lived ? kBannerLong : kBannerShort)) state.banner.reset();
    }
    const double floor = state.layout_size.y + 40;
    compact(state.confetti, [&](Confetto& c) {
        c.vx *= 1 - 0.6 * dt;
        c.x += c.vx * dt;
        c.vy += 380 * dt;
        c.angle += c.spin * dt;
        c.y += c.vy * dt;
        c.life -= dt;
        return c.life > 0 && c.y < floor;
    });
    compact(state.glows, [&](Glow& g) {
        g.age += dt;
        return g.age < kGlowTime;
    });
}

double round_half_away(double value) { return std::round(value); }

void start_win(TableState& state) {
    Celebration party;
    const Table& table = state.game.table;
    for (std::size_t position = 13; position-- > 0;)
        for (std::size_t f = 0; f < kFoundationCount; ++f)
            if (table.foundations[f].size() > position) party.launch_order.push_back(table.foundations[f][position]);
    party.launch_delay = 0.35;
    state.celebration = std::move(party);
    state.banner = Banner{"sol_you_win", std::nullopt, 0, true};
    spawn_confetti(state, 110, 0.5 * state.layout_size.x, 0.35 * state.layout_size.y);
}

void celebrate(TableState& state, double dt, TickEvents& events) {
    Celebration& party = *state.celebration;
    const double w = state.layout.card_size.x;
    const double s = scale_of(state);
    const double floor = state.layout_size.y - state.layout.card_size.y;
    party.launch_delay -= dt;
    while (party.launch_delay <= 0 && party.next_launch < party.launch_order.size()) {
        const Card card = party.launch_order[party.next_launch];
        std::size_t f = 0;
        for (std::size_t k = 0; k < kFoundationCount; ++k) {
            const auto& pile = state.game.table.foundations[k];
            if (std::find(pile.begin(), pile.end(), card) != pile.end()) {
                f = k;
                break;
            }
        }
        const std::uint64_t r1 = next_random(state.rng);
        const std::uint64_t r2 = next_random(state.rng);
        const std::uint64_t r3 = next_random(state.rng);
        Bouncer b;
        b.card = card;
        b.vx = (random_fraction(r2) * 280 + 150) * s;
        if (r1 % 2 == 0) b.vx = -b.vx;
        b.vy = -(random_fraction(r3) * 380 + 60) * s;
        b.x = b.trail_x = state.layout.foundation_at[f].x;
        b.y = b.trail_y = state.layout.foundation_at[f].y;
        party.bouncers.push_back(b);
        party.launched |= std::uint64_t{1} << card;
        ++party.next_launch;
        party.launch_delay += 0.085;
    }
    for (Bouncer& b : party.bouncers) {
        b.vy += 1800 * s * dt;
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        if (b.y > floor) {
            b.y = floor;
            b.vy = -0.72 * b.vy;
            if (std::abs(b.vy) > 120 && state.clock - party.last_bounce > 0.09) {
                party.last_bounce = state.clock;
                events.bounce = true;
            }
        }
        if (std::hypot(b.x - b.trail_x, b.y - b.trail_y) > 0.45 * w) {
            party.trail.push_back({b.x, b.card, b.y});
            b.trail_x = b.x;
            b.trail_y = b.y;
        }
    }
    compact(party.bouncers, [&](Bouncer& b) { return b.x > -1.2 * w && b.x < state.layout_size.x + 0.2 * w; });
    if (party.trail.size() > kTrailLimit)
        party.trail.erase(party.trail.begin(),
                          party.trail.begin() + static_cast<std::ptrdiff_t>(party.trail.size() - kTrailLimit));
    if (party.next_launch >= party.launch_order.size() && party.bouncers.empty()) {
        party.end_age += dt;
        if (party.end_age > 0.6) {
            party.finished = true;
            events.celebration_finished = true;
        }
    }
}

void dead_end_test(TableState& state, double dt, TickEvents& events) {
    if (state.stuck) {
        const double before = state.stuck_age;
        state.stuck_age += dt;
        if (before < kStuckWait && state.stuck_age >= kStuckWait) events.stuck_reached = true;
        return;
    }
    if (state.revision == state.tested_revision || state.game.won || state.deal_pending() || state.autoplay ||
        state.celebration || !state.flights.empty() || state.drag)
        return;
    state.tested_revision = state.revision;
    const bool ordered = state.game.mode == DrawMode::Three;
    if (legal_moves(Snapshot::capture(state.game.table), ordered, false).empty()) {
        state.stuck = true;
        state.stuck_age = 0;
    }
}

std::optional<Move> first_move(const Game& game, SolverMove move) {
    std::optional<std::vector<Move>> moves = expand_move(game, move);
    if (!moves || moves->empty()) return std::nullopt;
    return moves->front();
}

Point centre(const CardSpot& spot) { return {spot.x + spot.w / 2, spot.y + spot.h / 2}; }

// The place of a pile's top card, or of the pile itself when empty.
Point pile_centre(const TableState& state, const Spots& spots, Pile pile) {
    std::span<const Card> cards = state.game.table.pile(pile);
    if (!cards.empty()) return centre(spots[cards.back()]);
    const TableLayout& l = state.layout;
    Point corner = l.stock_at;
    switch (pile.kind) {
        case PileKind::Stock:
            break;
        case PileKind::Waste:
            corner = l.waste_at;
            break;
        case PileKind::Foundation:
            corner = l.foundation_at[pile.index % kFoundationCount];
            break;
        case PileKind::Column:
            corner = {l.column_x[pile.index % kColumnCount], l.tableau_top};
            break;
    }
    return {corner.x + l.card_size.x / 2, corner.y + l.card_size.y / 2};
}

void shake(TableState& state, Pile pile, std::uint32_t count) {
    std::span<const Card> cards = state.game.table.pile(pile);
    const std::size_t n = std::min<std::size_t>(count, cards.size());
    for (std::size_t i = cards.size() - n; i < cards.size(); ++i) {
        const Card card = cards[i];
        std::erase_if(state.shakes, [&](const Shake& s) { return s.card == card; });
        state.shakes.push_back({card, 0});
    }
}

bool same_place(const Pile& a, const Pile& b) {
    if (a.kind != b.kind) return false;
    return (a.kind != PileKind::Foundation && a.kind != PileKind::Column) || a.index == b.index;
}

std::uint32_t face_up_count(const Game& game, std::uint32_t column) {
    const auto& cards = game.table.columns[column];
    return static_cast<std::uint32_t>(cards.size() - std::min<std::size_t>(game.table.face_down[column], cards.size()));
}

gamekit::SoundEffect deal_sound(std::uint32_t n) {
    switch (n) {
        case 0:
            return {.path = "sounds/solitaire/deal_1.wav"};
        case 1:
            return {.path = "sounds/solitaire/deal_2.wav"};
        case 2:
            return {.path = "sounds/solitaire/deal_3.wav"};
        default:
            return {.path = "sounds/solitaire/deal_4.wav"};
    }
}

gamekit::SoundEffect finish_sound(std::uint64_t n) {
    switch (n) {
        case 0:
            return {.path = "sounds/solitaire/finish_1.wav"};
        case 1:
            return {.path = "sounds/solitaire/finish_2.wav"};
        default:
            return {.path = "sounds/solitaire/finish_3.wav"};
    }
}

}  // namespace

void Reaction::merge(Reaction other) {
    for (gamekit::SoundEffect& sound : other.sounds) sounds.push_back(std::move(sound));
    store_stats = store_stats || other.store_stats;
    remove_save = remove_save || other.remove_save;
    table_changed = table_changed || other.table_changed;
    motion_changed = motion_changed || other.motion_changed;
    status_changed = status_changed || other.status_changed;
    if (other.overlay) overlay = other.overlay;
}

// --- the move action ---------------------------------------------------------------------------------

void spawn_confetti(TableState& state, int count, double x, double y) {
    static constexpr Colour kColours[] = {
        {1.0, 0.84, 0.25, 1}, {0.82, 0.13, 0.17, 1}, {1, 1, 1, 1}, {0.4, 0.86, 1.0, 1}, {0.45, 0.85, 0.45, 1}};
    const double k = std::min(1.6, std::max(0.7, state.layout.card_size.x / 70));
    for (int i = 0; i < count; ++i) {
        Confetto piece;
        const double angle = -2.827433388230814 + 2.5132741228718345 * random_fraction(next_random(state.rng));
        const double speed = (240 + 380 * random_fraction(next_random(state.rng))) * k;
        piece.vx = speed * std::cos(angle);
        piece.vy = speed * std::sin(angle);
        piece.angle = 2 * std::numbers::pi * random_fraction(next_random(state.rng));
        piece.spin = 16 * random_fraction(next_random(state.rng)) - 8;
        piece.colour = kColours[next_random(state.rng) % 5];
        piece.width = (5 + 4 * random_fraction(next_random(state.rng))) * k;
        piece.height = (8 + 5 * random_fraction(next_random(state.rng))) * k;
        piece.x = x;
        piece.y = y;
        piece.life = 2.8;
        state.confetti.push_back(piece);
    }
}

std::optional<MoveOutcome> perform_move(TableState& state, const Move& move, const Poses* prior) {
    const Poses poses = prior ? *prior : card_poses(state);
    std::optional<MoveOutcome> outcome = state.game.apply(move);
    if (!outcome) return std::nullopt;
    ++state.revision;
    state.hint = std::monostate{};
    state.stuck = false;
    const Table& table = state.game.table;
    DelayRule delay;
    if (outcome->recycled) {
        delay = [stock = table.stock](Card card, double) {
            for (std::size_t i = 0; i < stock.size(); ++i)
                if (stock[i] == card) return 0.012 * static_cast<double>(i);
            return 0.0;
        };
    } else if (outcome->drawn >= 2) {
        std::vector<Card> drawn(table.waste.end() - outcome->drawn, table.waste.end());
        delay = [drawn](Card card, double) {
            for (std::size_t i = 0; i < drawn.size(); ++i)
                if (drawn[i] == card) return 0.07 * static_cast<double>(i);
            return 0.0;
        };
    }
    fly_to_spots(state, poses, delay);
    const Spots spots = card_spots(state);
    const double s = scale_of(state);
    if (outcome->to_foundation) {
        const CardSpot& spot = spots[outcome->card];
        const Point at = centre(spot);
        state.glows.push_back({kGold, at.x, at.y, spot.w, 0});
        const Colour suit = suit_of(outcome->card) % 2 == 1 ? kRed : kInk;
        for (int i = 0; i < 14; ++i) {
            Spark spark;
            spark.colour = i % 3 == 0 ? kGold : i % 3 == 1 ? suit : kWhite;
            const double theta = random_fraction(next_random(state.rng)) * 2 * std::numbers::pi;
            const double speed = (random_fraction(next_random(state.rng)) * 180 + 80) * s;
            spark.life = spark.life_total = random_fraction(next_random(state.rng)) * 0.4 + 0.4;
            spark.size = (random_fraction(next_random(state.rng)) * 3 + 3) * s;
            spark.angle = random_fraction(next_random(state.rng)) * 2 * std::numbers::pi;
            spark.spin = random_fraction(next_random(state.rng)) * 20 - 10;
            spark.x = at.x;
            spark.y = at.y;
            spark.vx = std::cos(theta) * speed;
            spark.vy = std::sin(theta) * speed - 120 * s;
            state.sparks.push_back(spark);
        }
        if (outcome->suit_complete) {
            state.banner = Banner{"sol_suit_done", std::nullopt, 0, false};
            spawn_confetti(state, 70, at.x, at.y);
        }
    }
    if (outcome->turned) {
        const Point at = centre(spots[outcome->turned->card]);
        for (int i = 0; i < 8; ++i) {
            Spark spark;
            spark.colour = {1, 1, 1, 0.9};
            const double theta = random_fraction(state.rng) * 2 * std::numbers::pi;
            const double w = random_fraction(next_random(state.rng));
            spark.life = spark.life_total = w * 0.3 + 0.3;
            const double speed = (w * 100 + 40) * s;
            spark.size = (random_fraction(next_random(state.rng)) * 2 + 2) * s;
            spark.x = at.x;
            spark.y = at.y;
            spark.vx = std::cos(theta) * speed;
            spark.vy = std::sin(theta) * speed - 60 * s;
            state.sparks.push_back(spark);
        }
    }
    if (outcome->emptied) {
        const TableLayout& l = state.layout;
        state.glows.push_back({{1, 1, 1, 0.8},
                               l.column_x[*outcome->emptied % kColumnCount] + l.card_size.x / 2,
                               l.tableau_top + l.card_size.y / 2,
                               l.card_size.x,
                               0});
    }
    if (outcome->delta != 0 && !outcome->won) {
        Point at;
        if (outcome->turned) {
            at = centre(spots[outcome->turned->card]);
        } else if (const auto* transfer = std::get_if<Transfer>(&move)) {
            at = pile_centre(state, spots, transfer->to);
        } else {
            at = pile_centre(state, spots, Pile::stock());
        }
        Popup popup;
        if (outcome->delta > 0) {
            popup.text = "+" + std::to_string(outcome->delta);
            popup.colour = kGold;
        } else {
            popup.text = "\u2212" + std::to_string(-outcome->delta);
            popup.colour = {1, 0.55, 0.55, 1};
        }
        popup.x = at.x;
        popup.y = at.y;
        state.popups.push_back(std::move(popup));
    }
    return outcome;
}

// --- the controller ------------------------------------------------------------------------------------

void begin_deal(TableState& state, DrawMode mode, std::uint64_t seed, bool winnable) {
    cancel_drag(state);
    if (winnable) {
        state.pending_deal = PendingSearching{};
        state.deal_search = std::make_unique<DealSearch>(seed, mode);
    } else {
        state.pending_deal = PendingReady{deal(seed), false};
        state.deal_search.reset();
    }
    reset_motion(state);
    state.rng = (seed & ~std::uint64_t{1}) ^ 0x5011;
    if (state.rng == 0) state.rng = 0x5011;
    state.shown_score = 0;
    state.pending_age = 0;
    state.pending_mode = mode;
    ++state.revision;
}

std::uint64_t scene_key(const TableState& state) {
    std::uint64_t mask = 0;
    for (const Flight& f : state.flights) mask |= std::uint64_t{1} << (f.card % 64);
    for (const Shake& s : state.shakes) mask |= std::uint64_t{1} << (s.card % 64);
    if (state.drag)
        for (Card card : state.drag->cards) mask |= std::uint64_t{1} << (card % 64);
    if (state.celebration) mask |= state.celebration->launched;
    auto saturate = [](double v) -> std::uint64_t {
        if (!(v > 0)) return 0;
        if (v >= 18446744073709551615.0) return ~std::uint64_t{0};
        return static_cast<std::uint64_t>(v);
    };
    std::uint64_t key = state.revision * kGoldenGamma;
    key ^= std::rotl(mask, 7);
    key ^= saturate(state.layout_size.x) << 40;
    key ^= saturate(state.layout_size.y) << 20;
    if (state.deal_pending()) key ^= std::uint64_t{1} << 63;
    return key;
}

TickEvents tick(TableState& state, double delta) {
    TickEvents events;
    const double dt = gamekit::frame_step(delta);
    const bool was_moving = something_moves(state);
    const std::uint64_t key = scene_key(state);
    const double whole_seconds = std::floor(state.game.elapsed);
    const double shown_before = round_half_away(state.shown_score);

    if (!state.deal_pending() && !state.celebration && clock_runs(state.game)) state.game.elapsed += delta;
    state.clock += dt;
    advance_effects(state, dt);
    if (!std::holds_alternative<std::monostate>(state.hint)) {
        state.hint_age += dt;
        if (state.hint_age >= kHintTime) state.hint = std::monostate{};
    }
    const double score = static_cast<double>(state.game.score);
    if (state.shown_score <= score && score - state.shown_score >= 0.5) {
        const double step = std::max((1 - std::exp(-7 * dt)) * (score - state.shown_score), 60 * dt);
        state.shown_score = std::min(score, state.shown_score + step);
    } else {
        state.shown_score = score;
    }
    events.status_changed =
        round_half_away(state.shown_score) != shown_before || std::floor(state.game.elapsed) != whole_seconds;

    if (state.deal_pending()) {
        state.pending_age += dt;
        if (std::holds_alternative<PendingSearching>(state.pending_deal) && state.deal_search) {
            if (std::optional<Deal> found = deal_winnable(*state.deal_search, kExpansionsPerFrame))
                state.pending_deal = PendingReady{std::move(found->table), found->proven};
        }
        if (state.pending_age >= kDealWait && std::holds_alternative<PendingReady>(state.pending_deal)) {
            install_deal(state);
            events.deal_installed = true;
        }
    }

    bool skip_win = false;
    if (!state.autoplay && !state.game.won) {
        const Table& t = state.game.table;
        const bool all_up = std::all_of(t.face_down.begin(), t.face_down.end(), [](std::uint8_t d) { return d == 0; });
        if (t.stock.empty() && t.waste.empty() && all_up && !state.drag && !state.deal_pending() &&
            state.flights.empty() && !state.celebration) {
            state.autoplay = true;
            state.autoplay_delay = 0.35;
            state.pick.reset();
        }
    }
    if (state.autoplay) {
        state.autoplay_delay -= dt;
        if (state.autoplay_delay <= 0) {
            state.autoplay = false;
            if (std::optional<Transfer> move = next_home_move(state.game)) {
                if (perform_move(state, *move, nullptr)) {
                    events.automatic_move = true;
                    if (!state.game.won) {
                        state.autoplay = true;
                        state.autoplay_delay = 0.085;
                    }
                    skip_win = true;
                }
            }
        }
    }
    if (!skip_win && state.game.won && !state.deal_pending() && !state.celebration && state.flights.empty()) {
        start_win(state);
        events.win_started = true;
    }
    if (state.celebration && !state.celebration->finished) celebrate(state, dt, events);
    dead_end_test(state, dt, events);

    events.scene_changed = scene_key(state) != key;
    events.moving = was_moving || something_moves(state);
    return events;
}

bool needs_frames(const Play& play) {
    const TableState& state = play.table;
    if (something_moves(state)) return true;
    if (clock_runs(state.game) || play.hint_search || (state.stuck && state.stuck_age < kStuckWait)) return true;
    return state.revision != state.tested_revision;
}

Reaction record_win(Play& play) {
    Reaction reaction;
    if (play.win_recorded) return reaction;
    const Game& game = play.table.game;
    play.new_best_time = play.stats.count_win(game.mode, game.score, game.elapsed);
    play.win_recorded = true;
    reaction.store_stats = true;
    reaction.sounds.push_back(kWinSound);
    return reaction;
}

Reaction on_frame(Play& play, double delta) {
    Reaction reaction;
    if (!needs_frames(play)) return reaction;
    if (play.hint_search) {
        if (std::optional<SolveOutcome> outcome = play.hint_search->step(kExpansionsPerFrame)) {
            play.hint_search.reset();
            show_hint(play.table, *outcome);
            reaction.motion_changed = true;
        }
    }
    const TickEvents events = tick(play.table, delta);
    if (events.deal_installed) {
        for (std::uint32_t i = 0; i < 8; ++i) {
            gamekit::SoundEffect sound = deal_sound(i % 4);
            sound.delay_ms = 180 * i;
            sound.volume = 0.9f;
            reaction.sounds.push_back(std::move(sound));
        }
        reaction.status_changed = true;
    }
    if (events.automatic_move) {
        reaction.sounds.push_back(finish_sound(play.finish_count % 3));
        ++play.finish_count;
    }
    if (events.win_started) reaction.merge(record_win(play));
    if (events.bounce) reaction.sounds.push_back({.path = "sounds/solitaire/bounce.wav", .volume = 0.35f});
    reaction.status_changed = reaction.status_changed || events.status_changed;
    reaction.table_changed = events.scene_changed;
    reaction.motion_changed = reaction.motion_changed || events.moving;
    if (events.celebration_finished) {
        reaction.overlay = Overlay::WinCard;
    } else if (events.stuck_reached) {
        reaction.sounds.push_back(gamekit::SOUND_LETDOWN);
        reaction.overlay = Overlay::StuckCard;
    }
    if (reaction.overlay) reaction.redraw_all();
    return reaction;
}

Reaction new_game(Play& play, DrawMode mode, std::uint64_t seed, bool winnable) {
    Reaction reaction;
    const Game& game = play.table.game;
    // While a deal is pending the replaced game was counted when that deal was asked for.
    if (!play.table.deal_pending() && game.moves > 0 && !game.won && !play.win_recorded)
        play.stats.count_abandoned(game.mode);
    reaction.store_stats = true;
    play.win_recorded = false;
    play.new_best_time = false;
    play.hint_search.reset();
    begin_deal(play.table, mode, seed, winnable);
    reaction.remove_save = true;
    reaction.overlay = Overlay::None;
    reaction.sounds.push_back(kShuffleSound);
    reaction.redraw_all();
    return reaction;
}

Reaction undo_move(Play& play) {
    Reaction reaction;
    play.hint_search.reset();
    TableState& state = play.table;
    if (state.game.won || state.game.history.empty() || state.deal_pending()) {
        reaction.sounds.push_back(gamekit::SOUND_WARNING);
        return reaction;
    }
    const Poses poses = card_poses(state);
    state.game.undo();
    ++state.revision;
    state.hint = std::monostate{};
    state.stuck = false;
    state.autoplay = false;
    fly_to_spots(state, poses, {});
    reaction.sounds.push_back(kUndoSound);
    reaction.redraw_all();
    return reaction;
}

Reaction start_hint(Play& play) {
    Reaction reaction;
    const TableState& state = play.table;
    if (state.game.won || state.deal_pending() || state.autoplay || state.celebration) return reaction;
    play.hint_search.emplace(state.game.table, state.game.mode == DrawMode::Three, kHintBudget);
    reaction.motion_changed = true;
    reaction.sounds.push_back(gamekit::SOUND_HINT);
    return reaction;
}

void show_hint(TableState& state, const SolveOutcome& outcome) {
    std::optional<Move> move;
    if (const auto* solved = std::get_if<Solved>(&outcome)) {
        if (!solved->line.empty()) move = first_move(state.game, solved->line.front());
    } else {
        const std::vector<SolverMove> moves =
            legal_moves(Snapshot::capture(state.game.table), state.game.mode == DrawMode::Three, false);
        if (!moves.empty()) move = first_move(state.game, moves.front());
        if (std::holds_alternative<NoWin>(outcome))
            state.banner = Banner{"sol_no_line", std::string("sol_try_undo"), 0, false};
    }
    if (move) {
        if (const auto* transfer = std::get_if<Transfer>(&*move)) {
            state.hint = *transfer;
        } else {
            state.hint = Draw{};
        }
    } else if (!state.game.won && (!state.game.table.stock.empty() || !state.game.table.waste.empty())) {
        state.hint = Draw{};
    } else {
        state.hint = NoHint{};
    }
    state.hint_age = 0;
}

void restore_game(Play& play, Game game) {
    TableState& state = play.table;
    state.pending_deal = std::monostate{};
    state.deal_search.reset();
    reset_motion(state);
    state.game = std::move(game);
    state.shown_score = static_cast<double>(state.game.score);
    ++state.revision;
    if (state.game.won) {
        // The celebration of a restored won game is over: its cards have all left.
        Celebration party;
        party.finished = true;
        party.launched = (std::uint64_t{1} << kCardCount) - 1;
        party.next_launch = 0;
        state.celebration = std::move(party);
        play.win_recorded = true;
    }
}

// --- input ---------------------------------------------------------------------------------------------

bool accepts_input(const TableState& state) {
    return !state.game.won && !state.deal_pending() && !state.autoplay && !state.celebration && !state.drag;
}

InputResult turn_stock(TableState& state) {
    std::optional<MoveOutcome> outcome = perform_move(state, Draw{}, nullptr);
    if (!outcome) return {};
    return {InputResult::Kind::Turned, outcome};
}

InputResult send_to_best_spot(TableState& state, Pile pile, std::uint32_t count) {
    std::optional<Pile> dest = best_destination(state.game, pile, count);
    if (!dest && count >= 2) {
        dest = best_destination(state.game, pile, 1);
        if (dest) count = 1;
    }
    if (!dest) {
        shake(state, pile, count);
        return {InputResult::Kind::Refused, std::nullopt};
    }
    std::optional<MoveOutcome> outcome = perform_move(state, Transfer{pile, *dest, count}, nullptr);
    if (!outcome) return {};
    return {InputResult::Kind::Moved, outcome};
}

InputResult move_pick_to(TableState& state, Pile pile, std::uint32_t count, Pile to) {
    state.pick.reset();
    for (std::uint32_t k = count; k >= 1; --k) {
        if (!is_legal(state.game, pile, k, to)) continue;
        std::optional<MoveOutcome> outcome = perform_move(state, Transfer{pile, to, k}, nullptr);
        if (!outcome) return {};
        return {InputResult::Kind::Moved, outcome};
    }
    shake(state, pile, count);
    return {InputResult::Kind::Refused, std::nullopt};
}

InputResult on_tap(Play& play, double x, double y) {
    TableState& state = play.table;
    if (!accepts_input(state)) return {};
    state.pick.reset();
    const Hit hit = hit_test(state, x, y, 0.06 * state.layout.card_size.x);
    if (std::holds_alternative<HitStock>(hit)) return turn_stock(state);
    if (const PileRun* run = std::get_if<PileRun>(&hit)) return send_to_best_spot(state, run->pile, run->count);
    return {};
}

InputResult on_key(Play& play, std::string_view key, bool repeat) {
    TableState& state = play.table;
    if (!accepts_input(state)) return {};
    using Kind = InputResult::Kind;
    const Game& game = state.game;
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '8') {
        // A held number acts once: a repeat would move the cards it just picked.
        if (repeat) return {};
        if (key[0] == '8') {
            if (state.pick && state.pick->pile.kind == PileKind::Waste) {
                state.pick.reset();
                return send_to_best_spot(state, Pile::waste(), 1);
            }
            if (game.table.waste.empty()) return {Kind::Refused, std::nullopt};
            state.pick = PileRun{Pile::waste(), 1};
            state.hint = std::monostate{};
            return {Kind::Picked, std::nullopt};
        }
        const auto n = static_cast<std::uint32_t>(key[0] - '1');
        const Pile column = Pile::column(n);
        if (!state.pick) {
            const std::uint32_t up = face_up_count(game, n);
            if (up == 0) return {Kind::Refused, std::nullopt};
            state.pick = PileRun{column, up};
            state.hint = std::monostate{};
            return {Kind::Picked, std::nullopt};
        }
        const PileRun pick = *state.pick;
        if (same_place(pick.pile, column)) {
            state.pick.reset();
            return send_to_best_spot(state, pick.pile, pick.count);
        }
        return move_pick_to(state, pick.pile, pick.count, column);
    }
    if (key == "9") {
        std::optional<Pile> chosen;
        if (state.pick) chosen = state.pick->pile;
        state.pick.reset();
        std::optional<Pile> source = home_source(game, chosen);
        if (!source) return {Kind::Refused, std::nullopt};
        std::span<const Card> cards = game.table.pile(*source);
        if (!cards.empty()) {
            if (std::optional<std::uint32_t> f = foundation_for(game.table, cards.back()))
                return move_pick_to(state, *source, 1, Pile::foundation(*f));
        }
        shake(state, *source, 1);
        return {Kind::Refused, std::nullopt};
    }
    if (key == "0") {
        state.pick.reset();
        return turn_stock(state);
    }
    if (key == "ArrowLeft" || key == "ArrowRight") {
        const std::vector<Pile> list = pickable_piles(game);
        if (list.empty()) return {Kind::Refused, std::nullopt};
        std::optional<std::size_t> found;
        if (state.pick)
            for (std::size_t i = 0; i < list.size(); ++i)
                if (same_place(list[i], state.pick->pile)) found = i;
        std::size_t next = 0;
        if (!found) {
            next = key == "ArrowLeft" ? list.size() - 1 : 0;
        } else if (key == "ArrowLeft") {
            next = (*found + list.size() - 1) % list.size();
        } else {
            next = (*found + 1) % list.size();
        }
        const Pile pile = list[next];
        state.pick = PileRun{pile, pile.kind == PileKind::Column ? face_up_count(game, pile.index) : 1};
        state.hint = std::monostate{};
        return {Kind::Picked, std::nullopt};
    }
    if (key == "ArrowUp" || key == "ArrowDown") {
        if (!state.pick) return {};
        const std::uint32_t available =
            state.pick->pile.kind == PileKind::Column ? face_up_count(game, state.pick->pile.index) : 1;
        const std::int64_t count = static_cast<std::int64_t>(state.pick->count) + (key == "ArrowUp" ? 1 : -1);
        if (count < 1 || count > available) return {Kind::Refused, std::nullopt};
        state.pick->count = static_cast<std::uint32_t>(count);
        return {Kind::Picked, std::nullopt};
    }
    if (key == "Backspace" || key == "Delete") {
        if (state.pick) {
            state.pick.reset();
            return {};
        }
        play.hint_search.reset();
        if (state.game.history.empty()) return {Kind::Refused, std::nullopt};
        const Poses poses = card_poses(state);
        state.game.undo();
        ++state.revision;
        state.hint = std::monostate{};
        state.autoplay = false;
        state.stuck = false;
        fly_to_spots(state, poses, {});
        return {Kind::Undone, std::nullopt};
    }
    return {};
}

bool begin_drag(Play& play, double x, double y) {
    TableState& state = play.table;
    if (!accepts_input(state)) return false;
    const Hit hit = hit_test(state, x, y, 0.04 * state.layout.card_size.x);
    const PileRun* run = std::get_if<PileRun>(&hit);
    if (!run) return false;
    state.pick.reset();
    state.hint = std::monostate{};
    const Poses poses = card_poses(state);
    std::span<const Card> cards = state.game.table.pile(run->pile);
    Drag drag;
    drag.source = run->pile;
    drag.count = run->count;
    drag.cards.assign(cards.end() - run->count, cards.end());
    const double h = state.layout.card_size.y;
    double fan = 0.28 * h;
    if (drag.cards.size() >= 2) fan = poses[drag.cards[1]].y - poses[drag.cards[0]].y;
    drag.fan = std::max(fan, 0.17 * h);
    std::erase_if(state.flights, [&](const Flight& f) {
        return std::find(drag.cards.begin(), drag.cards.end(), f.card) != drag.cards.end();
    });
    const CardPose& touched = poses[drag.cards.front()];
    drag.grab = {touched.x - x, touched.y - y};
    drag.pointer = {x, y};
    drag.lift = play.pointer_seen ? 0 : 0.22 * h;
    state.drag = std::move(drag);
    update_drop_target(state);
    return true;
}

void update_drop_target(TableState& state) {
    if (!state.drag) return;
    Drag& drag = *state.drag;
    const TableLayout& l = state.layout;
    const double w = l.card_size.x;
    const double h = l.card_size.y;
    const Rect dragged{drag.pointer.x + drag.grab.x, drag.pointer.y + drag.grab.y - drag.lift, w, h};
    const Spots spots = card_spots(state);
    auto overlap = [&](const Rect& r) {
        const double ix = std::min(dragged.x + dragged.w, r.x + r.w) - std::max(dragged.x, r.x);
        const double iy = std::min(dragged.y + dragged.h, r.y + r.h) - std::max(dragged.y, r.y);
        return ix > 0 && iy > 0 ? ix * iy : 0.0;
    };
    std::optional<Pile> best;
    double best_area = 0.08 * w * h;
    auto consider = [&](Pile pile, const Rect& catcher) {
        if (same_place(pile, drag.source) || !is_legal(state.game, drag.source, drag.count, pile)) return;
        const double area = overlap(catcher);
        if (area > best_area) {
            best_area = area;
            best = pile;
        }
    };
    for (std::uint32_t f = 0; f < kFoundationCount; ++f) {
        const auto& cards = state.game.table.foundations[f];
        Rect r{l.foundation_at[f].x, l.foundation_at[f].y, w, h};
        if (!cards.empty()) r = {spots[cards.back()].x, spots[cards.back()].y, w, h};
        consider(Pile::foundation(f), r);
    }
    for (std::uint32_t k = 0; k < kColumnCount; ++k) {
        const auto& cards = state.game.table.columns[k];
        Rect r{l.column_x[k], l.tableau_top, w, 1.6 * h};
        if (!cards.empty()) r = {spots[cards.back()].x, spots[cards.back()].y, w, h + 0.6 * h};
        consider(Pile::column(k), r);
    }
    drag.target = best;
}

Reaction drag_to(Play& play, double x, double y) {
    Reaction reaction;
    TableState& state = play.table;
    if (!state.drag) return reaction;
    Drag& drag = *state.drag;
    const double dx = x - drag.pointer.x;
    drag.tilt = std::clamp(0.6 * drag.tilt + 0.4 * std::clamp(0.012 * dx, -0.2, 0.2), -0.2, 0.2);
    drag.pointer = {x, y};
    const std::optional<Pile> before = drag.target;
    update_drop_target(state);
    const std::optional<Pile>& after = state.drag->target;
    if (after && (!before || !same_place(*before, *after))) reaction.sounds.push_back(gamekit::SOUND_TICK);
    reaction.redraw_all();
    return reaction;
}

InputResult end_drag(Play& play) {
    TableState& state = play.table;
    if (!state.drag) return {};
    const Poses poses = card_poses(state);
    const Drag drag = std::move(*state.drag);
    state.drag.reset();
    if (drag.target) {
        if (std::optional<MoveOutcome> outcome =
                perform_move(state, Transfer{drag.source, *drag.target, drag.count}, &poses))
            return {InputResult::Kind::Moved, outcome};
    }
    fly_to_spots(state, poses, {});
    const Hit hit = hit_test(state, drag.pointer.x, drag.pointer.y, 0);
    if (const PileRun* run = std::get_if<PileRun>(&hit);
        run && same_place(run->pile, drag.source) && run->count == drag.count)
        return {};
    return {InputResult::Kind::Refused, std::nullopt};
}

bool hover_at(Play& play, std::optional<Point> point) {
    TableState& state = play.table;
    std::optional<PileRun> hover;
    if (point) {
        play.pointer_seen = true;
        if (accepts_input(state)) {
            const Hit hit = hit_test(state, point->x, point->y, 0);
            if (const PileRun* run = std::get_if<PileRun>(&hit)) hover = *run;
        }
    }
    const bool changed = hover.has_value() != state.hover.has_value() ||
                         (hover && (!same_place(hover->pile, state.hover->pile) || hover->count != state.hover->count));
    state.hover = hover;
    return changed;
}

Reaction feedback(Play& play, const InputResult& result) {
    Reaction reaction;
    using Kind = InputResult::Kind;
    switch (result.kind) {
        case Kind::Moved:
        case Kind::Turned: {
            play.hint_search.reset();
            const MoveOutcome& o = *result.outcome;
            if (o.suit_complete) {
                reaction.sounds.push_back(kSuitSound);
            } else if (o.to_foundation) {
                reaction.sounds.push_back(kHomeSound);
            } else if (o.recycled) {
                reaction.sounds.push_back(kRecycleSound);
            } else if (o.drawn > 0) {
                reaction.sounds.push_back(kDrawSound);
            } else {
                reaction.sounds.push_back(kDropSound);
            }
            if (o.turned) reaction.sounds.push_back(kFlipSound);
            if (o.emptied) reaction.sounds.push_back(kEmptiedEffect);
            break;
        }
        case Kind::Undone:
            reaction.sounds.push_back(kUndoSound);
            break;
        case Kind::Picked:
            reaction.sounds.push_back(kPickupSound);
            break;
        case Kind::Refused:
            reaction.sounds.push_back(gamekit::SOUND_WARNING);
            break;
        case Kind::Ignored:
            break;
    }
    reaction.redraw_all();
    return reaction;
}

Reaction finish_celebration(Play& play) {
    Reaction reaction;
    TableState& state = play.table;
    if (!state.celebration || state.celebration->finished) return reaction;
    state.celebration->finished = true;
    state.celebration->bouncers.clear();
    state.celebration->trail.clear();
    state.celebration->launched = (std::uint64_t{1} << kCardCount) - 1;
    state.celebration->next_launch = state.celebration->launch_order.size();
    reaction.overlay = Overlay::WinCard;
    reaction.redraw_all();
    return reaction;
}

}  // namespace solitaire
