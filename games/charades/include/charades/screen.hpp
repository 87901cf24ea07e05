#pragma once
// The charades screen: the deck list, the play page with its canvas and buttons, and the results,
// with the pause menu, the settings and the instructions over them, on the game kit's page. The
// round's rules are `Play` (round.hpp); the screen keeps it with the signals the pages follow,
// plays the sounds its operations name and stores the documents they ask for.
//
// UI thread only, except the motion queue, which a motion source may fill from any thread.

#include "charades/round.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace charades {

using qel_pieces::BoxedPiece;

// The game's own sounds, preloaded when the screen opens.
inline constexpr std::array<std::string_view, 5> kGameSounds = {
    "sounds/charades/correct.wav", "sounds/charades/pass.wav", "sounds/charades/clock.wav",
    "sounds/charades/time_up.wav", "sounds/charades/results.wav"};

// Motion samples from a motion source, taken whole by the frame step.
class MotionQueue {
public:
    void push(Vec3 sample);
    std::vector<Vec3> take();
    void clear();

private:
    std::mutex lock_;
    std::vector<Vec3> samples_;
};

struct Screen {
    explicit Screen(Play opened, const Settings& settings);

    qel::BorrowCell<Play> play{"charades: the round is already in use"};
    qel_reactive::Signal<std::uint8_t> phase;
    qel_reactive::Signal<std::uint8_t> overlay;
    // After every change the pages, cards or the canvas show.
    qel_reactive::Trigger changed = qel_reactive::create_trigger();
    // Play started, or an answer was recorded: the card on screen changed.
    qel_reactive::Trigger card_changed = qel_reactive::create_trigger();
    qel_reactive::Signal<bool> sounds;
    qel_reactive::Signal<bool> vibrations;
    qel_reactive::Signal<std::uint32_t> round_secs;
    qel_reactive::Signal<bool> tilt;
    qel_reactive::Signal<bool> tilt_active{false};
    // The play canvas holds the keyboard while this is true.
    qel_reactive::Signal<bool> canvas_focused{true};
    std::shared_ptr<MotionQueue> motion_queue = std::make_shared<MotionQueue>();

    void start_deck(std::string_view id);
    void start_countdown();
    void answer(bool passed);
    void back_to_decks();
    void set_overlay(Overlay value);
    void pause();
    void open_card(Overlay card);
    void close_card();
    void end_round();
    void on_key(std::string_view name);
    // One frame of `dt` seconds; true when the frames may stop.
    bool tick(double dt);
    // Tracked: the frames run while this holds.
    bool needs_ticks() const;
    void reset_hook();
    void pause_hook();

    // Reads of the round for the pages.
    Phase current_phase() const;
    std::string current_card() const;

private:
    template <class Operation>
    void run(Operation operation);
    void apply(const Effects& effects);
};

// The screen as it opens: the settings, records and rotation read, the decks of the app's locale
// loaded. Nothing is registered or stored yet.
std::shared_ptr<Screen> make_screen();

// --- pages and cards -----------------------------------------------------------------------------

BoxedPiece deck_list_page(const std::shared_ptr<Screen>& screen);
BoxedPiece play_page(const std::shared_ptr<Screen>& screen);
BoxedPiece results_card(const std::shared_ptr<Screen>& screen);
std::optional<BoxedPiece> overlay_card(const std::shared_ptr<Screen>& screen, Overlay value);
// "ch_deck:<id>" with the id's bytes percent-encoded outside letters, digits and "-._~".
std::string deck_element_id(std::string_view id);

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
// The page of `screen`: its hooks registered and its settings kept stored for as long as the current
// owner scope lives.
BoxedPiece screen_page(std::shared_ptr<Screen> screen);
BoxedPiece home_tile();
// Removes the stored records and empties those of an open screen; true when none is left stored.
bool reset_records();

}  // namespace charades
