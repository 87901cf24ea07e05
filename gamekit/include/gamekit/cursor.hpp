#pragma once
// The keys and taps of a board played with a selection cursor (a grid of cells the person chooses
// from): Escape opens and closes the pause card; while no card shows, the arrows move the selection,
// Enter and Space play it and P pauses, and a tap makes the cell under it the selection and plays it.
// A key shows the selection's ring, a tap hides it: the pointer shows where it is.
//
// A game hands over what it shows and what each of these does to its own state. UI thread only.

#include "qel_core/input/native_event.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace gamekit::cursor {

enum class Arrow { Left, Right, Up, Down };

struct Board {
    // A card shows (the board takes nothing but Escape then), and whether it is the pause card.
    bool card_showing = false;
    bool pause_showing = false;
    std::function<void()> pause;
    std::function<void()> resume;
    // The selection's ring shows or hides.
    std::function<void(bool)> show_ring;
    // The selection moves one cell that way; a cell becomes the selection.
    std::function<void(Arrow)> move;
    std::function<void(std::uint64_t)> select;
    // The selected cell is played.
    std::function<void()> play;
    // The board is drawn again.
    std::function<void()> redraw;
};

// A key on the board; released keys do nothing.
void key(const qel_core::event::Key& key, const Board& board);
// A tap on the board, on `cell` (none: outside every cell).
void tap(std::optional<std::uint64_t> cell, const Board& board);

// The board of a game's screen record that holds its cards in `card` (a `screen::CardStack`), the
// selected cell in `selection`, the ring's signal in `selection_visible` and its redraw trigger in
// `redraw`; `pause_card` is the card a pause opens, and the game's own operations do the rest.
template <class State, class Card, class Selection>
Board board_of(State& state, Card pause_card, void (*pause)(State&), void (*resume)(State&),
               Selection (*moved)(Selection, Arrow), void (*play)(State&, Selection)) {
    Card shown = state.card.get_untracked();
    return {
        .card_showing = shown != Card{},
        .pause_showing = shown == pause_card,
        .pause = [&state, pause] { pause(state); },
        .resume = [&state, resume] { resume(state); },
        .show_ring = [&state](bool ring) { state.selection_visible.set(ring); },
        .move = [&state, moved](Arrow arrow) { state.selection = moved(state.selection, arrow); },
        .select = [&state](std::uint64_t cell) { state.selection = cell; },
        .play = [&state, play] { play(state, state.selection); },
        .redraw = [&state] { state.redraw.notify(); },
    };
}

}  // namespace gamekit::cursor
