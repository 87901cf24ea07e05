#pragma once
// The sudoku page on the kit's screen fixture (gamekit-testing), and the game's own helpers: its cards, its counters, stored games to open on.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/post_queue.hpp"
#include "sudoku/save.hpp"
#include "sudoku/screen.hpp"
#include "sudoku/settings.hpp"
#include "sudoku/shipped_assets.hpp"

namespace sudoku::testing {

using qel_core::NodeId;

// Every sound the page may play, its own and the kit's.
inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

inline bool played(std::string_view name) {
    std::vector<std::string> names = sounds_played();
    return std::find(names.begin(), names.end(), name) != names.end();
}

class PageTest : public gamekit::test::ScreenTest {
protected:
    PageTest() : ScreenTest("sudoku", kKnownSounds) {}
};

// Settings that have seen the instructions, on `difficulty`.
inline void store_seen(Difficulty difficulty = Difficulty::Medium) {
    Settings settings = Settings::defaults(true, true);
    settings.instructions_shown = true;
    settings.default_difficulty = difficulty;
    gamekit::store(kSettingsKey, settings);
}

// A fresh game of `difficulty` from `seed`.
inline Game fresh_game(Difficulty difficulty, std::uint64_t seed = 7) { return Game::fresh(seed, difficulty); }

// The first cell the player has to fill.
inline std::size_t first_open(const Game& game) {
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (!game.original[cell] && game.values[cell] != game.solution[cell]) return cell;
    }
    return kCells;
}

// `game` with every open cell filled with its answer but `left` of them (the first ones).
inline Game nearly_solved(Game game, std::size_t left) {
    std::size_t skipped = 0;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (game.original[cell]) continue;
        if (skipped < left) {
            ++skipped;
            continue;
        }
        game.values[cell] = game.solution[cell];
    }
    return game;
}

inline void store_game(const Game& game) { gamekit::store(kSaveKey, SaveState::from_game(game)); }

inline std::optional<Game> stored_game() {
    std::optional<SaveState> state = gamekit::load<SaveState>(kSaveKey);
    if (!state) return std::nullopt;
    Game game;
    if (!game.from_save(*state)) return std::nullopt;
    return game;
}

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) {
        for (std::size_t cell = 0; cell < kCells; ++cell) resize_canvas("su_cell:" + std::to_string(cell), 36, 36);
    }

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown(
            {"su_pause_menu", "su_solved", "su_difficulty_picker", "su_settings_card", "su_instructions_card"});
    }
    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        key_on("su_backdrop", name, phase);
    }
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
    // The digit a cell draws, "" for none (notes are several small digits).
    std::string cell(std::size_t index) const {
        std::vector<std::string> texts = canvas_texts("su_cell:" + std::to_string(index));
        return texts.size() == 1 ? texts[0] : "";
    }
    std::string label_of(std::string_view id) const {
        return qel_localization::without_isolation_marks(tree.at(must(id)).accessibility.label.value_or(""));
    }
    // A frame `seconds` after the last one.
    void frame_after(double seconds) {
        now += seconds;
        tree.frame(now);
    }
};

}  // namespace sudoku::testing
