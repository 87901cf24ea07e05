#pragma once
// The 2048 page on a recording tree with a frame clock: the kit's test store and sound output
// (gamekit-testing), and helpers that act as a player would: keys and drags on the board, taps and
// presses by element id, displayed frames.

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
#include "qel_test/framed_tree.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight::testing {

using qel_core::NodeId;
namespace canvas = qel_pieces::canvas;
namespace prefs = qel_part_preferences;

// Every sound the page may play; the one at index i is (output rate + i) frames long.
inline constexpr std::array<std::string_view, 9> kKnownSounds = {
    "sounds/2048/slide.wav",     "sounds/2048/merge_m.wav",  "sounds/2048/merge_l.wav",
    "sounds/2048/undo.wav",      "sounds/2048/won.wav",      "sounds/shared/pluck.wav",
    "sounds/shared/warning.wav", "sounds/shared/select.wav", "sounds/shared/over_puzzle.wav",
};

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

// Each displayed frame is followed by the reactive flush the main loop would run.
struct Clocked : qel_test::FramedTree {
    void frame(double seconds) {
        qel_test::FramedTree::frame(seconds);
        qel_reactive::flush_now();
    }
};

// One open page. Build it on the test's own UI thread.
struct Page {
    Clocked& tree = qel_test::RecordingTree::install_as<Clocked>();
    NodeId window = tree.make_root();
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    NodeId root;
    double now = 0;

    Page() {
        qel_localization::set_locale("en");
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
        root = qel_reactive::with_owner(owner, [&] { return qel_pieces::build(open_screen(), window); });
        qel_reactive::flush_now();
        resize(400, 600);
    }

    void close() { qel_reactive::dispose_owner(owner); }

    std::vector<NodeId> all_nodes(NodeId from) const { return tree.subtree_of(from); }
    std::optional<NodeId> by_id(std::string_view id) const { return tree.with_element_id(root, id); }
    NodeId must(std::string_view id) const {
        std::optional<NodeId> node = by_id(id);
        EXPECT_TRUE(node) << "no element " << id;
        return node.value_or(root);
    }
    bool shows(std::string_view id) const { return by_id(id).has_value(); }

    // The card on screen, told by its element id.
    std::string card() const {
        for (std::string_view id : {"tf_pause_menu", "tf_won", "tf_game_over", "tf_difficulty_picker",
                                    "tf_settings_card", "tf_instructions_card"}) {
            if (shows(id)) return std::string(id);
        }
        return "none";
    }

    void resize(double width, double height) {
        NodeId board = must("tf_canvas");
        tree.set_frame(board, {0, 0, width, height});
        tree.dispatch(board, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
        qel_reactive::flush_now();
    }

    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        tree.dispatch(must("tf_canvas"), qel_core::NativeEvent::key(name, 0, phase));
        qel_reactive::flush_now();
    }
    void drag(qel_core::event::GesturePhase phase, double dx, double dy) {
        tree.dispatch(must("tf_canvas"), {qel_core::EventKind::Drag, qel_core::event::Drag{200, 300, dx, dy, phase}});
        qel_reactive::flush_now();
    }
    // A drag from its start to (dx, dy), then lifted there.
    void swipe(double dx, double dy) {
        drag(qel_core::event::GesturePhase::Began, 0, 0);
        drag(qel_core::event::GesturePhase::Changed, dx, dy);
        drag(qel_core::event::GesturePhase::Ended, dx, dy);
    }
    void tap(std::string_view id) {
        tree.dispatch(must(id), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
    }
    void press(std::string_view id) {
        for (NodeId inner : all_nodes(must(id))) {
            if (tree.at(inner).kind == "qel.button") {
                tree.dispatch(inner, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
                qel_reactive::flush_now();
                return;
            }
        }
        ADD_FAILURE() << id << " is no button";
    }
    // Displayed frames 50 ms apart until the page stops asking for them.
    void run_frames() {
        for (int i = 0; i < 100 && tree.wants_frames(); ++i) {
            now += 0.05;
            tree.frame(now);
        }
    }

    // The texts a canvas drew last.
    std::vector<std::string> texts_of(std::string_view id) const {
        std::vector<std::string> found;
        const auto* list = tree.at(must(id)).draw_commands.get_if<canvas::DrawCommands>();
        if (list == nullptr) return found;
        for (const canvas::DrawCommand& command : *list) {
            if (const auto* text = command.get_if<canvas::DrawText>()) {
                found.push_back(qel_localization::without_isolation_marks(text->text));
            }
        }
        return found;
    }
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = texts_of(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
};

}  // namespace twentyfortyeight::testing
