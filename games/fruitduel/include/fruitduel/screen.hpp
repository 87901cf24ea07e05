#pragma once
// The Fruit Duel page: the kit's board-game screen, the board filling it with the pause button at
// its trailing edge, every finger's press reaching the match so that several players can tap at
// once, each in their own corner. The screen owns the match; the hooks here hand it the rules, the
// drawing, the swords' sprites and the texts.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "fruitduel/documents.hpp"
#include "fruitduel/model.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/sprites.hpp"
#include "qel_pieces/piece.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fruitduel {

using qel_pieces::BoxedPiece;

inline constexpr std::string_view kSwooshSound = "sounds/fruitduel/swoosh.wav";
inline constexpr std::string_view kCutSound = "sounds/fruitduel/cut.wav";
inline constexpr std::string_view kClangSound = "sounds/fruitduel/clang.wav";

// The four tinted swords, then their shadow, made from the sword image where the screen opens (so
// their images belong to the screen's scope).
struct SwordSprites {
    std::array<gamekit::sprites::Sprite, 5> sprites;
};
SwordSprites sword_sprites();

// The hooks of the board-game screen.
class Screen final : public gamekit::board_game::BoardGame<Game, SavedMatch> {
public:
    Screen(std::uint64_t players, SwordSprites swords);

    SavedMatch to_save(const Game& model) const override;
    Game from_save(SavedMatch document) const override;
    bool is_valid(const SavedMatch& document) const override;
    std::uint32_t player_count(const Game& model) const override;
    bool is_over(const Game& model) const override { return model.finished; }
    Game new_game(std::uint32_t players, std::uint64_t seed) const override;
    Game restart(const Game& finished, std::uint32_t players, std::uint64_t seed) const override;
    gamekit::board_game::LocalizedText description(const Game& model) const override;
    // The corner cards the board draws: each player\'s name and score.
    std::vector<gamekit::multiplayer::DrawnCard> drawn_cards(const Game& model) const override;
    void draw(const Game& model, const gamekit::board_game::BoardImages& images, double width, double height,
              qel_pieces::canvas::Painter& painter) const override;
    gamekit::board_game::BoardImages extra_images(double width, double height) override;
    std::vector<gamekit::board_game::BoardCue> pointer(Game& model, qel_core::event::TouchPhase phase, double x,
                                                       double y, double width, double height) const override;
    std::vector<gamekit::board_game::BoardCue> tick(Game& model, double dt) const override;
    bool needs_frames(const Game&) const override { return true; }
    std::vector<gamekit::board_game::ChoiceRow> settings_rows(const Game& model) const override;
    void apply_setting(Game& model, std::size_t row, std::uint32_t option) const override;
    gamekit::board_game::LocalizedText outcome(const Game& model) const override;
    std::vector<std::uint32_t> scores(const Game& model) const override;
    std::vector<BoxedPiece> result_pieces(const Game& model, std::span<const std::size_t> winners) const override;
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::Trailing; }
    bool multi_touch() const override { return true; }

private:
    std::uint64_t players_;
    SwordSprites swords_;
};

// The kit's cues for the match's events: a swing, a cut, a clang.
std::vector<gamekit::board_game::BoardCue> cues_of(std::span<const BoardEvent> events);

// The settings card's difficulty row, for a match with one human; none otherwise.
std::vector<gamekit::board_game::ChoiceRow> difficulty_rows(const Game& game);
// Row 0 picks the computer's difficulty (0-2); anything else is ignored.
void set_difficulty(Game& game, std::size_t row, std::uint32_t option);

// The game-over card's player cards, in player order: Winner for a single winner, Finished for
// everyone else (everyone on a draw).
std::vector<BoxedPiece> player_cards(const Game& game);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for `players` humans (1: one person against the computer).
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();
// The tile's picture: the accent colour, and the banner stretched over it once it has loaded.
void home_tile_redraw(qel_pieces::canvas::Painter& painter, const std::optional<qel_core::image::Image>& banner,
                      double width, double height);

}  // namespace fruitduel
