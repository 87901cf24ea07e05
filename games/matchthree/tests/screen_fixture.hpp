#pragma once
// The Match Three page on the kit's page driver (gamekit-testing) with a store of each test's own and
// the kit's test sound output; and a bare screen record for the actions, texts and frame tick.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/page.hpp"
#include "gamekit_testing/sound_output.hpp"
#include "gamekit_testing/store.hpp"
#include "matchthree/documents.hpp"
#include "matchthree/screen.hpp"
#include "matchthree/shipped_assets.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/pulse.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/post_queue.hpp"

namespace matchthree::testing {

namespace prefs = qel_part_preferences;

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

class MatchThreePageTest : public gamekit::test::OwnStore {
protected:
    MatchThreePageTest() : OwnStore("matchthree") {}

    void SetUp() override {
        OwnStore::SetUp();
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

    static void store_settings(bool reduced = false, std::string_view theme = "jewels") {
        prefs::set("save.matchthree.settings",
                   std::string(R"({"shell":{"sounds":true,"vibrations":true,"instructions_shown":true},"reduced":)") +
                       (reduced ? "true" : "false") + R"(,"theme":")" + std::string(theme) + "\"}");
    }
    static void store_game(const Game& game, Stars stars = {}) {
        prefs::set("save.matchthree.v1", *qel_json::write(Save{game, stars}));
    }
    static std::optional<Save> stored_game() {
        std::optional<std::string> text = prefs::get("save.matchthree.v1");
        if (!text) return std::nullopt;
        auto save = qel_json::read<Save>(*text);
        return save ? std::optional(*save) : std::nullopt;
    }
};

// Level 0 with no run; swapping cell 2 with cell 3 (or 2 with 1) makes a row of colour 0 in row 0.
inline Game one_swap_board() { return board(0, {{at(0, 1), plain(0)}, {at(0, 3), plain(0)}}); }

// A canvas of 400 × 400: the board is 376 wide from (12, 12).
inline constexpr double kCanvas = 400;
inline double centre_x(std::size_t cell) { return 12 + (static_cast<double>(cell % 7) + 0.5) * 376.0 / 7; }
inline double centre_y(std::size_t cell) { return 12 + (static_cast<double>(cell / 7) + 0.5) * 376.0 / 7; }

struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) {
        resize_canvas("mt_board", kCanvas, kCanvas);
        qel_test::PostQueue::get().run();
    }
    ~Page() { qel_test::PostQueue::get().run(); }

    std::string card() const {
        return first_shown({"mt_pause_card", "mt_levels_card", "mt_help", "mt_settings_card", "mt_result"});
    }
    void key(const char* name) { key_on("mt_board", name); }
    void tap_cell(std::size_t cell) {
        tree.dispatch(must("mt_board"), qel_core::NativeEvent::tap(centre_x(cell), centre_y(cell)));
        qel_reactive::flush_now();
    }
    // Chooses option `index` of the picker carrying `id`, as the user does.
    void select(std::string_view id, std::uint64_t index) {
        for (NodeId inner : all_nodes(must(id))) {
            if (tree.props_as<qel_pieces::inputs::PickerProps>(inner)) {
                tree.dispatch(inner, qel_core::NativeEvent{qel_core::EventKind::SelectionChanged, index});
                qel_reactive::flush_now();
                return;
            }
        }
        ADD_FAILURE() << id << " is no picker";
    }
    // The option the picker carrying `id` shows.
    std::int64_t picked(std::string_view id) const {
        for (NodeId inner : all_nodes(must(id))) {
            if (const auto* props = tree.props_as<qel_pieces::inputs::PickerProps>(inner)) {
                std::int64_t selected = props->selected;
                for (const auto& update : tree.at(inner).updates) {
                    if (const auto* change = update.get_if<qel_pieces::inputs::PickerUpdate>()) {
                        if (const auto* s = std::get_if<qel_pieces::inputs::PickerUpdate::Selected>(&change->change))
                            selected = s->index;
                    }
                }
                return selected;
            }
        }
        return -1;
    }
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
    std::string line(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.empty() ? "" : texts.front();
    }
    void frames(int count, double seconds = 0.05) {
        for (int i = 0; i < count && tree.wants_frames(); ++i) {
            now += seconds;
            tree.frame(now);
        }
    }
};

// A bare screen over `game`, its signals and trigger made under `owner`, sounds off.
inline std::shared_ptr<Screen> bare_screen(const Game& game, qel_reactive::OwnerKey owner, bool reduced = false) {
    return qel_reactive::with_owner(owner, [&] {
        auto screen = std::make_shared<Screen>();
        screen->overlay = qel_reactive::Signal<Card>(Card::None);
        screen->changed = qel_reactive::create_trigger();
        screen->board_active = qel_reactive::Signal<bool>(true);
        screen->sounds = qel_reactive::Signal<bool>(false);
        screen->vibrations = qel_reactive::Signal<bool>(false);
        screen->reduced = qel_reactive::Signal<bool>(reduced);
        screen->theme = qel_reactive::Signal<Theme>(Theme::Jewels);
        screen->save.borrow_mut()->game = game;
        screen->canvas_w = kCanvas;
        screen->canvas_h = kCanvas;
        return screen;
    });
}

}  // namespace matchthree::testing
