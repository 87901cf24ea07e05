#include "gamekit/cursor.hpp"

#include <optional>

namespace gamekit::cursor {

void key(const qel_core::event::Key& key, const Board& board) {
    if (key.phase == qel_core::event::KeyPhase::Released) return;
    if (key.name == "Escape") {
        if (board.pause_showing) {
            board.resume();
        } else {
            board.pause();
        }
        return;
    }
    if (board.card_showing) return;
    board.show_ring(true);
    std::optional<Arrow> arrow;
    if (key.name == "ArrowLeft") arrow = Arrow::Left;
    if (key.name == "ArrowRight") arrow = Arrow::Right;
    if (key.name == "ArrowUp") arrow = Arrow::Up;
    if (key.name == "ArrowDown") arrow = Arrow::Down;
    if (arrow) {
        board.move(*arrow);
        board.redraw();
    } else if (key.name == "Enter" || key.name == "Return" || key.name == " " || key.name == "Space") {
        board.play();
        board.redraw();
    } else if (key.name == "p" || key.name == "P") {
        board.pause();
    }
}

void tap(std::optional<std::uint64_t> cell, const Board& board) {
    if (board.card_showing || !cell) return;
    board.select(*cell);
    board.show_ring(false);
    board.redraw();
    board.play();
}

}  // namespace gamekit::cursor
