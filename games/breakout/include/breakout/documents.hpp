#pragma once
// The three stored documents: the game in progress ("breakout.v2"), the best score as a bare JSON
// integer ("breakout.best") and the switches ("breakout.settings", `gamekit::GameSettings`), with
// the conversion between the live game and its saved form and what an opening screen makes of them.
//
// The saved game keeps only what a player would miss: the paddle's x, the main ball, which bricks
// stand, score, lives, level and the three flags. Everything else (hit points above 1, carried
// power-ups, extra balls, capsules, timers, the generator) is rebuilt when it is restored.

#include "breakout/play.hpp"
#include "breakout/model.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace breakout {

inline constexpr std::string_view kSaveKey = "breakout.v2";
inline constexpr std::string_view kBestKey = "breakout.best";
inline constexpr std::string_view kSettingsKey = "breakout.settings";

// The three documents; the open screen's reset hook is registered under the saved game's key.
const gamekit::Documents& documents();

// Removes the stored best and lets an open screen set its best to 0; false when the store could not
// be rewritten, so the best is still there.
// A stored game in progress is left as it is.
bool reset_records();

// The saved game. Every member is required; the reader also takes an array of the nine values in
// this order. A float that is not finite is written as null, which no longer reads.
struct SaveState {
    double paddle_x = 0;
    Ball ball;
    std::vector<bool> alive;
    std::int64_t score = 0;
    std::int32_t lives = 0;
    std::int32_t level = 1;
    bool game_over = false;
    bool level_complete = false;
    bool launched = false;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("paddle_x", &SaveState::paddle_x), qel_json::required("ball", &SaveState::ball),
                   qel_json::required("alive", &SaveState::alive), qel_json::required("score", &SaveState::score),
                   qel_json::required("lives", &SaveState::lives), qel_json::required("level", &SaveState::level),
                   qel_json::required("game_over", &SaveState::game_over),
                   qel_json::required("level_complete", &SaveState::level_complete),
                   qel_json::required("launched", &SaveState::launched))
            .accept_array();
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// The saved form of the game.
SaveState snapshot(const Game& game);

// Applies a saved game to a game fresh from `Game::create`: lives brought into 0 to 5, levels below 1
// to 1, a fresh layout of the level with the fallen bricks knocked out (standing bricks at full hit
// points, carriers drawn anew), the saved paddle x and ball (the ball back on the paddle when it was
// not launched). A save whose `alive` does not hold exactly 80 entries, or whose ball in flight does
// not move at a speed a ball in play has on its level (`speed_in_play`) or in a direction play gives
// a ball (`heading_in_play`), is ignored: false, and the game is unchanged.
bool restore(Game& game, const SaveState& save);

// What an opening screen starts from.
struct Opening {
    Game game;
    gamekit::GameSettings settings;
    // A saved game was restored with its ball in flight: it reopens paused.
    bool resumed_in_flight = false;
    Phase phase = Phase::Playing;
};

// The opening from what was read (none for an absent or unreadable document): the settings or, when
// none, `defaults` with instructions not shown; a fresh game of `seed` with the stored best (0 when
// none); the saved game restored onto it; the opening phase.
Opening open_game(std::optional<gamekit::GameSettings> settings, const gamekit::GameSettings& defaults,
                  std::optional<std::int64_t> best, const std::optional<SaveState>& save, std::uint64_t seed);

// The same from the preference store, with the kit's default feedback and seed.
Opening load_opening();

// Stores the best score (after a step whose GameOver or LevelComplete raised it).
void store_best(std::int64_t best);
// Stores the switches, with the instructions marked as shown.
void store_settings(bool sounds, bool vibrations);
// Stores the game in progress. A new match or level does not remove the stored game: it stays until
// the next save replaces it, so a program killed in between reopens on the cleared level's score
// rather than on a fresh game at 0.
void store_game(const Game& game);

}  // namespace breakout

// The main ball: an array of exactly four numbers, x, y, vx, vy.
template <>
struct qel_json::Codec<breakout::Ball> {
    static breakout::Ball read(Reader& reader);
    static void write(Writer& writer, const breakout::Ball& ball);
};
