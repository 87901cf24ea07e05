#pragma once
// The Same Thing page: the kit's board-game screen set up for this game. The screen owns the match;
// the hooks here hand it the rules, the drawing, the presses and the texts of this game. Every
// pointer reaches the board, so both players' presses count, also at the same time.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/sprites.hpp"
#include "qel_pieces/piece.hpp"
#include "samething/documents.hpp"
#include "samething/model.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace samething {

using qel_pieces::BoxedPiece;

// The picture sheet, rendered by the kit for the size the cards are drawn at.
inline constexpr std::string_view kSheetAsset = "samething/objects.svg";
// The same sheet rendered by the build, for the home tile.
inline constexpr std::string_view kTileSheetAsset = "samething/objects.png";
inline constexpr std::string_view kRightSound = "sounds/shared/success.wav";
inline constexpr std::string_view kWrongSound = "sounds/shared/warning.wav";

class Screen final : public gamekit::board_game::BoardGame<Game, SavedMatch> {
public:
    explicit Screen(gamekit::sprites::Sprite sheet) : sheet_(std::move(sheet)) {}

    SavedMatch to_save(const Game& model) const override;
    Game from_save(SavedMatch document) const override;
    bool is_valid(const SavedMatch& document) const override;
    std::uint32_t player_count(const Game& model) const override;
    bool is_over(const Game& model) const override { return model.is_over(); }
    Game new_game(std::uint32_t players, std::uint64_t seed) const override;
    Game restart(const Game& finished, std::uint32_t players, std::uint64_t seed) const override;
    gamekit::board_game::LocalizedText description(const Game& model) const override;
    void draw(const Game& model, const gamekit::board_game::BoardImages& images, double width, double height,
              qel_pieces::canvas::Painter& painter) const override;
    gamekit::board_game::BoardImages extra_images(double width, double height) override;
    std::vector<gamekit::board_game::BoardCue> pointer(Game& model, qel_core::event::TouchPhase phase, double x,
                                                       double y, double width, double height) const override;
    std::vector<gamekit::board_game::BoardCue> tick(Game& model, double dt) const override;
    bool needs_frames(const Game& model) const override { return model.wants_frames(); }
    std::vector<gamekit::board_game::ChoiceRow> settings_rows(const Game& model) const override;
    void apply_setting(Game& model, std::size_t row, std::uint32_t option) const override;
    gamekit::board_game::LocalizedText outcome(const Game& model) const override;
    std::vector<std::uint32_t> scores(const Game& model) const override;
    std::vector<BoxedPiece> result_pieces(const Game& model, std::span<const std::size_t> winners) const override;
    // On the divider, clear of both cards and both badges.
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::Trailing; }
    // Both players press at once: every pointer reaches the board.
    bool multi_touch() const override { return true; }

private:
    gamekit::sprites::Sprite sheet_;
};

// The sound of a pick or a clock step: success for a point won, warning for a wrong pick.
std::vector<gamekit::board_game::BoardCue> outcome_cues(Outcome outcome);

// The difficulty row of a one-human match; none with two humans.
std::vector<gamekit::board_game::ChoiceRow> settings_rows(const Game& game);

// The game-over card's player cards: name, score and colour of both players, the single winner
// badged Winner and every other card Finished.
std::vector<BoxedPiece> player_cards(const Game& game, std::span<const std::size_t> winners);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for `players` humans (1 plays against the computer; 0 counts as 1, more than 2 as 2,
// and a stored match is taken only when it was played by exactly `players` humans).
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

}  // namespace samething
