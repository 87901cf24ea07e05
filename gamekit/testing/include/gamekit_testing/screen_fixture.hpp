#pragma once
// What a game's screen tests stand on: a store of each test's own with the test sound output in
// place of the server (each sound named by its clip's length), the game's documents read and written
// through that store, and a page on the page driver with a sized canvas, its status cells and its
// displayed frames.
//
//   inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);
//   class MyPageTest : public gamekit::test::ScreenTest {
//   protected:
//       MyPageTest() : ScreenTest("my_game", kKnownSounds) {}
//   };
//   struct Page : gamekit::test::GamePage {
//       Page() : GamePage([] { return open_screen(); }, "my_canvas", 400, 600) {}
//   };

#include "gamekit_testing/page.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/sound_output.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_json/codec.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/pulse.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/post_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gamekit::test {

// Whether `text` is one of `texts` (the texts of a card, the sounds played).
inline bool contains(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Every sound a game's page may play: its own (its recipe table), then the kit's shared ones.
inline std::vector<std::string_view> known_sounds(std::span<const std::string_view> own) {
    std::vector<std::string_view> names(own.begin(), own.end());
    names.insert(names.end(), gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end());
    return names;
}

// The names of the sounds playing on this thread's engine, oldest first, told from `known`.
inline std::vector<std::string> sounds_played(const std::vector<std::string_view>& known) {
    std::vector<std::string> names;
    for (const Played& played : playing_of(known)) names.push_back(played.name);
    return names;
}

// The settings document of a page whose instructions were shown, with the switches given.
inline std::string settings_seen(bool sounds = true, bool vibrations = true) {
    return std::string(R"({"sounds":)") + (sounds ? "true" : "false") + R"(,"vibrations":)" +
           (vibrations ? "true" : "false") + R"(,"instructions_shown":true})";
}

// The settings documents of a page whose instructions were shown, and of one opening for the first time.
inline const GameSettings kInstructionsSeen{.sounds = true, .vibrations = true, .instructions_shown = true};
inline const GameSettings kInstructionsUnseen{.sounds = true, .vibrations = true, .instructions_shown = false};

// A document written to the store under `key`, and read back (none when missing or unreadable).
template <class Document>
void store_document(const std::string& key, const Document& document) {
    qel_part_preferences::set(key, *qel_json::write(document));
}
template <class Document>
std::optional<Document> stored_document(const std::string& key) {
    std::optional<std::string> text = qel_part_preferences::get(key);
    if (!text) return std::nullopt;
    auto document = qel_json::read<Document>(*text);
    return document ? std::optional<Document>(*document) : std::nullopt;
}

// A screen test: the game's own store, and the sound engine playing into the parked server with the
// sound at index i of `known` (output rate + i) frames long, an unknown one longer than all.
class ScreenTest : public OwnStore {
protected:
    ScreenTest(const char* app_id, const std::vector<std::string_view>& known) : OwnStore(app_id), known_(known) {}

    void SetUp() override {
        OwnStore::SetUp();
        // The board's focus binding hands its changes to the main loop.
        qel_test::PostQueue::get();
        qel_part_sound::imp::set_asset_source(
            [known = known_](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
                std::size_t frames = frames_of(known.size() + 1);
                for (std::size_t i = 0; i < known.size(); ++i) {
                    if (known[i] == name) frames = frames_of(i);
                }
                return mono_wav(frames);
            });
        qel_part_sound::imp::set_guard_clock([ticks = std::make_shared<std::atomic<std::int64_t>>(0)] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(++*ticks));
        });
        qel_part_sound::imp::set_pulse_loader(parked_server);
        qel_part_sound::reset();
    }
    void TearDown() override {
        qel_part_sound::imp::set_pulse_loader(nullptr);
        qel_part_sound::imp::set_guard_clock(nullptr);
        qel_part_sound::imp::set_asset_source(nullptr);
        OwnStore::TearDown();
    }

private:
    std::vector<std::string_view> known_;
};

// The sound mixer of the page's thread parked (`park_mixer`) before the page is built.
struct MixerParked {
    MixerParked() { park_mixer(); }
};

// One open page whose board is a canvas, sized as the backend would size it. Build it on the test's
// own UI thread. The board's repeated sounds are spaced by the page's displayed frames: by the wall
// clock, as in the program, how many of them sound would follow the pace of the machine running the
// test rather than the frames it shows.
struct GamePage : MixerParked, PageDriver {
    GamePage(const std::function<qel_pieces::BoxedPiece()>& open_screen, std::string canvas, double width,
             double height)
        : PageDriver(open_screen), canvas_id(std::move(canvas)) {
        gamekit::board_game::set_cue_clock([this] { return now; });
        resize_canvas(canvas_id, width, height);
        qel_test::PostQueue::get().run();
    }
    // What the page handed to the main loop runs while its tree is still there.
    ~GamePage() {
        qel_test::PostQueue::get().run();
        gamekit::board_game::set_cue_clock({});
    }
    GamePage(const GamePage&) = delete;
    GamePage& operator=(const GamePage&) = delete;

    void key(const char* name, qel_core::event::KeyPhase phase = qel_core::event::KeyPhase::Pressed) {
        key_on(canvas_id, name, phase);
    }
    // The pointer moving over the board, as a mouse does.
    void hover(double x = 1, double y = 1, qel_core::event::HoverPhase phase = qel_core::event::HoverPhase::Moved) {
        tree.dispatch(must(canvas_id), {qel_core::EventKind::Hover, qel_core::event::Hover{x, y, phase}});
        qel_reactive::flush_now();
    }
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> drawn = canvas_texts(id);
        return drawn.size() == 2 ? drawn[1] : "?";
    }
    // One displayed frame `seconds` after the last.
    void frame(double seconds) {
        now += seconds;
        tree.frame(now);
    }
    // Displayed frames `seconds` apart, `count` of them, while the page asks for them.
    void frames(int count, double seconds = 0.05) {
        for (int i = 0; i < count && tree.wants_frames(); ++i) frame(seconds);
    }

    std::string canvas_id;
};

// The page of a party game, its board canvas sized, read through the ids `GAMEKIT_PARTY_CARD_IDS(prefix)`
// gives its cards and "<prefix>_board" and "<prefix>_status" its board and status line. Build it on
// the test's own UI thread.
struct PartyPage : MixerParked, PageDriver {
    PartyPage(const std::function<qel_pieces::BoxedPiece()>& open_screen, std::string id_prefix, double width,
              double height)
        : PageDriver(open_screen), prefix(std::move(id_prefix)) {
        resize_canvas(prefix + "_board", width, height);
    }

    // The card showing, by what is on it: "help", "pause", "settings", "result" or "none".
    std::string card() const {
        if (shows(prefix + "_help")) return "help";
        if (shows(prefix + "_resume")) return "pause";
        if (shows(prefix + "_done")) return "settings";
        if (shows(prefix + "_play_again")) return "result";
        return "none";
    }
    // The status line as last shown: its label's latest text update, else the text it was built with.
    std::string status() const { return shown_text(prefix + "_status"); }
    std::string board_value() const { return value_of(prefix + "_board"); }
    void key(const char* name) { key_on(prefix + "_board", name); }
    // Displayed frames `seconds` apart, `count` of them, whether the page asks for them or not (a
    // paused page is shown time passing that it must not count).
    void frames(int count, double seconds = 0.05) {
        for (int i = 0; i < count; ++i) {
            now += seconds;
            tree.frame(now);
        }
    }

    std::string prefix;
};

}  // namespace gamekit::test
