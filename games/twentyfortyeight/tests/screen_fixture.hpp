#pragma once
// The 2048 page on the kit's page driver (gamekit-testing) with the kit's test store and sound
// output, and the game's own helpers: keys and drags on the board, its cards and counters.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/settings.hpp"
#include "gamekit_testing/page.hpp"
#include "gamekit_testing/sound_output.hpp"
#include "gamekit_testing/store.hpp"
#include "gamekit/sound.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/pulse.hpp"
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
inline const std::vector<std::string_view> kKnownSounds = [] {
    std::vector<std::string_view> names(kRecipeSounds.begin(), kRecipeSounds.end());
    names.insert(names.end(), gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end());
    return names;
}();

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() {
    std::vector<std::string> names;
    for (const gamekit::test::Played& played : gamekit::test::playing_of(kKnownSounds)) names.push_back(played.name);
    return names;
}

inline const gamekit::GameSettings kSeen{.sounds = true, .vibrations = true, .instructions_shown = true};

class PageTest : public gamekit::test::OwnStore {
protected:
    PageTest() : OwnStore("twentyfortyeight") {}

    void SetUp() override {
        OwnStore::SetUp();
        qel_part_sound::imp::set_asset_source([](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            std::size_t frames = gamekit::test::frames_of(kKnownSounds.size() + 1);
            for (std::size_t i = 0; i < kKnownSounds.size(); ++i) {
                if (kKnownSounds[i] == name) frames = gamekit::test::frames_of(i);
            }
            return gamekit::test::mono_wav(frames);
        });
        qel_part_sound::imp::set_guard_clock([ticks = std::make_shared<std::atomic<std::int64_t>>(0)] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(++*ticks));
        });
        qel_part_sound::imp::set_pulse_loader(gamekit::test::parked_server);
        qel_part_sound::reset();
    }
    void TearDown() override {
        qel_part_sound::imp::set_pulse_loader(nullptr);
        qel_part_sound::imp::set_guard_clock(nullptr);
        qel_part_sound::imp::set_asset_source(nullptr);
    }

    static void store_text(const char* key, const std::string& text) { prefs::set(key, text); }
    static void store_settings_seen() {
        prefs::set("save.twentyfortyeight.settings", R"({"sounds":true,"vibrations":true,"instructions_shown":true})");
    }
    // A saved game on `grid` (rows from the top) with the rest as given.
    static void store_game(const Grid& grid, std::int64_t score = 0, std::int64_t best = 0,
                           Difficulty difficulty = Difficulty::Normal, bool won = false) {
        SaveState state;
        state.grid.cells = grid;
        state.score = score;
        state.best = best;
        state.won = won;
        state.difficulty = difficulty;
        prefs::set("save.twentyfortyeight.v1", *qel_json::write(state));
    }
    static std::optional<SaveState> stored_game() {
        std::optional<std::string> text = prefs::get("save.twentyfortyeight.v1");
        if (!text) return std::nullopt;
        auto state = qel_json::read<SaveState>(*text);
        return state ? std::optional(*state) : std::nullopt;
    }
};

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) { resize(400, 600); }

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown({"tf_pause_menu", "tf_won", "tf_game_over", "tf_difficulty_picker", "tf_settings_card",
                            "tf_instructions_card"});
    }

    void resize(double width, double height) { resize_canvas("tf_canvas", width, height); }
    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        key_on("tf_canvas", name, phase);
    }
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
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
};

}  // namespace twentyfortyeight::testing
