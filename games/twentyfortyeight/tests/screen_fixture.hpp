#pragma once
// The 2048 page on the kit's screen fixture (gamekit-testing), and the game's own helpers: keys and drags on the board, its cards and counters.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "gamekit/sound.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_part_sound/wav.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_reactive/reactive.hpp"
#include "twentyfortyeight/shipped_assets.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight::testing {

using qel_core::NodeId;
namespace canvas = qel_pieces::canvas;
namespace prefs = qel_part_preferences;

// Every sound the page may play, its own and the kit's; the one at index i is (output rate + i)
// frames long.
inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

inline const gamekit::GameSettings kSeen{.sounds = true, .vibrations = true, .instructions_shown = true};

class PageTest : public gamekit::test::ScreenTest {
protected:
    PageTest() : ScreenTest("twentyfortyeight", kKnownSounds) {}

    static void store_text(const char* key, const std::string& text) { prefs::set(key, text); }
    static void store_settings_seen() { prefs::set("save.twentyfortyeight.settings", gamekit::test::settings_seen()); }
    // A saved game on `grid` (rows from the top) with the rest as given.
    static void store_game(const Grid& grid, std::int64_t score = 0, std::int64_t best = 0,
                           Difficulty difficulty = Difficulty::Normal, bool won = false) {
        SaveState state;
        state.grid.cells = grid;
        state.score = score;
        state.best = best;
        state.won = won;
        state.difficulty = difficulty;
        gamekit::test::store_document("save.twentyfortyeight.v1", state);
    }
    static std::optional<SaveState> stored_game() {
        return gamekit::test::stored_document<SaveState>("save.twentyfortyeight.v1");
    }
};

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::GamePage {
    Page() : GamePage([] { return open_screen(); }, "tf_canvas", 400, 600) {}

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown({"tf_pause_menu", "tf_won", "tf_game_over", "tf_difficulty_picker", "tf_settings_card",
                            "tf_instructions_card"});
    }

    void resize(double width, double height) { resize_canvas("tf_canvas", width, height); }
    void drag(qel_core::event::GesturePhase phase, double dx, double dy) {
        drag_on("tf_canvas", phase, 200, 300, dx, dy);
    }
    // A drag from its start to (dx, dy), then lifted there.
    void swipe(double dx, double dy) {
        drag(qel_core::event::GesturePhase::Began, 0, 0);
        drag(qel_core::event::GesturePhase::Changed, dx, dy);
        drag(qel_core::event::GesturePhase::Ended, dx, dy);
    }
    std::vector<std::string> texts_of(std::string_view id) const { return canvas_texts(id); }
};

}  // namespace twentyfortyeight::testing
