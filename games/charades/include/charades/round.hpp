#pragma once
// The rules of a round on the frame clock: the phases from the deck list through Ready, the 3-2-1
// countdown, play with its answer banners and round clock, the round-over message and the results;
// the cards over them (pause, settings, instructions) and the way back from each; keys, tilt
// gestures and the end-of-round bookkeeping. `Play` is pure: every operation answers the sounds it
// makes and what the screen must do (store the round's documents, hand the keyboard to the play
// canvas, drop queued motion samples), and the screen mirrors the phase and the card in signals.

#include "charades/deal.hpp"
#include "charades/decks.hpp"
#include "charades/documents.hpp"
#include "charades/tilt.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charades {

enum class Phase : std::uint8_t { Decks = 0, Ready = 1, Countdown = 2, Playing = 3, RoundOver = 4, Results = 5 };
enum class Overlay : std::uint8_t { None = 0, PauseMenu = 1, SettingsCard = 2, InstructionsCard = 3 };
// The answer banner: 2 while none shows.
enum class Banner : std::uint8_t { Correct = 0, Pass = 1, None = 2 };

enum class Sound : std::uint8_t { Select, Tick, Start, Correct, Pass, Clock, TimeUp, Results };

// The keys the round listens to.
enum class RoundKey : std::uint8_t { Space, Enter, ArrowDown, ArrowUp, Backspace, Escape, Other };
// A key by its name as the toolkit reports it.
RoundKey round_key(std::string_view name);

inline constexpr double kCountdown = 3.0;
inline constexpr double kBannerTime = 0.65;
inline constexpr double kRoundOverTime = 1.6;
// Ready without a motion sample for this long falls back to the buttons.
inline constexpr double kMotionWait = 2.0;
// Held within 30 degrees of upright this long in Ready starts the countdown.
inline constexpr double kSteadyStart = 0.6;
inline constexpr double kUpright = 30;

struct Effects {
    std::vector<Sound> sounds;
    // Store the records, then the rotation.
    bool store_round = false;
    // Give the play canvas the keyboard.
    bool focus_canvas = false;
    // Drop the motion samples queued so far.
    bool drop_samples = false;
    // The card on screen changed (play started, an answer was recorded).
    bool card_changed = false;

    void merge(Effects other);
};

struct Play {
    // The decks of `deck_code`, in deck order.
    std::vector<Deck> decks;
    std::string_view deck_code = "en";
    Phase phase = Phase::Decks;
    Overlay overlay = Overlay::None;
    Overlay return_overlay = Overlay::None;
    // Settings read at the next deck start.
    std::uint32_t round_secs = kDefaultRoundSecs;
    bool tilt = true;
    // The device reports a motion sensor; no motion source exists on this platform.
    bool motion_available = false;
    bool tilt_active = false;
    Records records;
    Rotation rotation;
    // The deck of the last started round, kept after it ends.
    std::optional<Deck> deck;
    std::optional<Round> round;
    std::uint64_t seed = 0;
    Banner banner = Banner::None;
    double banner_left = 0;
    std::string banner_word;
    double phase_time = 0;
    double steady_time = 0;
    std::uint32_t countdown_shown = 0;
    bool motion_seen = false;
    // Quarter turns of the device from gravity, 0 to 3.
    std::uint8_t quadrant = 0;
    TiltDetector detector;
    // This play holds one count of the motion hold.
    bool motion_hold = false;
    bool new_best = false;

    // A round of the deck `id` dealt from `seed`; nothing for an unknown id.
    Effects start_deck(std::string_view id, std::uint64_t seed);
    Effects start_countdown();
    Effects start_play();
    Effects answer(bool passed);
    Effects round_over();
    // Counts the round (records, rotation, their storing) and shows the results.
    Effects finish_round();
    // Leaves the round uncounted.
    Effects back_to_decks();
    Effects set_overlay(Overlay value);
    Effects pause();
    Effects open_card(Overlay card);
    Effects close_card();
    // End Round of the pause menu: results while playing, else the deck list.
    Effects end_round();
    Effects on_key(RoundKey key);
    // One frame of `dt` seconds with the motion samples that arrived since the last one.
    Effects tick(double dt, std::span<const Vec3> samples);
    bool needs_ticks() const;
    // Every record forgotten (the app reset them).
    void reset_records();
    // Gives back the motion hold if this play holds it.
    void release_hold();

    // The card on screen, empty when there is none.
    std::string current_card() const;
    const Deck* find_deck(std::string_view id) const;
};

// A play on the decks of `code` with the loaded documents and settings.
Play open_play(std::string_view code, const Settings& settings, Records records, Rotation rotation);

}  // namespace charades
