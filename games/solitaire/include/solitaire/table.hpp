#pragma once
// The table as the screen shows it: where the piles sit for a canvas size, where each card rests and
// where it is drawn at this moment (flying, shaking, hanging under the pointer), what lies under a
// point, and the state of everything that moves on the table. Plain values and arithmetic: no
// toolkit, no element tree.

#include "solitaire/lines.hpp"
#include "solitaire/cards.hpp"
#include "solitaire/rules.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace solitaire {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct TableLayout {
    std::array<Point, kFoundationCount> foundation_at{};
    Point stock_at;
    // The top waste card.
    Point waste_at;
    // From one fanned waste card to the one beneath it.
    Point waste_step;
    Point card_size;
    std::array<double, kColumnCount> column_x{};
    double tableau_top = 0;
    // The lowest y a column's last card may reach before the fans squeeze.
    double tableau_bottom = 0;
    // Foundations in a column on the left, stock and waste on the right.
    bool wide = false;
    friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

// The arrangement that gives the bigger cards (upright on a tie).
TableLayout layout_table(double width, double height);

struct CardSpot {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    // Stacking order: stock, waste, foundations, columns, each from its bottom card up.
    std::uint16_t z = 0;
    bool face_up = false;
    friend bool operator==(const CardSpot&, const CardSpot&) = default;
};

struct CardPose {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    // The horizontal squeeze of a card being turned over.
    double x_scale = 1;
    // 0 at rest, 1 while dragged.
    double lift = 0;
    bool face_up = false;
    // Drawn on the moving layer: flying, shaking, dragged or launched by the celebration.
    bool moving = false;
    friend bool operator==(const CardPose&, const CardPose&) = default;
};

using Spots = std::array<CardSpot, kCardCount>;
using Poses = std::array<CardPose, kCardCount>;

// One card on its way to its resting place (always its current spot).
struct Flight {
    Rect from;
    double elapsed = 0;
    double delay = 0;
    double duration = 0;
    // The rise above the straight path at mid-flight.
    double arc = 0;
    Card card = 0;
    bool from_face_up = false;
};

struct Shake {
    Card card = 0;
    double elapsed = 0;
};

inline constexpr double kShakeTime = 0.36;

struct Drag {
    Pile source;
    std::optional<Pile> target;
    // The touched card first.
    std::vector<Card> cards;
    std::uint32_t count = 0;
    // The touched card's corner minus the press point.
    Point grab;
    Point pointer;
    double lift = 0;
    // Radians, -0.2 to 0.2.
    double tilt = 0;
    double fan = 0;
};

// A run of cards: the top `count` cards of a pile.
struct PileRun {
    Pile pile;
    std::uint32_t count = 1;
    friend bool operator==(const PileRun&, const PileRun&) = default;
};

struct Spark {
    Colour colour;
    double x = 0, y = 0, vx = 0, vy = 0;
    double life = 0, life_total = 0;
    double size = 0, angle = 0, spin = 0;
};

struct Confetto {
    Colour colour;
    double x = 0, y = 0, vx = 0, vy = 0;
    double angle = 0, spin = 0;
    double width = 0, height = 0;
    double life = 0;
};

struct Glow {
    Colour colour;
    double x = 0, y = 0;
    double size = 0;
    double age = 0;
};

struct Popup {
    std::string text;
    double x = 0, y = 0;
    double age = 0;
    Colour colour;
};

// A message over the table; the texts are catalog keys.
struct Banner {
    std::string title;
    std::optional<std::string> subtitle;
    double age = 0;
    bool long_lived = false;
};

inline constexpr double kGlowTime = 0.55;
inline constexpr double kPopupTime = 1.1;
inline constexpr double kBannerShort = 1.7;
inline constexpr double kBannerLong = 3.74;

struct Bouncer {
    double trail_x = 0, trail_y = 0;
    double x = 0, y = 0, vx = 0, vy = 0;
    Card card = 0;
};

