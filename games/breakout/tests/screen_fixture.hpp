#pragma once
// The Breakout page on the kit's page driver (gamekit-testing) with a store of each test's own and the
// kit's test sound output, and the game's own helpers: stored games, its cards, counters and frames.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "breakout/documents.hpp"
#include "breakout/screen.hpp"
#include "breakout/shipped_assets.hpp"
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

namespace breakout::testing {

namespace prefs = qel_part_preferences;

// The field's size in every test.
inline constexpr double kFieldWidth = 300;
inline constexpr double kFieldHeight = 500;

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

class BreakoutPageTest : public gamekit::test::OwnStore {
protected:
    BreakoutPageTest() : OwnStore("breakout") {}

    void SetUp() override {
        OwnStore::SetUp();
        // The field's focus binding hands its changes to the main loop.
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
        prefs::set("save.breakout.settings", R"({"sounds":true,"vibrations":true,"instructions_shown":true})");
    }
    static void store_save(const SaveState& state) { prefs::set("save.breakout.v2", *qel_json::write(state)); }
    static std::optional<SaveState> stored_save() {
        std::optional<std::string> text = prefs::get("save.breakout.v2");
        if (!text) return std::nullopt;
        auto state = qel_json::read<SaveState>(*text);
        return state ? std::optional(*state) : std::nullopt;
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
struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) {
        resize_canvas("bk_canvas", kFieldWidth, kFieldHeight);
        qel_test::PostQueue::get().run();
    }
    // What the page handed to the main loop runs while its tree is still there.
    ~Page() { qel_test::PostQueue::get().run(); }

    std::string card() const {
        return first_shown(
            {"bk_pause_menu", "bk_level_complete", "bk_game_over", "bk_settings_card", "bk_instructions_card"});
    }
    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        key_on("bk_canvas", name, phase);
    }
    void hover(double x, double y, qel_core::event::HoverPhase phase = qel_core::event::HoverPhase::Moved) {
        tree.dispatch(must("bk_canvas"), {qel_core::EventKind::Hover, qel_core::event::Hover{x, y, phase}});
        qel_reactive::flush_now();
    }
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
    // One displayed frame `seconds` after the last.
    void frame(double seconds) {
        now += seconds;
        tree.frame(now);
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
