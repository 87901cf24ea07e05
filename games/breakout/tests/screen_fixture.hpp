#pragma once
// The Breakout page on the kit's screen fixture (gamekit-testing), and the game's own helpers: stored
// games and its cards.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "breakout/documents.hpp"
#include "breakout/screen.hpp"
#include "breakout/shipped_assets.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_part_preferences/file.hpp"

namespace breakout::testing {

namespace prefs = qel_part_preferences;

// The field's size in every test.
inline constexpr double kFieldWidth = 300;
inline constexpr double kFieldHeight = 500;

// Every sound the page may play, its own and the kit's; the one at index i is (output rate + i)
// frames long.
inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

class BreakoutPageTest : public gamekit::test::ScreenTest {
protected:
    BreakoutPageTest() : ScreenTest("breakout", kKnownSounds) {}

    static void store_settings_seen() { prefs::set("save.breakout.settings", gamekit::test::settings_seen()); }
    static void store_save(const SaveState& state) { gamekit::test::store_document("save.breakout.v2", state); }
    static std::optional<SaveState> stored_save() {
        return gamekit::test::stored_document<SaveState>("save.breakout.v2");
    }
};

// A fresh game on the test's field.
inline Game field_game() {
    Game game = Game::create(1);
    game.resize(kFieldWidth, kFieldHeight);
    return game;
}

// A saved game on level 1 with every brick standing, the ball waiting on a paddle at x 150.
inline SaveState saved_game(std::int64_t score = 0, std::int32_t lives = 3) {
    Game game = field_game();
    SaveState state = snapshot(game);
    state.paddle_x = 150;
    state.score = score;
    state.lives = lives;
    return state;
}

// The same with the ball in flight at (x, y) moving at (vx, vy).
inline SaveState in_flight(Ball ball, std::int64_t score = 0, std::int32_t lives = 3) {
    SaveState state = saved_game(score, lives);
    state.ball = ball;
    state.launched = true;
    return state;
}

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::GamePage {
    Page() : GamePage([] { return open_screen(); }, "bk_canvas", kFieldWidth, kFieldHeight) {}

    std::string card() const {
        return first_shown(
            {"bk_pause_menu", "bk_level_complete", "bk_game_over", "bk_settings_card", "bk_instructions_card"});
    }
    // The game as the page stores it.
    SaveState saved() {
        close();
        std::optional<std::string> text = prefs::get("save.breakout.v2");
        EXPECT_TRUE(text) << "nothing stored";
        auto state = qel_json::read<SaveState>(text.value_or("{}"));
        return state ? *state : SaveState{};
    }
};

}  // namespace breakout::testing