struct TrailStamp {
    double x = 0;
    Card card = 0;
    double y = 0;
};

inline constexpr std::size_t kTrailLimit = 200;

struct Celebration {
    std::vector<Card> launch_order;
    std::vector<Bouncer> bouncers;
    std::vector<TrailStamp> trail;
    std::size_t next_launch = 0;
    double launch_delay = 0;
    std::uint64_t launched = 0;
    double end_age = 0;
    double last_bounce = 0;
    bool finished = false;
};

// What the hint shows: nothing to suggest, turn the stock, or a transfer to highlight.
struct NoHint {};
using Hint = std::variant<std::monostate, NoHint, Draw, Transfer>;

inline constexpr double kHintTime = 3.2;

struct PendingSearching {};
struct PendingReady {
    Table table;
    bool proven = false;
};
using PendingDeal = std::variant<std::monostate, PendingSearching, PendingReady>;

struct TableState {
    bool autoplay = false;
    double autoplay_delay = 0;
    bool stuck = false;
    double stuck_age = 0;
    std::optional<Drag> drag;
    std::optional<PileRun> hover;
    std::optional<PileRun> pick;
    Hint hint;
    double hint_age = 0;
    std::vector<Flight> flights;
    std::vector<Shake> shakes;
    std::vector<Spark> sparks;
    std::vector<Popup> popups;
    std::vector<Confetto> confetti;
    std::vector<Glow> glows;
    std::optional<Banner> banner;
    std::optional<Celebration> celebration;
    PendingDeal pending_deal;
    std::unique_ptr<DealSearch> deal_search;
    double pending_age = 0;
    DrawMode pending_mode = DrawMode::One;
    double clock = 0;
    std::uint64_t rng = 1;
    double shown_score = 0;
    Game game;
    // The arrangement for the table canvas's size as its last resize reported it: what the pointer,
    // the flights and the celebration work in. Drawing lays the table out for its own size.
    TableLayout layout = layout_table(0, 0);
    Point layout_size{-1, -1};
    std::uint64_t revision = 0;
    std::uint64_t tested_revision = 0;

    bool deal_pending() const { return !std::holds_alternative<std::monostate>(pending_deal); }
    // The layout for this canvas size, recomputed when the size changed.
    void set_canvas(double width, double height);
};

// xorshift64 (13, 7, 17): the effects' generator. The fraction of a draw is in [0, 1).
std::uint64_t next_random(std::uint64_t& state);
double random_fraction(std::uint64_t value);

// Where each card rests, and where it shows now, in `layout`; without one, in the table's own.
Spots card_spots(const TableState& state, const TableLayout& layout);
Poses card_poses(const TableState& state, const TableLayout& layout, const Spots& spots);
inline Spots card_spots(const TableState& state) { return card_spots(state, state.layout); }
inline Poses card_poses(const TableState& state, const Spots& spots) { return card_poses(state, state.layout, spots); }
inline Poses card_poses(const TableState& state) { return card_poses(state, card_spots(state)); }

// Seconds of delay for a card that flies `distance`.
using DelayRule = std::function<double(Card card, double distance)>;
// Every card whose spot differs from the pose it shows flies there from that pose.
void fly_to_spots(TableState& state, const Poses& poses, const DelayRule& delay);
// The hanging cards fly back to their places; nothing without a drag.
void cancel_drag(TableState& state);

struct HitStock {
    friend bool operator==(const HitStock&, const HitStock&) = default;
};
struct HitNothing {
    friend bool operator==(const HitNothing&, const HitNothing&) = default;
};
using Hit = std::variant<HitNothing, HitStock, PileRun>;

// What lies under (x, y) among the resting cards, `slop` outside their edges included.
Hit hit_test(const TableState& state, double x, double y, double slop);

// The 28 tableau cards in dealing order: row by row, row r the r-th card of columns r to 6.
std::vector<Card> deal_order(const Table& table);

}  // namespace solitaire
