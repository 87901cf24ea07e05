#pragma once
// The Whack-a-Mole page, on the kit's board-game screen in its party layout. The kit keeps the card
// over the field, the switches, the redraw and the stored match; the game's part of the open page is
// `ScreenState` (the match, the keyboard cursor, the dirt puffs and the celebration clock), which the
// kit lends to the steps below one at a time. Each answers the sounds its reaction plays; a card a
// step asks for waits in `wanted` until the kit takes it.
//
// The match is never stored after single hits: the kit's save hook writes it when the page closes and
// when the app resigns active or terminates, after the pause hook has put the pause card up.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "moles/draw.hpp"
#include "moles/model.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace moles {

using qel_pieces::BoxedPiece;
using Cues = std::vector<gamekit::board_game::BoardCue>;

inline constexpr std::string_view kSaveKey = "moles.v1";
inline constexpr std::string_view kSettingsKey = "moles.settings";

inline constexpr std::string_view kHitSound = "sounds/moles/hit.wav";
inline constexpr std::string_view kMissSound = "sounds/moles/miss.wav";
inline constexpr std::string_view kDirtSound = "sounds/moles/dirt.wav";
inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";

// Behind everything on the page, and the game's accent.
inline constexpr qel_pieces::canvas::Rgba kScreenBackground{21 / 255.0, 28 / 255.0, 53 / 255.0, 1.0};

// A puff fades out over this many seconds; the result card follows the finish after this long.
inline constexpr double kPuffTime = 0.32;
inline constexpr double kResultDelay = 1.1;

struct ScreenState {
    Match match;
    // The hole under the keyboard cursor, and whether its frame shows.
    std::size_t cursor = 0;
    bool keyboard = false;
    // Per hole, 1 just after a hit, fading to 0.
    std::array<double, kHoles> puffs{};
    // Seconds since the match finished.
    double celebration = 0;
    // The card a step asked for, until the kit takes it.
    std::optional<gamekit::board_game::BoardCard> wanted;
};

// The page over `match` as it opens on it: a finished match's win counted if it was not yet.
ScreenState make_state(Match match);

// A tap on hole `hole` while play runs: a hit scores and puffs, a miss only sounds.
Cues hit_hole(ScreenState& state, std::size_t hole);
// A finger (or the mouse) pressed at canvas point (x, y) of a field `width` by `height`: on a hole it
// moves the cursor there, hides its frame and hits; on the dirt between holes it only sounds.
Cues touch_input(ScreenState& state, double x, double y, double width, double height);
// A key while play runs: arrows move the cursor round the holes, Enter and Space hit, Escape and P
// ask for the pause card; any key shows the cursor frame.
Cues key_input(ScreenState& state, const qel_core::event::Key& key);
// One display frame of `dt` seconds: puffs fade, the match runs, the countdown ticks and the
// computer's points ring; 1.1 s after the finish the result card is asked for.
Cues frame_tick(ScreenState& state, double dt);
// Play Again (the series goes on, its round wins carried) and New Game (a new series at zero).
Cues new_match(ScreenState& state, bool series_goes_on, std::uint64_t seed);

// What the player cards show; the kit builds the row again exactly when this changes.
std::vector<std::uint64_t> match_summary(const Match& match);
// One card per colour in play: its name, its points, its badge and its share of the 30 points.
std::vector<BoxedPiece> player_cards(const Match& match);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for the home screen's player count: 0 plays as 1 (against the computer), more than 4 as 4.
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

}  // namespace moles
