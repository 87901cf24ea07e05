#pragma once
// The Dots and Boxes page: the kit's board-game screen set up for this game. The screen owns the
// match; the hooks here hand it the rules, the drawing, the taps and the texts of this game.
//
// UI thread only.

#include "dotsboxes/save.hpp"
#include "dotsboxes/model.hpp"
#include "gamekit/board_game.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace dotsboxes {

using qel_pieces::BoxedPiece;

// The sounds of a line and of a line that closes a box.
inline constexpr std::string_view kLineSound = "sounds/dotsboxes/line.wav";
inline constexpr std::string_view kBoxSound = "sounds/dotsboxes/box.wav";

// The hooks of the board-game screen.
class Screen final : public gamekit::board_game::BoardGame<Game, SavedMatch> {
public:
    SavedMatch to_save(const Game& model) const override;
    Game from_save(SavedMatch document) const override;
    bool is_valid(const SavedMatch& document) const override;
    // The humans the match was started for: a stored match is taken only for the same count.
    std::uint32_t player_count(const Game& model) const override;
    bool is_over(const Game& model) const override;
    Game new_game(std::uint32_t players, std::uint64_t seed) const override;
    gamekit::board_game::LocalizedText description(const Game& model) const override;
    // The corner cards the board draws: each player\'s name and score.
    std::vector<gamekit::multiplayer::DrawnCard> drawn_cards(const Game& model) const override;
    void draw(const Game& model, const gamekit::board_game::BoardImages& images, double width, double height,
              qel_pieces::canvas::Painter& painter) const override;
    std::vector<gamekit::board_game::BoardCue> pointer(Game& model, qel_core::event::TouchPhase phase, double x,
                                                       double y, double width, double height) const override;
    std::vector<gamekit::board_game::BoardCue> tick(Game& model, double dt) const override;
    bool needs_frames(const Game& model) const override;
    gamekit::board_game::LocalizedText outcome(const Game& model) const override;
    std::vector<std::uint32_t> scores(const Game& model) const override;
    std::vector<BoxedPiece> result_pieces(const Game& model, std::span<const std::size_t> winners) const override;
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::Bottom; }
    // A second finger is ignored: the board follows the one that touched first.
    bool multi_touch() const override { return false; }
};

// The kit's cues for the model's: a line, or a line that closed a box.
std::vector<gamekit::board_game::BoardCue> cues_of(std::span<const Cue> cues);

// The game-over card's player cards, in player order: each player's name, boxes and colour, badged
// Winner when `single_winner` is set and the player is among `winners`, Finished otherwise.
std::vector<BoxedPiece> result_cards(const Game& game, bool single_winner, std::span<const std::size_t> winners);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for `players` humans (1: one person against the computer).
BoxedPiece open_screen(std::uint32_t players);
BoxedPiece home_tile();

}  // namespace dotsboxes
