#pragma once
// The board piece of a game played with a selection cursor (gamekit/cursor.hpp): the game's canvas
// taking touches and keys, holding the keyboard focus while no card shows, and read by assistive
// technologies as the board's name with the selected cell as its value.
//
// UI thread only.

#include "qel_core/input/native_event.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <functional>
#include <string>

namespace gamekit::cursor {

struct BoardPiece {
    qel_pieces::canvas::Canvas canvas;
    // The board holds the keyboard focus while this holds, and sets it when it takes or loses it.
    qel_reactive::Signal<bool> active{true};
    qel_localization_ui::LocalizedText label{};
    // The accessible value (the selected cell and what is on it), read tracked.
    std::function<std::string()> value;
    qel_pieces::ElementId id{};
    // Each finger that comes down, at its place in the canvas; each key. Both run untracked.
    std::function<void(double, double)> tap;
    std::function<void(const qel_core::event::Key&)> key;
};
qel_pieces::BoxedPiece board_piece(BoardPiece parts);

}  // namespace gamekit::cursor
