#pragma once
// The Mini Golf page: the kit's board-game screen set up for this game. The screen owns the match;
// the hooks here hand it the rules, the drawing, the pointer and the texts of this game.
//
// UI thread only.

#include "gamekit/board_game.hpp"
#include "minigolf/documents.hpp"
#include "minigolf/model.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace minigolf {

using qel_pieces::BoxedPiece;

// A shot and every bounce share the wall knock of Button Soccer; the drop into the hole is this
// game's own.
inline constexpr std::string_view kKnockSound = "sounds/buttonsoccer/wall.wav";
inline constexpr std::string_view kHoleSound = "sounds/minigolf/hole.wav";
inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";

class Screen final : public gamekit::board_game::BoardGame<Game, SavedMatch> {
public:
    SavedMatch to_save(const Game& model) const override;
    Game from_save(SavedMatch document) const override;
    bool is_valid(const SavedMatch& document) const override;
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
    // The aim arrow goes when a card opens.
    void release_press(Game& model) const override { model.drag.reset(); }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::Top; }
    // A second finger is ignored: the board follows the one that touched first.
    bool multi_touch() const override { return false; }
};

// Whether the board must keep sending frames: something rolls, sinks or waits, the computer is to
// putt, the course has wind or turning walls, or the match is over (the screen times its card).
bool wants_frames(const Game& game);

// The kit's cues for the model's feedback: the knock for a shot and (rate-limited, louder for a
// faster ball) a bounce, the hole's drop, the tap for a turn passed.
std::vector<gamekit::board_game::BoardCue> cues_of(std::span<const Feedback> feedback);

// The game-over card's player cards, in player order, badged Winner for a single winner.
std::vector<BoxedPiece> result_cards(const Game& game, std::span<const std::size_t> winners);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for `players` humans (1: one person against the computer).
BoxedPiece open_screen(std::uint32_t players);
BoxedPiece home_tile();

}  // namespace minigolf
