#pragma once
// The Dots and Boxes match: 6 × 6 dots, 60 edges between neighbours and 25 boxes, two to four
// players of whom one to four are human (one human plays against the computer in the second seat).
// Everything here is plain data and pure functions: the match clock is advanced by `tick` with the
// time the caller measured, and the computer's random choices come from the generator state kept in
// the match itself, so a restored match goes on exactly as it would have.
//
// Numbering: horizontal edge e (0..29) joins dot (e % 5, e / 5) to its right neighbour; vertical
// edge 30 + 6 r + c joins dot (c, r) to the dot below; box b has its top-left dot at (b % 5, b / 5)
// and the sides b (top), b + 5 (bottom), 30 + b + b / 5 (left) and 31 + b + b / 5 (right).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "gamekit/random.hpp"

namespace dotsboxes {

inline constexpr std::uint32_t kDots = 6;
inline constexpr std::uint32_t kEdges = 60;
inline constexpr std::uint32_t kHorizontalEdges = 30;
inline constexpr std::uint32_t kBoxes = 25;
inline constexpr std::uint32_t kMaxPlayers = 4;
// The move lock after a line that closed a box (the mover plays again) and after one that passed
// the turn; a new match starts locked for the longer one.
inline constexpr double kBoxDelay = 0.4;
inline constexpr double kTurnDelay = 0.6;
// `pulse` counts the time since the last line up to this and stays there.
inline constexpr double kPulseLimit = 1.0;
// The last line grows over this long, the boxes it closed over the next figure; frames run until
// both are done.
inline constexpr double kLineGrowth = 0.18;
inline constexpr double kBoxGrowth = 0.22;

// An edge or box nobody has drawn or claimed.
inline constexpr std::int8_t kFree = -1;

// The sound a move asks for: `kind` 0 for a line that closed nothing, 3 for one that closed a box;
// `value` is not read by either. The screen maps it onto the kit's cue.
struct Cue {
    std::uint64_t kind = 0;
    double value = 0;
    friend bool operator==(const Cue&, const Cue&) = default;
};
inline constexpr std::uint64_t kLineCue = 0;
inline constexpr std::uint64_t kBoxCue = 3;

// The four sides of box b: top, bottom, left, right.
constexpr std::array<std::uint32_t, 4> box_sides(std::uint32_t box) {
    std::uint32_t row = box / 5;
    return {box, box + 5, 30 + box + row, 31 + box + row};
}

// The one or two boxes an edge borders, lower first.
struct EdgeBoxes {
    std::array<std::uint32_t, 2> box{};
    std::uint32_t count = 0;
};
constexpr EdgeBoxes edge_boxes(std::uint32_t edge) {
    EdgeBoxes result;
    if (edge < kHorizontalEdges) {
        if (edge >= 5) result.box[result.count++] = edge - 5;
        if (edge <= 24) result.box[result.count++] = edge;
    } else if (edge < kEdges) {
        std::uint32_t v = edge - kHorizontalEdges;
        std::uint32_t row = v / 6;
        std::uint32_t column = v % 6;
        if (column >= 1) result.box[result.count++] = 5 * row + column - 1;
        if (column <= 4) result.box[result.count++] = 5 * row + column;
    }
    return result;
}

// The dots an edge joins, as (column, row): its left or top end first.
struct EdgeEnds {
    std::uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
constexpr EdgeEnds edge_ends(std::uint32_t edge) {
    if (edge < kHorizontalEdges) return {edge % 5, edge / 5, edge % 5 + 1, edge / 5};
    std::uint32_t v = edge - kHorizontalEdges;
    return {v % 6, v / 6, v % 6, v / 6 + 1};
}

struct Game {
    std::uint32_t humans = 1;
    std::uint32_t count = 2;
    std::uint32_t turn = 0;
    std::array<std::int8_t, kEdges> edges{};
    std::array<std::int8_t, kBoxes> boxes{};
    std::array<std::uint32_t, kMaxPlayers> scores{};
    double delay = kTurnDelay;
    std::optional<std::uint32_t> last;
    double pulse = kPulseLimit;
    bool finished = false;
    std::uint64_t seed = 0;

    // A match for `players` humans (0 counts as 1, more than 4 as 4); one human gets the computer as
    // player 1. Nothing moves until the first 0.6 s are ticked away.
    static Game create(std::uint32_t players, std::uint64_t seed);

    // Draws `edge` for the player to move. None when refused (edge above 59 or taken, a lock still
    // running, the match over): nothing changes then. Else the boxes it closed (0 to 2), which the
    // mover claims and scores; a box keeps the turn and locks for 0.4 s, none passes it and locks
    // for 0.6 s.
    std::optional<std::uint32_t> play_edge(std::uint32_t edge);

    // One step of the match clock: the lock counts down and `pulse` up by `dt` seconds; the
    // computer moves on the step the lock reaches 0 on its turn. Its move's cue, or nothing.
    std::vector<Cue> tick(double dt);

    // Whether the screen must keep sending frames: the match is over (the screen times its result
    // card), a lock runs, the last line is still growing, or the computer is to move.
    bool wants_frames() const;

    // The computer plays the second seat of a one-human match.
    bool computer_to_move() const { return humans == 1 && turn == 1; }

    // The edge the computer draws now: the one closing most boxes (lowest first), else a random safe
    // edge (advancing `seed`), else the third-side edge giving the fewest boxes away (lowest first).
    // None when no edge is free.
    std::optional<std::uint32_t> computer_edge();

    // The boxes the opponent collects after `edge` is drawn, taking a box whenever one can be
    // closed. Works on a copy; this match is unchanged.
    std::uint32_t giveaway(std::uint32_t edge) const;
    // The smallest giveaway among `first` (with its known giveaway) and `rest`, the earliest on a
    // tie: (giveaway, edge).
    std::pair<std::uint32_t, std::uint32_t> least_giveaway(const std::vector<std::uint32_t>& rest,
                                                           std::pair<std::uint32_t, std::uint32_t> first) const;

    // Drawn sides of a box, and the boxes an edge closes if drawn now.
    std::uint32_t drawn_sides(std::uint32_t box) const;
    std::uint32_t closes(std::uint32_t edge) const;

    friend bool operator==(const Game&, const Game&) = default;
};

// The players at the highest score among players 0 to count - 1, ascending.
std::vector<std::uint32_t> winners(const Game& game);

// One step of the kit's xorshift64 generator.
constexpr std::uint64_t xorshift(std::uint64_t x) { return gamekit::random::xorshift64(x); }

}  // namespace dotsboxes
