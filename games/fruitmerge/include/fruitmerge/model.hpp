#pragma once
// The game: fruits dropped into a jar 731 units wide and 903 deep (y grows downward from the dotted
// line at 0 to the floor), merging in pairs of one kind into the next bigger of eleven kinds. The
// record, its rules (aiming, dropping, merging, scoring, overflow, undo, sweep) and its physics in
// fixed steps of 1/120 s. Pure: the collider outlines and the stored best come in as arguments, and
// an update says when it raised the best, for the screen to store.

#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fruitmerge {

using gamekit::Vec2;

inline constexpr std::size_t kKinds = 11;
// Each kind's diameter in board units; the radius everywhere is half of it.
inline constexpr std::array<double, kKinds> SIZES = {52, 67, 98, 116, 139, 177, 210, 255, 290, 356, 424};
// The overflow line of each difficulty (Easy, Medium, Hard): higher up for an easier game.
inline constexpr std::array<double, 3> OVERFLOW_LINES = {-22, -8, 6};

inline constexpr double kWidth = 731;
inline constexpr double kDepth = 903;
inline constexpr double kStep = 1.0 / 120.0;
inline constexpr double kGravityStep = 896.0 / 120.0;
// e^(-0.1 h) and e^(-0.6 h): exponential decay of speed and spin at 0.1 and 0.6 per second.
inline constexpr double kVelocityDamping = 0.9991670137924583;
inline constexpr double kSpinDamping = 0.9950124791926823;
inline constexpr double kDropY = -46;
inline constexpr double kDropSpeed = 274;
inline constexpr double kDropLock = 0.4;
inline constexpr double kUndoLock = 0.15;
inline constexpr double kMiddle = kWidth / 2;
inline constexpr std::size_t kMaxFruits = 160;
inline constexpr std::size_t kMaxHistory = 32;
inline constexpr double kMergeWait = 0.11;
inline constexpr double kBurstLife = 0.5;
inline constexpr double kOverflowEnd = 2.2;
inline constexpr double kSleepAfter = 0.5;
// How far above the dotted line a press still aims.
inline constexpr double kBand = 90;

constexpr double radius_of(std::uint64_t kind) { return SIZES[kind] / 2; }
// (radius / 26)^1.3: the smallest fruit weighs 1.
double mass_of(std::uint64_t kind);
// mass × radius² / 2, a uniform disc.
double inertia_of(std::uint64_t kind);
// The points of merging two fruits of `kind`: (k + 1)(k + 2) / 2.
std::uint32_t points_of(std::uint64_t kind);

struct Fruit {
    std::uint64_t kind = 0;
    Vec2 p{};
    Vec2 v{};
    double angle = 0;
    double spin = 0;
    double age = 0;
    double overflow = 0;
    // A fruit may merge once this reaches kMergeWait; a dropped one starts at 1.
    double merge_age = 1.0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("kind", &Fruit::kind), qel_json::required("p", &Fruit::p),
                                qel_json::required("v", &Fruit::v), qel_json::required("angle", &Fruit::angle),
                                qel_json::required("spin", &Fruit::spin), qel_json::required("age", &Fruit::age),
                                qel_json::required("overflow", &Fruit::overflow),
                                qel_json::required("merge_age", &Fruit::merge_age))
            .accept_array();
    }
    friend bool operator==(const Fruit&, const Fruit&) = default;
};

// A flash where fruits merged (the kind made) or were swept away (the kind removed).
struct Burst {
    Vec2 p{};
    std::uint64_t kind = 0;
    double age = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("p", &Burst::p), qel_json::required("kind", &Burst::kind),
                                qel_json::required("age", &Burst::age))
            .accept_array();
    }
    friend bool operator==(const Burst&, const Burst&) = default;
};

// The four coming kinds; element 0 is the fruit in hand. Stored as an array of exactly four integers.
struct Queue : std::array<std::uint64_t, 4> {
    friend bool operator==(const Queue&, const Queue&) = default;
};

// What an undo restores: the moment before a drop.
struct Snapshot {
    std::vector<Fruit> fruits;
    std::uint32_t score = 0;
    Queue next{};
    std::uint64_t seed = 0;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("fruits", &Snapshot::fruits), qel_json::required("score", &Snapshot::score),
                   qel_json::required("next", &Snapshot::next), qel_json::required("seed", &Snapshot::seed))
            .accept_array();
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// A sound the rules raise: 0 drop, 3 merge (once per step with merges), 5 undo, 6 a hard hit with
// its strength, 8 sweep.
struct Cue {
    std::uint64_t kind = 0;
    double strength = 0;
    friend bool operator==(const Cue&, const Cue&) = default;
};
inline constexpr std::uint64_t kDropCue = 0;
inline constexpr std::uint64_t kMergeCue = 3;
inline constexpr std::uint64_t kUndoCue = 5;
inline constexpr std::uint64_t kHitCue = 6;
inline constexpr std::uint64_t kSweepCue = 8;

// One frame's update: its cues in the order raised, and whether it raised the best score.
struct Update {
    std::vector<Cue> cues;
    bool best_raised = false;
};

// A collider outline per kind, in fractions of the fruit's size around its centre.
using Shapes = std::vector<std::vector<Vec2>>;

