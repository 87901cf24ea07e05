#pragma once
// The cards of the board-game screen (pause, settings, instructions, game over or won, difficulty
// picker), built from the kit's standard cards (cards.hpp), and the card frame they sit in. Every
// change of card goes through `open_card` or `back`, which also end the tracked pointer and redraw
// the board.
//
// UI thread only.

#include "gamekit/board_game.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/piece.hpp"

#include <memory>
#include <vector>

namespace gamekit::chrome {

// Sizes a card to its content: the child is measured with the offered width and no height limit,
// and its height is cut to the offered height (a height that is not a number offers none); the
// child then fills the bounds. With no child, (0, 0).
class FittedLayout final : public qel_core::layout::Layout {
public:
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;
};

// The dark card frame: the content scrolls only when the window is too low to show it whole.
qel_pieces::BoxedPiece modal_card(qel_pieces::BoxedPiece content);

}  // namespace gamekit::chrome

namespace gamekit::board_game {

// The card for `card`; nothing for `BoardCard::None`.
BoxedPiece body(const std::shared_ptr<BoardContext>& context, BoardCard card);

// A picker over the settings row `index`, and the effect that hands each new choice to the game.
BoxedPiece choice_row(const std::shared_ptr<BoardContext>& context, std::size_t index, ChoiceRow row);

// The card a finished game shows (the game's `result_card`: by default won or game over).
BoardCard result_card_of(BoardContext& context);

// Play Again, and New Game of a game without levels: the game's restart of the model from a fresh
// seed, with no card up. The new game reaches the store through the save hook.
void new_game(BoardContext& context);

// New Game from the difficulty picker: the restart, then `level` set on it.
void new_game_at(BoardContext& context, std::size_t level);

}  // namespace gamekit::board_game
