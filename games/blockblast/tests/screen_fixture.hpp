#pragma once
// The Block Blast page on the kit's page driver (gamekit-testing) with a store of each test's own and
// the kit's test sound output, and the game's own helpers: stored games, the board's geometry, its
// cards and counters.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blockblast/save.hpp"
#include "blockblast/screen.hpp"
#include "blockblast/shipped_assets.hpp"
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

namespace blockblast::testing {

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

class BlockBlastPageTest : public gamekit::test::OwnStore {
protected:
    BlockBlastPageTest() : OwnStore("blockblast") {}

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

    static void store_settings_seen(bool sounds = true) {
        prefs::set("save.blockblast.settings", std::string(R"({"sounds":)") + (sounds ? "true" : "false") +
                                                   R"(,"vibrations":true,"instructions_shown":true})");
    }
    static void store_game(const SaveState& state) { prefs::set("save.blockblast.v1", *qel_json::write(state)); }
    static std::optional<SaveState> stored_game() {
        std::optional<std::string> text = prefs::get("save.blockblast.v1");
        if (!text) return std::nullopt;
        auto state = qel_json::read<SaveState>(*text);
        return state ? std::optional(*state) : std::nullopt;
    }
};

inline std::optional<SavedPiece> piece(std::string_view shape, std::uint8_t colour) {
    return SavedPiece{std::string(shape), colour};
}

// A saved game on an empty board with the tray and figures given.
inline SaveState saved_game(std::vector<std::optional<SavedPiece>> tray, std::int64_t score = 0,
                            std::int64_t best = 0) {
    SaveState state;
    state.grid.assign(kCells, -1);
    state.tray = std::move(tray);
    state.score = score;
    state.best = best;
    return state;
}

// The game a saved one opens as, to learn what a move will do to it.
inline Game game_of(const SaveState& state) {
    Game game = Game::create(1, Difficulty::Normal);
    EXPECT_TRUE(game.from_save(state));
    return game;
}

// The board canvas is 400 × 600: the board's corner is at (12, 25.92), its cells 47 wide; the tray
// starts at 419.92, 154.16 high, in slots 125.333 wide.
inline const Layout kLayout = Layout::of(400, 600);

// The centre of a board cell, and of a tray slot.
inline std::array<double, 2> cell_centre(int row, int column) {
    return {kLayout.board_x + (column + 0.5) * kLayout.cell, kLayout.board_y + (row + 0.5) * kLayout.cell};
}
inline std::array<double, 2> slot_centre(std::size_t slot) {
    return {kLayout.board_x + (static_cast<double>(slot) + 0.5) * kLayout.slot_w, kLayout.tray_y + kLayout.tray_h / 2};
}

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) {
        resize_canvas("bb_canvas", 400, 600);
        qel_test::PostQueue::get().run();
    }
    // What the page handed to the main loop runs while its tree is still there.
    ~Page() { qel_test::PostQueue::get().run(); }

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown(
            {"bb_pause_menu", "bb_game_over", "bb_difficulty_picker", "bb_settings_card", "bb_instructions_card"});
    }
    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        key_on("bb_canvas", name, phase);
    }
    void pan(qel_core::event::GesturePhase phase, std::array<double, 2> at) {
        drag_on("bb_canvas", phase, at[0], at[1], 0, 0);
    }
    // A whole drag from one point to another, passing through the middle.
    void drag(std::array<double, 2> from, std::array<double, 2> to) {
        using qel_core::event::GesturePhase;
        pan(GesturePhase::Began, from);
        pan(GesturePhase::Changed, {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2});
        pan(GesturePhase::Changed, to);
        pan(GesturePhase::Ended, to);
    }
    // The pointer moving over the board, as a mouse does.
    void hover() {
        tree.dispatch(must("bb_canvas"),
                      {qel_core::EventKind::Hover, qel_core::event::Hover{1, 1, qel_core::event::HoverPhase::Moved}});
        qel_reactive::flush_now();
    }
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

}  // namespace blockblast::testing
