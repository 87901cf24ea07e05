#pragma once
// A Fruit Duel match: an item in the middle of the board, one sword per player, and the rules that
// run it. Every player taps the button in their corner to swing at the item; the first tapper owns
// the round and scores when their blade cuts a fruit, a tap on a decoy makes the sword recover
// slowly, and the first to 10 points wins. With one human, player 1 is the computer.
//
// The record is plain data and holds everything needed to resume exactly: the generator's state
// and the frame time not yet simulated. Pure: no GTK, no tree.

#include "gamekit/settings.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace fruitduel {

using gamekit::Vec2;

inline constexpr std::uint64_t kMaxPlayers = 4;
inline constexpr std::uint64_t kNoItem = 6;
inline constexpr std::uint32_t kWinningScore = 10;

// One fixed step of the match's clock.
inline constexpr double STEP = 1.0 / 240.0;
// The sword ages within which a blade can touch the item, both included.
inline constexpr double kSwingStart = 0.072;
inline constexpr double kSwingEnd = 0.32;
// How long a sword stays busy after a tap on a fruit, and after a tap on a decoy.
inline constexpr double kRightActive = 0.66;
inline constexpr double kWrongActive = 2.1;
// From the first tap on an item to the next item.
inline constexpr double kRoundCountdown = 1.32;
// How far the cut-off piece of a fruit flies, in board units.
inline constexpr double kSplitLength = 2.2;

// The kinds by their stored number; 3 and above are decoys.
enum class ItemKind : std::uint8_t { Orange = 0, Pomegranate = 1, Watermelon = 2, Present = 3, Flower = 4, Ball = 5 };

constexpr bool is_decoy(std::uint64_t item) { return item >= 3; }

// What the players should hear: a swing (kind 0), a scoring cut (3), a blade striking a decoy (9).
struct BoardEvent {
    std::uint8_t kind = 0;
    double value = 0;
    friend bool operator==(const BoardEvent&, const BoardEvent&) = default;
};
inline constexpr std::uint8_t kSwingEvent = 0;
inline constexpr std::uint8_t kCutEvent = 3;
inline constexpr std::uint8_t kClangEvent = 9;

struct Sword {
    // Seconds since the tap that started the current swing.
    double age = 0;
    // Swinging or recovering: its player cannot tap meanwhile.
    bool active = false;
    // The swing started while a decoy was shown.
    bool failed = false;
    // The blade touched the item during this swing, at sword age `hit_age`.
    bool hit = false;
    double hit_age = 0;
    // Where the blade struck a decoy, in board units; (0, 0) otherwise.
    Vec2 contact{};
    friend bool operator==(const Sword&, const Sword&) = default;
};

struct Game {
    std::uint64_t humans = 1;
    // Players in the match, one sword each: at least 2.
    std::uint64_t count = 2;
    std::array<std::uint32_t, 4> scores{};
    // 0 Easy, 1 Medium, 2 Hard: how well the computer plays.
    std::uint64_t difficulty = 1;
    // The item's kind (`ItemKind`); `kNoItem` before the first draw.
    std::uint64_t item = kNoItem;
    double item_age = 0;
    // Degrees, a whole number 0-359.
    double item_angle = 0;
    // While nobody has tapped, the item is replaced once `item_age` reaches this.
    double item_duration = 2.0;
    // Who tapped first on the current item.
    std::optional<std::uint64_t> first;
    std::array<bool, 4> played{};
    std::array<Sword, 4> swords{};
    // Countdown to the next item, started by the first tap.
    double reset_in = 0;
    // Seconds since the fruit was cut; -1 while whole.
    double split_age = -1;
    // Where the cut-off piece flies, 2.2 units along the blade's motion at the cut.
    Vec2 split_offset{};
    // Extra spin of the cut-off piece, degrees.
    double split_rotation = 0;
    bool finished = false;
    // The match's xorshift generator; never 0.
    std::uint64_t seed = 1;
    // Item age at which the computer taps, and whether it will.
    double cpu_wait = 0;
    bool cpu_will_tap = false;
    // Frame time not yet simulated: below one step between updates.
    double accumulator = 0;

    // A fresh match for `players` (limited to 1-4) with its first item drawn; a zero seed counts as 1.
    static Game new_match(std::uint64_t players, std::uint64_t seed);

    // Draws the next item and the computer's answer to it: exactly six steps of the generator.
    void next_item();
    // Plausibility of a record read from storage.
    bool is_valid() const;

    // A press at (fx, fy), fractions of the board `width` x `height` pixels: a human's corner button
    // starts that player's swing. Only the down phase (0) counts.
    std::vector<BoardEvent> tap(int phase, double fx, double fy, double width, double height);
    // Runs the fixed steps `dt` seconds of frame time (at most 0.1) allow.
    std::vector<BoardEvent> update(double dt);
    void start_swing(std::uint64_t player, std::vector<BoardEvent>& events);

    friend bool operator==(const Game&, const Game&) = default;

private:
    void step(std::vector<BoardEvent>& events);
    void step_sword(std::uint64_t player, std::vector<BoardEvent>& events);
    void score_cut(std::uint64_t player, std::vector<BoardEvent>& events);
    bool sword_still_swinging() const;
    double draw_fraction();
};

// The new match New Game and Play Again start: set up as `Game::new_match`, then at `difficulty`
// with its item drawn once more (so the first item never is the kind the first draw chose).
Game new_game(std::uint64_t players, std::uint64_t seed, std::uint64_t difficulty);

// The corner buttons on a board of `width` x `height` pixels: the size unit, and each player's
// centre (y down). A press within 1.18 units of a centre is on that button.
struct Corners {
    double unit = 32;
    std::array<Vec2, 4> centres{};
};
Corners corners(double width, double height);

}  // namespace fruitduel
