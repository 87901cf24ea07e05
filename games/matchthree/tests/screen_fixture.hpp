#pragma once
// The Match Three page on the kit's screen fixture (gamekit-testing); and a bare screen record for the
// actions, texts and frame tick.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "matchthree/documents.hpp"
#include "matchthree/screen.hpp"
#include "matchthree/shipped_assets.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"

namespace matchthree::testing {

namespace prefs = qel_part_preferences;

inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

class MatchThreePageTest : public gamekit::test::ScreenTest {
protected:
    MatchThreePageTest() : ScreenTest("matchthree", kKnownSounds) {}

    static void store_settings(bool reduced = false, std::string_view theme = "jewels") {
        prefs::set("save.matchthree.settings",
                   std::string(R"({"shell":{"sounds":true,"vibrations":true,"instructions_shown":true},"reduced":)") +
                       (reduced ? "true" : "false") + R"(,"theme":")" + std::string(theme) + "\"}");
    }
    static void store_game(const Game& game, Stars stars = {}) {
        gamekit::test::store_document("save.matchthree.v1", Save{game, stars});
    }
    static std::optional<Save> stored_game() { return gamekit::test::stored_document<Save>("save.matchthree.v1"); }
};

// Level 0 with no run; swapping cell 2 with cell 3 (or 2 with 1) makes a row of colour 0 in row 0.
inline Game one_swap_board() { return board(0, {{at(0, 1), plain(0)}, {at(0, 3), plain(0)}}); }

// A canvas of 400 × 400: the board is 376 wide from (12, 12).
inline constexpr double kCanvas = 400;
inline double centre_x(std::size_t cell) { return 12 + (static_cast<double>(cell % 7) + 0.5) * 376.0 / 7; }
inline double centre_y(std::size_t cell) { return 12 + (static_cast<double>(cell / 7) + 0.5) * 376.0 / 7; }

struct Page : gamekit::test::GamePage {
    Page() : GamePage([] { return open_screen(); }, "mt_board", kCanvas, kCanvas) {}

    std::string card() const {
        return first_shown({"mt_pause_card", "mt_levels_card", "mt_help", "mt_settings_card", "mt_result"});
    }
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
    std::string line(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.empty() ? "" : texts.front();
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
