#pragma once
// The Impostor page and the entry points the app shell calls. The page is one shared record
// (`ScreenState`): the match and the settings, each in a cell every step borrows for one operation,
// and the signals the views follow. The round views are keyed by the phase; the pause, help and
// settings cards lie over them, and while one shows the reveal card ignores pointers and the frame
// tick is idle.
//
// The match reaches the store only through its save hook: when the app resigns active, goes to the
// background or quits, and when the page closes. The settings are stored at once by the settings
// card and again by their own save hook.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/settings.hpp"
#include "impostor/model.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/text.hpp"
#include "gamekit/canvas.hpp"
#include "qel_reactive/signal.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace impostor {

using qel_pieces::BoxedPiece;

// The card over the round.
enum class Card : std::uint8_t { None = 0, Pause = 1, Help = 2, Settings = 3 };

inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";
inline constexpr std::array<std::string_view, 2> kSounds = {kTapSound, kSuccessSound};
inline constexpr float kVolume = 0.55F;

struct ScreenState {
    // Notified after every change of the match; whatever is drawn or read from it tracks it.
    qel_reactive::Trigger revision;
    qel_reactive::Signal<Phase> phase;
    qel_reactive::Signal<Card> card;
    // The player picked on a vote card, not yet confirmed.
    qel_reactive::Signal<std::optional<std::uint64_t>> selected;
    qel_reactive::Signal<bool> sounds;
    qel_reactive::Signal<bool> vibrations;
    qel::BorrowCell<Game> match{"impostor: the match is already borrowed"};
    qel::BorrowCell<Settings> settings{"impostor: the settings are already borrowed"};
};
using StatePtr = std::shared_ptr<ScreenState>;

// What the page opens with, read from the store.
struct Opening {
    gamekit::GameSettings feedback;
    Settings settings;
    Game match;
    bool resumed = false;
    Card card = Card::None;
};
// Reads the three documents (an unreadable one is reported and set aside by the kit): the
// feedback, the settings repaired (defaults with `locale`'s language), and the stored match when it
// may be resumed for `home_players`, else a new match with its first round.
Opening open_documents(std::uint64_t home_players, std::string_view locale);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for the home screen's player count, living as long as the owner scope current now.
BoxedPiece open_screen(std::uint64_t home_players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- what the page's controls do (exposed for the tests and the benchmark) -------------------------

// The state of an open page under the current owner scope, from `opening`; registers nothing.
StatePtr make_state(Opening opening);
// Registers the save and pause hooks and the feedback effect of the page, under the current owner.
void register_hooks(const StatePtr& state);
// The whole page of `state`.
BoxedPiece page(const StatePtr& state);

// Cancels a hold, writes the phase, bumps the revision and shows `card`.
void show_card(ScreenState& state, Card card);
// A new round from the current settings' word list; closes any card and plays tap (a round is set
// up only when the list has an eligible category).
void next_round(ScreenState& state);
void cast_vote(ScreenState& state, std::uint64_t player);
void set_player_count(ScreenState& state, std::uint64_t players);
// The reveal card's pointer records, in order; ignored while a card shows.
void on_card_touches(ScreenState& state, std::span<const qel_core::event::TouchPoint> points);
// One display frame of `seconds`; nothing while a card shows.
void frame_tick(ScreenState& state, double seconds);
// Done under the reveal card: the device goes to the next player.
void pass_device(ScreenState& state);
void finish_discussion(ScreenState& state);
// A tap on a vote card.
void select_player(ScreenState& state, std::uint64_t player);
// What the reveal card says to assistive technology: whose word it is while the secret is hidden,
// then the role or the word.
std::string card_description(const ScreenState& state);

// Writes the match's phase into the signal and bumps the revision.
void changed(ScreenState& state);
void play(const ScreenState& state, std::string_view sound);

// --- the views and cards --------------------------------------------------------------------------

BoxedPiece round_view(const StatePtr& state, Phase phase);
BoxedPiece card_view(const StatePtr& state, Card card);
// A button of the round views and cards, 180 wide.
BoxedPiece card_button(qel_pieces::Text title, gamekit::Rgba fill, qel_pieces::ElementId id,
                       std::function<void()> action, std::function<bool()> enabled = {});

}  // namespace impostor
