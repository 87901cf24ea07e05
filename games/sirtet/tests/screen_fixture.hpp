#pragma once
// The Sirtet page on the kit's page driver (gamekit-testing) with a store of each test's own and the
// kit's test sound output, and the game's own helpers: stored games, its cards and counters.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/sound.hpp"
#include "gamekit_testing/page.hpp"
#include "gamekit_testing/sound_output.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/pulse.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_test/post_queue.hpp"
#include "sirtet/save.hpp"
#include "sirtet/screen.hpp"
#include "sirtet/shipped_assets.hpp"

namespace sirtet::testing {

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

class SirtetPageTest : public gamekit::test::OwnStore {
protected:
    SirtetPageTest() : OwnStore("sirtet") {}

    void SetUp() override {
        OwnStore::SetUp();
        // The board's focus binding hands its changes to the main loop.
        qel_test::PostQueue::get();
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

    static void store_settings_seen() {
        prefs::set("save.sirtet.settings", R"({"sounds":true,"vibrations":true,"instructions_shown":true})");
    }
    static void store_game(const SaveState& state) { prefs::set("save.sirtet.v1", *qel_json::write(state)); }
    static std::optional<SaveState> stored_game() {
        std::optional<std::string> text = prefs::get("save.sirtet.v1");
        if (!text) return std::nullopt;
        auto state = qel_json::read<SaveState>(*text);
        return state ? std::optional(*state) : std::nullopt;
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
struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) {
        resize_canvas("st_canvas", 300, 500);
        qel_test::PostQueue::get().run();
    }
    // What the page handed to the main loop runs while its tree is still there.
    ~Page() { qel_test::PostQueue::get().run(); }

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown({"st_pause_menu", "st_game_over", "st_settings_card", "st_instructions_card"});
    }
    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        key_on("st_canvas", name, phase);
    }
    void drag(qel_core::event::GesturePhase phase, double x, double y) { drag_on("st_canvas", phase, x, y, 0, 0); }
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
    // Displayed frames `seconds` apart, `count` of them, while the page asks for them.
    void frames(int count, double seconds = 0.05) {
        for (int i = 0; i < count && tree.wants_frames(); ++i) {
            now += seconds;
            tree.frame(now);
        }
    }
};

}  // namespace sirtet::testing