// The mapping between the canvas and the board: scale g pixels per unit, the left face at L, the
// dotted line at T (0.305 of the height). The drawing and the pointer share it.
struct Mapping {
    double scale = 0;
    double left = 0;
    double top = 0;
};
Mapping mapping_of(double width, double height);

// The impulses with which fruits `i` and `j` (indices into the game's fruits) pressed on each other
// at the end of the last step, which the next step starts from.
struct CarriedPair {
    std::size_t i = 0;
    std::size_t j = 0;
    double normal = 0;
    double tangent = 0;
    double rolling = 0;
};
// The impulse with which end `end` (0 or 1) of what fruit `i` bears on wall `wall` (0 left, 1 right,
// 2 floor) pressed on it at the end of the last step.
struct CarriedWall {
    std::size_t i = 0;
    std::uint8_t wall = 0;
    std::uint8_t end = 0;
    double normal = 0;
};
// A cache of the physics, neither stored nor compared: a game without it (a loaded one) differs only
// in needing a few steps more to lie still. Both lists are sorted by their indices.
struct CarriedPairs {
    std::vector<CarriedPair> pairs;
    std::vector<CarriedWall> walls;
    void clear() {
        pairs.clear();
        walls.clear();
    }
    friend bool operator==(const CarriedPairs&, const CarriedPairs&) { return true; }
};

// Where each fruit lay when the pile last came to rest, for the rest clock: a cache of the physics,
// neither stored nor compared.
struct RestAnchors {
    std::vector<Vec2> at;
    friend bool operator==(const RestAnchors&, const RestAnchors&) { return true; }
};

struct Game {
    Shapes shapes;
    std::vector<Fruit> fruits;
    Queue next{};
    std::uint32_t score = 0;
    std::uint32_t best = 0;
    std::uint64_t difficulty = 1;
    double aim = kMiddle;
    double delay = kDropLock;
    double elapsed = 0;
    bool finished = false;
    bool held = false;
    std::uint64_t seed = 0;
    std::vector<Snapshot> history;
    bool swept = false;
    std::vector<Burst> bursts;
    double accumulator = 0;
    // Not stored: how long every fruit has been at rest; the physics sleeps from kSleepAfter on.
    double settle = 0;
    // Not stored: the contacts' impulses of the last step.
    CarriedPairs carried;
    // Not stored: where the fruits lay as `settle` began counting.
    RestAnchors anchors;

    // A fresh game: the queue is the first four draws of the seed (0 counts as 1), each mod 5.
    static Game create(std::uint64_t seed, Shapes shapes = {}, std::uint32_t best = 0);

    // One frame of `dt` seconds (the kit caps it at 0.1).
    Update update(double dt);
    // A pointer sample: phase 0 press, 1 move, 3 release, 4 cancel (2 is ignored); fx, fy the
    // position as fractions of the canvas, w and h its size in pixels.
    std::vector<Cue> pointer(std::uint8_t phase, double fx, double fy, double w, double h);
    // 0 undo, 1 sweep; anything else nothing.
    std::vector<Cue> command(std::uint64_t index);
    std::vector<Cue> drop();
    std::vector<Cue> undo();
    std::vector<Cue> sweep();

    // Whether a game read from the store may be resumed.
    bool is_valid() const;
    // Every index of [first, last) when the score equals `highest`, else none: one score for all.
    std::vector<std::size_t> winners(std::size_t first, std::size_t last, std::uint32_t highest) const;
    // The fruits' engine at rest: nothing left to simulate until a drop, undo or sweep.
    bool asleep() const { return settle >= kSleepAfter; }

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("shapes", &Game::shapes), qel_json::required("fruits", &Game::fruits),
                   qel_json::required("next", &Game::next), qel_json::required("score", &Game::score),
                   qel_json::required("best", &Game::best), qel_json::required("difficulty", &Game::difficulty),
                   qel_json::required("aim", &Game::aim), qel_json::required("delay", &Game::delay),
                   qel_json::required("elapsed", &Game::elapsed), qel_json::required("finished", &Game::finished),
                   qel_json::required("held", &Game::held), qel_json::required("seed", &Game::seed),
                   qel_json::required("history", &Game::history), qel_json::required("swept", &Game::swept),
                   qel_json::required("bursts", &Game::bursts), qel_json::required("accumulator", &Game::accumulator))
            .accept_array();
    }
    friend bool operator==(const Game&, const Game&) = default;

private:
    void step(std::vector<Cue>& cues);
    // The rest test at the end of a step: `settle` counts on while the pile lies still, else is 0.
    void update_rest_clock();
};

// True when some fruit of the game or of its history fails the fruit test (a kind above 10, a
// position or velocity not finite or of magnitude 10000 or more, another number not finite).
bool has_invalid_fruit(const Game& game);

// The screen's activity test: the game is over (its card is due), a drop lock or a burst runs, or
// the fruits still move.
bool is_active(const Game& game);

// The command buttons of the cards: 0 Undo while there is something to undo, 1 Sweep until used.
struct CommandState {
    bool undo = false;
    bool sweep = false;
};
CommandState commands(const Game& game);

}  // namespace fruitmerge

template <>
struct qel_json::Codec<fruitmerge::Queue> {
    static fruitmerge::Queue read(Reader& reader);
    static void write(Writer& writer, const fruitmerge::Queue& queue);
};
