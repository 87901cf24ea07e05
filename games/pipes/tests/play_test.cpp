#include "pipes/play.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pipes {
namespace {

// A 5 × 5 puzzle one turn from solved: the seed-15 network with tile 1 turned three times back.
Play one_turn_from_solved() {
    Board board = Board::create(5, 15);
    board.tiles = generate_network(5, 15);
    board.tiles[1] = rotate_cw(rotate_cw(rotate_cw(board.tiles[1])));
    board.moves = 39;
    return Play::begin(board);
}

TEST(PipesPlay, BeginsWithTheBoardsFlood) {
    Play play = Play::begin(Board::create(5, 15));
    EXPECT_EQ(play.flood, play.board.flood());
    EXPECT_EQ(play.flood.reached, 2U);
    EXPECT_EQ(play.selection, 0U);
    EXPECT_FALSE(play.turn);
    EXPECT_FALSE(play.needs_frames(Overlay::None));
}

TEST(PipesPlay, TurnsLocksAndRefusals) {
    Records records;
    Play play = Play::begin(Board::create(5, 15));
    const std::uint8_t before = play.board.tiles[3];
    EXPECT_EQ(play.act_on_tile(3, false, records), TileAction::Turned);
    EXPECT_EQ(play.board.moves, 1U);
    EXPECT_EQ(play.turn, (TurnAnimation{3, before, 0.0}));
    EXPECT_EQ(play.flood, play.board.flood());
    EXPECT_TRUE(play.needs_frames(Overlay::None));
    EXPECT_FALSE(play.needs_frames(Overlay::Paused));

    // L locks the tile; a turn on it is refused and not counted; unlocking lets it turn again.
    EXPECT_EQ(play.act_on_tile(3, true, records), TileAction::LockChanged);
    EXPECT_EQ(play.act_on_tile(3, false, records), TileAction::Refused);
    EXPECT_EQ(play.board.moves, 1U);
    EXPECT_EQ(play.act_on_tile(3, true, records), TileAction::LockChanged);
    EXPECT_EQ(play.act_on_tile(3, false, records), TileAction::Turned);
    EXPECT_EQ(play.act_on_tile(25, false, records), TileAction::Refused) << "off the board";
    EXPECT_EQ(play.act_on_tile(25, true, records), TileAction::Ignored) << "a refused lock is silent";
    EXPECT_EQ(play.board.moves, 2U);
    EXPECT_EQ(records, Records{});

    play.board.tiles[7] = 15;
    play.refresh_flood();
    EXPECT_EQ(play.act_on_tile(7, false, records), TileAction::Refused) << "a cross";
}

TEST(PipesPlay, SolvingRecordsAtOnceThenTheResultCardAfterTheDelay) {
    Records records;
    records.best.values = {35, std::nullopt, 8};
    Play play = one_turn_from_solved();
    ASSERT_FALSE(play.solved());
    EXPECT_EQ(play.act_on_tile(1, false, records), TileAction::Solved);
    EXPECT_TRUE(play.solved());
    EXPECT_EQ(play.board.moves, 40U);
    EXPECT_EQ(records.best.values[0], 35U) << "a larger count keeps the record";

    // The animation still runs and ends at 0.16 s; the card is due strictly after 1.8 s.
    StepResult frame = play.step(0.1);
    EXPECT_TRUE(frame.redraw);
    EXPECT_FALSE(frame.show_result);
    ASSERT_TRUE(play.turn);
    play.step(0.06);
    EXPECT_FALSE(play.turn);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(play.step(0.1).show_result) << i;
    EXPECT_NEAR(play.solved_time, 1.76, 1e-9);
    // Both steps exact in binary, so the time lands on the delay itself.
    play.solved_time = kResultDelay - 0.5;
    EXPECT_FALSE(play.step(0.5).show_result) << "exactly 1.8 s is not yet";
    EXPECT_TRUE(play.step(0.01).show_result);
    EXPECT_TRUE(play.needs_frames(Overlay::None));
    EXPECT_FALSE(play.needs_frames(Overlay::Result));

    // A solved board refuses everything, silently.
    EXPECT_EQ(play.act_on_tile(0, false, records), TileAction::Ignored);
    EXPECT_EQ(play.act_on_tile(0, true, records), TileAction::Ignored);

    Records empty;
    Play again = one_turn_from_solved();
    again.act_on_tile(1, false, empty);
    EXPECT_EQ(empty.best.values[0], 40U) << "an empty entry takes the count";
}

TEST(PipesPlay, StepWithNothingMovingDoesNothing) {
    Play play = Play::begin(Board::create(7, 5));
    EXPECT_EQ(play.step(0.1), StepResult{});
    EXPECT_EQ(play.solved_time, 0.0);
}

TEST(PipesInput, GeometryAndTaps) {
    Geometry a = Geometry::of(800, 600, 5);
    EXPECT_EQ(a, (Geometry{560, 120, 20, 112}));
    EXPECT_EQ(hit_tile(800, 600, 5, 120, 20), 0U);
    EXPECT_EQ(hit_tile(800, 600, 5, 679.9, 579.9), 24U);
    EXPECT_EQ(hit_tile(800, 600, 5, 680, 300), std::nullopt);
    EXPECT_EQ(hit_tile(800, 600, 5, 119.9, 300), std::nullopt);
    EXPECT_EQ(hit_tile(800, 600, 5, 400, 19.9), std::nullopt);
    EXPECT_EQ(hit_tile(800, 600, 5, 400, 300), 12U);

    Geometry b = Geometry::of(400, 900, 7);
    EXPECT_EQ(b.side, 384);
    EXPECT_EQ(b.left, 8);
    EXPECT_EQ(b.top, 258);
    EXPECT_EQ(hit_tile(400, 900, 7, 7.9, 300), std::nullopt) << "the margin";
    EXPECT_EQ(hit_tile(400, 900, 7, 391.9, 641.9), 48U);

    // A canvas narrower than 16 holds no board; a height that is not a number leaves the width.
    EXPECT_EQ(hit_tile(15, 500, 5, 7, 250), std::nullopt);
    EXPECT_EQ(hit_tile(0, 0, 5, 0, 0), std::nullopt);
    EXPECT_EQ(Geometry::of(300, NAN, 5).side, 284);
    EXPECT_EQ(hit_tile(300, 300, 5, NAN, 100), std::nullopt);
}

TEST(PipesInput, KeysAndSelectionWraps) {
    using Tag = qel_spec::Key::Tag;
    struct KeyCase {
        qel_spec::Key key;
        KeyCommand command;
    };
    const KeyCase keys[] = {
        {qel_spec::Key::of_character(U' '), KeyCommand::Turn},
        {qel_spec::Key::named(Tag::Enter), KeyCommand::Turn},
        {qel_spec::Key::of_character(U'L'), KeyCommand::Lock},
        {qel_spec::Key::of_character(U'l'), KeyCommand::Lock},
        {qel_spec::Key::of_character(U'P'), KeyCommand::Pause},
        {qel_spec::Key::of_character(U'p'), KeyCommand::Pause},
        {qel_spec::Key::named(Tag::Escape), KeyCommand::Pause},
        {qel_spec::Key::named(Tag::ArrowLeft), KeyCommand::Left},
        {qel_spec::Key::named(Tag::ArrowRight), KeyCommand::Right},
        {qel_spec::Key::named(Tag::ArrowUp), KeyCommand::Up},
        {qel_spec::Key::named(Tag::ArrowDown), KeyCommand::Down},
        {qel_spec::Key::of_character(U'x'), KeyCommand::None},
        {qel_spec::Key::named(Tag::Tab), KeyCommand::None},
        {qel_spec::Key::named(Tag::Home), KeyCommand::None},
        {qel_spec::Key::function_key(1), KeyCommand::None},
    };
    for (const KeyCase& c : keys) EXPECT_EQ(key_command(c.key), c.command) << static_cast<int>(c.key.tag);

    struct MoveCase {
        std::uint64_t from;
        KeyCommand arrow;
        std::uint64_t to;
    };
    const MoveCase moves[] = {
        {0, KeyCommand::Left, 6},    {6, KeyCommand::Right, 0},   {3, KeyCommand::Up, 45},   {45, KeyCommand::Down, 3},
        {24, KeyCommand::Left, 23},  {24, KeyCommand::Right, 25}, {24, KeyCommand::Up, 17},  {24, KeyCommand::Down, 31},
        {48, KeyCommand::Right, 42}, {42, KeyCommand::Left, 48},  {48, KeyCommand::Down, 6}, {24, KeyCommand::Turn, 24},
    };
    for (const MoveCase& c : moves) {
        EXPECT_EQ(move_selection(c.from, 7, c.arrow), c.to) << c.from << " " << static_cast<int>(c.arrow);
    }
}

TEST(PipesInput, KeysOnTheBoardAndOnCards) {
    using Kind = KeyResult::Kind;
    using Tag = qel_spec::Key::Tag;
    const auto space = qel_spec::Key::of_character(U' ');
    const auto ell = qel_spec::Key::of_character(U'L');
    const auto escape = qel_spec::Key::named(Tag::Escape);
    Records records;
    Play play = Play::begin(Board::create(7, 3));

    // L locks the selected tile whatever the lock mode; Space on it is then refused.
    EXPECT_EQ(on_key(play, Overlay::None, ell, records), (KeyResult{Kind::Acted, TileAction::LockChanged, true}));
    EXPECT_EQ(on_key(play, Overlay::None, space, records), (KeyResult{Kind::Acted, TileAction::Refused, true}));
    EXPECT_EQ(on_key(play, Overlay::None, qel_spec::Key::named(Tag::ArrowLeft), records),
              (KeyResult{Kind::Moved, TileAction::Ignored, true}));
    EXPECT_EQ(play.selection, 6U);
    EXPECT_EQ(on_key(play, Overlay::None, qel_spec::Key::named(Tag::Enter), records).action,
              play.board.tiles[6] == 15 ? TileAction::Refused : TileAction::Turned);
    EXPECT_EQ(on_key(play, Overlay::None, qel_spec::Key::named(Tag::Tab), records), KeyResult{});

    // Escape pauses on the board and resumes only from the pause card; other cards ignore every key.
    EXPECT_EQ(on_key(play, Overlay::None, escape, records).kind, Kind::Pause);
    EXPECT_EQ(on_key(play, Overlay::Paused, escape, records), (KeyResult{Kind::Resume, TileAction::Ignored, false}));
    const std::uint32_t moves = play.board.moves;
    EXPECT_EQ(on_key(play, Overlay::Paused, space, records), KeyResult{});
    EXPECT_EQ(on_key(play, Overlay::SettingsCard, escape, records), KeyResult{});
    EXPECT_EQ(on_key(play, Overlay::SettingsCard, qel_spec::Key::of_character(U'p'), records), KeyResult{});
    EXPECT_EQ(play.board.moves, moves);

    // On a solved board the arrows still move; turns and locks do nothing.
    Play solved = Play::begin(Board::create(7, 3));
    solved.board.tiles = generate_network(7, 3);
    solved.refresh_flood();
    EXPECT_EQ(on_key(solved, Overlay::None, space, records).action, TileAction::Ignored);
    EXPECT_EQ(on_key(solved, Overlay::None, ell, records).action, TileAction::Ignored);
    EXPECT_EQ(on_key(solved, Overlay::None, qel_spec::Key::named(Tag::ArrowUp), records).kind, Kind::Moved);
    EXPECT_EQ(solved.selection, 42U);
}

TEST(PipesInput, TapsSelectAndAct) {
    Records records;
    Play play = Play::begin(Board::create(5, 15));
    // 800 × 600: cells of 112 from (120, 20). Tile 7 is row 1, column 2.
    EXPECT_EQ(on_board_tap(play, Overlay::None, 800, 600, 120 + 2.5 * 112, 20 + 1.5 * 112, false, records),
              TileAction::Turned);
    EXPECT_EQ(play.selection, 7U);
    EXPECT_EQ(play.board.moves, 1U);
    EXPECT_EQ(on_board_tap(play, Overlay::None, 800, 600, 130, 30, true, records), TileAction::LockChanged);
    EXPECT_EQ(play.selection, 0U);
    EXPECT_EQ(on_board_tap(play, Overlay::None, 800, 600, 130, 30, false, records), TileAction::Refused);
    EXPECT_EQ(on_board_tap(play, Overlay::None, 800, 600, 680, 300, false, records), std::nullopt);
    EXPECT_EQ(on_board_tap(play, Overlay::Paused, 800, 600, 400, 300, false, records), std::nullopt);
    EXPECT_EQ(play.selection, 0U) << "an ignored tap leaves the selection";
    EXPECT_EQ(play.board.moves, 1U);
}

}  // namespace
}  // namespace pipes
