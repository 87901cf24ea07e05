#pragma once
// The Button Soccer page: the kit's board-game screen set up for this game. The screen owns the
// match; the hooks here hand it the rules, the physics frames, the drawing, the flicks and the texts.
//
// UI thread only.

#include "buttonsoccer/documents.hpp"
#include "buttonsoccer/model.hpp"
#include "gamekit/board_game.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace buttonsoccer {

using qel_pieces::BoxedPiece;

// The sounds, in the slot order of the game's cue table.
inline constexpr std::string_view kKickSound = "sounds/buttonsoccer/kick.wav";
inline constexpr std::string_view kGoalSound = "sounds/buttonsoccer/goal.wav";
inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";
inline constexpr std::string_view kWallSound = "sounds/buttonsoccer/wall.wav";
inline constexpr std::string_view kDiscSound = "sounds/buttonsoccer/disc.wav";
inline constexpr std::string_view kOwnGoalSound = "sounds/buttonsoccer/own_goal.wav";
inline constexpr std::string_view kFlickSound = "sounds/buttonsoccer/flick.wav";

inline constexpr std::string_view kStarAsset = "buttonsoccer/star.png";
inline constexpr std::string_view kRingAsset = "buttonsoccer/selection.png";

// The hooks of the board-game screen; the stored document is the match itself.
class Screen final : public gamekit::board_game::BoardGame<Game, Game> {
public:
    Game to_save(const Game& model) const override { return model; }
    Game from_save(Game document) const override { return admitted(std::move(document)); }
    bool is_valid(const Game& document) const override { return document.is_valid(); }
    // The stored match through the load check, the count of humans and the clamps (`playable`).
    std::optional<Game> load(std::string_view key, std::uint32_t players) const override;
    std::uint32_t player_count(const Game& model) const override { return static_cast<std::uint32_t>(model.humans); }
    bool is_over(const Game& model) const override { return model.finished; }
    Game new_game(std::uint32_t players, std::uint64_t seed) const override;
    gamekit::board_game::LocalizedText description(const Game& model) const override;
    // The corner cards the board draws: each player\'s name and score.
    std::vector<gamekit::multiplayer::DrawnCard> drawn_cards(const Game& model) const override;
    void draw(const Game& model, const gamekit::board_game::BoardImages& images, double width, double height,
              qel_pieces::canvas::Painter& painter) const override;
    std::vector<gamekit::board_game::BoardCue> pointer(Game& model, qel_core::event::TouchPhase phase, double x,
                                                       double y, double width, double height) const override;
    std::vector<gamekit::board_game::BoardCue> tick(Game& model, double dt) const override;
    bool needs_frames(const Game& model) const override { return model.is_busy(); }
    void release_press(Game& model) const override { model.cancel_press(); }
    gamekit::board_game::LocalizedText outcome(const Game& model) const override;
    std::vector<std::uint32_t> scores(const Game& model) const override;
    std::vector<BoxedPiece> result_pieces(const Game& model, std::span<const std::size_t> winners) const override;
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::Bottom; }
    // The board follows the finger that touched first.
    bool multi_touch() const override { return false; }
};

// The kit's cues for the match's, with their volumes; contacts and walls share the 65 ms limit.
std::vector<gamekit::board_game::BoardCue> cues_of(std::span<const Cue> cues);

// A new match for `players` with the shipped formations file, when it can be read.
Game new_match(std::uint64_t players, std::uint64_t seed);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for `players` humans (1: one person against the computer).
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();

}  // namespace buttonsoccer
