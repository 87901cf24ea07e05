#pragma once
// The Sirtet page on the kit's screen fixture (gamekit-testing), and the game's own helpers: stored
// games, its cards and counters.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit_testing/screen_fixture.hpp"
#include "qel_part_preferences/file.hpp"
#include "sirtet/save.hpp"
#include "sirtet/screen.hpp"
#include "sirtet/shipped_assets.hpp"

namespace sirtet::testing {

namespace prefs = qel_part_preferences;

// Every sound the page may play, its own and the kit's; the one at index i is (output rate + i)
// frames long.
inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

class SirtetPageTest : public gamekit::test::ScreenTest {
protected:
    SirtetPageTest() : ScreenTest("sirtet", kKnownSounds) {}

    static void store_settings_seen() { prefs::set("save.sirtet.settings", gamekit::test::settings_seen()); }
    static void store_game(const SaveState& state) { gamekit::test::store_document("save.sirtet.v1", state); }
    static std::optional<SaveState> stored_game() {
        return gamekit::test::stored_document<SaveState>("save.sirtet.v1");
    }
};

// A saved game: an empty well with an O piece (kind 1) at the spawn place, and the figures given.
inline SaveState saved_game(std::int64_t score, std::int64_t best = 0, std::int64_t lines = 0) {
    SaveState state;
    state.grid.assign(kCells, kEmpty);
    state.kind = 1;
    state.next = 2;
    state.bag = {0, 3, 4, 5, 6};
    state.score = score;
    state.best = best;
    state.lines = lines;
    return state;
}

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::GamePage {
    Page() : GamePage([] { return open_screen(); }, "st_canvas", 300, 500) {}

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown({"st_pause_menu", "st_game_over", "st_settings_card", "st_instructions_card"});
    }
    void drag(qel_core::event::GesturePhase phase, double x, double y) { drag_on("st_canvas", phase, x, y, 0, 0); }
};

}  // namespace sirtet::testing
