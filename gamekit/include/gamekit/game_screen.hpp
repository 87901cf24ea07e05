#pragma once
// The frame every game screen is built in, whatever draws its board: the cards over the board and
// the way back from each, the sound and vibration switches with the settings document they are
// kept in, the hooks through which the app pauses, saves and resets the open game, and the page
// itself (the game's content, its animator, and the card layer over both).
//
// A game supplies its board, status cells, bottom row and cards; the kit's standard cards
// (chrome.hpp) are the pieces the cards are made of.
//
// UI thread only.

#include "gamekit/sound.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/screen_hooks.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace gamekit::screen {

using qel_pieces::BoxedPiece;

// The card showing over the board, and for each card the one it was opened from. `Card` is a game's
// own enumeration of one byte whose zero value means no card.
template <class Card>
requires std::is_enum_v<Card> &&(sizeof(Card) == 1) class CardStack {
public:
    CardStack() : shown_(Card{}) {}

    // Read with and without subscribing.
    Card get() const { return shown_.get(); }
    Card get_untracked() const { return shown_.get_untracked(); }
    bool showing() const { return get_untracked() != Card{}; }
    const qel_reactive::Signal<Card>& signal() const { return shown_; }

    // Opens `card` over the one showing (or the board); `back` returns there. Opening the card that
    // already shows changes nothing.
    void open(Card card) {
        Card from = shown_.get_untracked();
        if (from == card) return;
        if (card == Card{}) return close();
        if (from != Card{}) trail_.push_back(from);
        shown_.set(card);
    }
    // Closes the card showing and returns to the one it was opened from, or to the board.
    void back() {
        Card to = Card{};
        if (!trail_.empty()) {
            to = trail_.back();
            trail_.pop_back();
        }
        shown_.set(to);
    }
    // Shows `card` alone: the cards under it close, so its way back is what its own buttons name, not
    // a trail. The card that already shows stays; `Card{}` closes every card.
    void show(Card card) {
        if (card == Card{}) return close();
        if (shown_.get_untracked() == card) return;
        trail_.clear();
        shown_.set(card);
    }
    // Closes every card: the board shows and no way back is remembered.
    void close() {
        trail_.clear();
        shown_.set(Card{});
    }

private:
    qel_reactive::Signal<Card> shown_;
    std::vector<Card> trail_;
};

// The switches of an open screen, read from the game's settings document.
struct Feedback {
    qel_reactive::Signal<bool> sounds;
    qel_reactive::Signal<bool> vibrations;
    // The instructions were never shown: the screen opens with them.
    bool first_open = false;
};

// Reads the settings document under `settings_key` (the app-wide switches without one) and keeps it
// stored: once at once, so the instructions count as shown from the first opening on, and again
// whenever a switch changes, for as long as the current owner scope lives.
Feedback open_feedback(std::string settings_key);
// The keeping half of `open_feedback`, for a screen that holds its switches itself: stores the
// settings document under `settings_key` with the instructions counted as shown, at once and again
// whenever a switch changes, for as long as the current owner scope lives.
void keep_feedback_stored(std::string settings_key, qel_reactive::Signal<bool> sounds,
                          qel_reactive::Signal<bool> vibrations);

// Runs `store` at once and again whenever one of `switches` changes, for as long as the current
// owner scope lives: a game's own settings document kept stored as the player flips its switches.
void store_on_change(std::vector<qel_reactive::Signal<bool>> switches, std::function<void()> store);

// Plays `effect` as the switches say, without subscribing to them.
void play(const Feedback& feedback, const std::optional<SoundEffect>& effect);

// What the app asks of the open game. Each runs with the registry released.
struct Hooks {
    // The app goes to the background or quits: a running game shows its pause card.
    std::function<void()> pause;
    // The game's records were cleared: the open game forgets its own so it does not write them back.
    std::function<void()> reset_records;
};
// Registers the pause hook under the game's save key and the reset hook under the key its reset
// notifies (`Documents::reset`; often the same), until the current owner scope ends. The save hook is
// registered with `register_save_hook`, which knows the game's document.
void register_hooks(std::string_view save_key, std::string_view reset_key, Hooks hooks);

// The page of a game screen.
struct Page {
    // The screen's background; none leaves the page's own.
    std::optional<Rgba> background;
    // The screen's content, laid over each other in order (usually one column of top bar, status
    // row, board and bottom row).
    std::vector<BoxedPiece> content;
    // Frames run while this holds (it is read tracked) ...
    std::function<bool()> wants_frames;
    // ... and each is handed here; true stops them until the condition changes.
    std::function<bool(const qel_core::frame::FrameTick&)> on_frame;
    // The card showing: 0 for none. Read tracked; a new value rebuilds the card.
    std::function<std::uint8_t()> card;
    // The card for a value; none shows nothing but the shield.
    std::function<std::optional<BoxedPiece>(std::uint8_t)> card_for;
    // The board's keyboard focus (the signal its `decorate::focused` or `decorate::input_board`
    // follows). Whenever no card shows the board holds the focus, so the keys play the moment a card
    // closes or the game opens; a card that shows takes the focus to its first control.
    std::optional<qel_reactive::Signal<bool>> board_focus;
    // A key that reaches a shown card past its controls: Escape, which closes the card where the
    // game says so (its pause card). A card keeps the focus among its controls, as a dialog does.
    // None hands the key to the element that follows `board_focus`.
    std::function<void(const qel_core::NativeEvent&)> card_key;
};
BoxedPiece page(Page parts);

// The two card fields of `Page` for a card stack and a game's card builder.
template <class Card, class Builder>
requires std::invocable<Builder&, Card>
void set_cards(Page& parts, const CardStack<Card>& cards, Builder builder) {
    qel_reactive::Signal<Card> shown = cards.signal();
    parts.card = [shown] { return static_cast<std::uint8_t>(shown.get()); };
    parts.card_for = [builder = std::move(builder)](std::uint8_t value) mutable -> std::optional<BoxedPiece> {
        return builder(static_cast<Card>(value));
    };
}

}  // namespace gamekit::screen
