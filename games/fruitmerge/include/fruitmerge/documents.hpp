#pragma once
// The three stored documents: the running game ("fruitmerge.v2", the `Game` record with `held`
// written false), the switches ("fruitmerge.settings", `gamekit::GameSettings`) and the best score
// as a bare number ("fruitmerge.best"); and the collider file "fruitmerge/colliders.json", one
// outline per kind.

#include "fruitmerge/model.hpp"
#include "gamekit/documents.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fruitmerge {

inline constexpr std::string_view kSaveKey = "fruitmerge.v2";
inline constexpr std::string_view kSettingsKey = "fruitmerge.settings";
inline constexpr std::string_view kBestKey = "fruitmerge.best";
inline constexpr std::string_view kCollidersAsset = "fruitmerge/colliders.json";

const gamekit::Documents& documents();

// The outlines of a collider file's text: a JSON array (one element per kind) of arrays of points,
// each {"x": .., "y": ..} or [x, y]. Anything else gives none: every fruit is then a circle.
std::optional<Shapes> read_colliders(std::string_view text);
// The shipped file's outlines; empty when it is missing or does not read.
Shapes shipped_colliders();

// A new game of `seed` with the shipped outlines and the stored best (0 when none reads).
Game new_game(std::uint64_t seed);

// The game as stored: `held` false.
Game stored_form(const Game& game);
// A stored game, after its acceptance check, made one play can reach, or none when it cannot be:
// the not-stored rest timer at 0, the leftover frame time within one step, the drop lock within its
// length (a huge stored value would lock the game for good), the aim within the walls, bursts the
// drawing could not show (a kind beyond the sheet, a number not finite) dropped and the others' ages
// within their life; an outline no kind can have replaced by the kind's own in `kinds` (a circle
// when it has none); every fruit's speed,
// spin, clocks, credit and angle, in the jar and in the undo states, within what play gives, and
// fruits that overlap past what play leaves pulled apart (those that may merge until clear of each
// other). None when a jar cannot be pulled apart within the walls and below the highest a game
// holds a fruit, or holds more overlapping pairs of a kind that may merge than kMostMeetingPairs:
// no game gets there.
std::optional<Game> restored(Game game, const Shapes& kinds = {});
// A stored game as the screen resumes it: `restored` with the shipped outlines, with the higher of its own best and the
// stored record, which play may have raised after the game was last stored.
std::optional<Game> resumed(Game game);

// The fastest a fruit moves in play, about the speed of a fall from the drop height to the floor
// (1330 units a second) with room to spare.
inline constexpr double kFastestFruit = 1500;
// How deep two stored fruits may overlap and be left so: deeper than a pile at rest presses.
inline constexpr double kStoredOverlap = 4;
// How many overlapping pairs of a kind that may merge a stored jar may hold: merges due in its next
// step, as a jar in play may hold, with room to spare.
inline constexpr std::size_t kMostMeetingPairs = 8;
// An angle beyond which a stored fruit's angle is turned back within one turn: far beyond what
// hours of turning give, and far short of where the rounding swallows a slow turn's step (from
// about 1e10 on, a fruit can no longer turn onto a face to settle, and the jar never sleeps).
inline constexpr double kWidestAngle = 1e6;

// Stores the best after an update raised it.
void store_best(std::uint32_t best);

// Removes the stored best, and lets an open screen set its best to its score, or, with none open,
// does so in the stored game. True when no stored copy of the old best is left.
bool reset_records();

}  // namespace fruitmerge
