#pragma once
// The game on the kit's board-game screen: its hooks, the entry points the shell calls, and the
// mapping of the rules' cues to sounds.

#include "gamekit/still_tile.hpp"
#include "fruitmerge/model.hpp"
#include "gamekit/board_game.hpp"
#include "qel_pieces/piece.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fruitmerge {

using gamekit::board_game::BoardCue;
using qel_pieces::BoxedPiece;

inline constexpr std::string_view kDropSound = "sounds/fruitmerge/drop.wav";
inline constexpr std::string_view kMergeSound = "sounds/fruitmerge/merge.wav";
inline constexpr std::string_view kUndoSound = "sounds/fruitmerge/undo.wav";
inline constexpr std::string_view kCollisionSound = "sounds/fruitmerge/collision.wav";
inline constexpr std::string_view kSweepSound = "sounds/fruitmerge/sweep.wav";

// Each cue's sound and volume; hits share one limit of one sound per 65 ms.
std::vector<BoardCue> sounds_of(std::span<const Cue> cues);

class Screen final : public gamekit::board_game::BoardGame<Game, Game> {
public:
    Game to_save(const Game& game) const override;
    Game from_save(Game document) const override;
    bool is_valid(const Game& document) const override;
    // The stored game, when it reads, passes its check and is one play can reach or be mended to;
    // one that cannot is set aside, kept as it was stored.
    std::optional<Game> load(std::string_view key, std::uint32_t players) const override;
    std::uint32_t player_count(const Game& game) const override;
    bool is_over(const Game& game) const override;
    Game new_game(std::uint32_t players, std::uint64_t seed) const override;
    Game restart(const Game& finished, std::uint32_t players, std::uint64_t seed) const override;
    void reset_records(Game& game) const override;
    std::string description_text(const Game& game) const override;
    void draw(const Game& game, const gamekit::board_game::BoardImages& images, double width, double height,
              qel_pieces::canvas::Painter& painter) const override;
    std::vector<BoardCue> pointer(Game& game, qel_core::event::TouchPhase phase, double x, double y, double width,
                                  double height) const override;
    std::vector<BoardCue> tick(Game& game, double dt) const override;
    bool needs_frames(const Game& game) const override;
    std::vector<gamekit::board_game::ChoiceRow> settings_rows(const Game& game) const override;
    void apply_setting(Game& game, std::size_t row, std::uint32_t option) const override;
    std::vector<gamekit::board_game::Command> commands(const Game& game) const override;
    std::vector<BoardCue> run_command(Game& game, std::size_t index) const override;
    gamekit::board_game::LocalizedText outcome(const Game& game) const override;
    std::vector<std::uint32_t> scores(const Game& game) const override;
    std::vector<BoxedPiece> result_pieces(const Game& game, std::span<const std::size_t> winners) const override;
    qel_core::layout::Alignment pause_alignment() const override;
    bool multi_touch() const override;
    void release_press(Game& game) const override;
};

BoxedPiece open_screen();
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

}  // namespace fruitmerge
