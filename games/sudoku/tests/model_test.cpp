#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "model_fixture.hpp"
#include "qel_json/codec.hpp"
#include "sudoku/save.hpp"

namespace sudoku {
namespace {

using namespace testing_support;

struct MoveCase {
    const char* name;
    Difficulty difficulty;
    std::function<void(Game&)> play;
};

TEST(Moves, TheRulesOfEachOperation) {
    const MoveCase cases[] = {
        {"entering the digit a cell holds clears it and its mark, keeps its notes, and undoes", Difficulty::Medium,
         [](Game& game) {
             std::size_t cell = open_cells(game)[0];
             game.selected = cell;
             game.notes_mode = true;
             game.enter_digit(4);
             game.notes_mode = false;
             game.set_checkpoint();
             ASSERT_TRUE(game.enter_digit(6));
             EXPECT_TRUE(game.provisional[cell]);
             EXPECT_EQ(game.notes[cell], 0) << "placing a digit clears the cell's notes";
             game.undo();
             EXPECT_EQ(game.notes[cell], 1 << 4);
             game.redo();
             ASSERT_TRUE(game.enter_digit(6));
             EXPECT_EQ(game.values[cell], 0);
             EXPECT_FALSE(game.provisional[cell]);
             game.undo();
             EXPECT_EQ(game.values[cell], 6);
             EXPECT_TRUE(game.provisional[cell]);
         }},
        {"notes: refused on a filled cell, one bit on an empty one, provisional inside a checkpoint", Difficulty::Easy,
         [](Game& game) {
             std::size_t filled = open_cells(game)[0];
             std::size_t empty = open_cells(game)[1];
             enter_at(game, filled, game.solution[filled]);
             game.notes_mode = true;
             EXPECT_FALSE(enter_at(game, filled, 3));
             EXPECT_FALSE(enter_at(game, first_given(game), 3)) << "a given takes no notes";
             EXPECT_TRUE(enter_at(game, empty, 3));
             EXPECT_EQ(game.notes[empty], 1 << 3);
             EXPECT_FALSE(game.provisional[empty]);
             game.set_checkpoint();
             EXPECT_TRUE(enter_at(game, empty, 9));
             EXPECT_EQ(game.notes[empty], (1 << 3) | (1 << 9));
             EXPECT_TRUE(game.provisional[empty]);
             EXPECT_FALSE(enter_at(game, empty, 0));
             EXPECT_FALSE(enter_at(game, empty, 10));
         }},
        {"Easy never places a tenth copy of a digit", Difficulty::Easy,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             std::size_t placed = 0;
             for (std::size_t cell : open) {
                 if (game.solution[cell] == 7) placed += enter_at(game, cell, 7) ? 1 : 0;
             }
             ASSERT_EQ(std::count(game.values.begin(), game.values.end(), 7), 9);
             std::size_t other = *std::find_if(open.begin(), open.end(), [&](auto c) { return game.values[c] == 0; });
             EXPECT_FALSE(enter_at(game, other, 7));
             EXPECT_TRUE(enter_at(game, other, game.solution[other]));
         }},
        {"Medium places a tenth copy", Difficulty::Medium,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             for (std::size_t cell : open) {
                 if (game.solution[cell] == 7) enter_at(game, cell, 7);
             }
             std::size_t other = *std::find_if(open.begin(), open.end(), [&](auto c) { return game.values[c] == 0; });
             EXPECT_TRUE(enter_at(game, other, 7));
             EXPECT_EQ(std::count(game.values.begin(), game.values.end(), 7), 10);
         }},
        {"placing a digit strips its note from every peer; undo restores exactly those", Difficulty::Expert,
         [](Game& game) {
             game.notes.fill(0);
             for (std::size_t cell = 0; cell < kCells; ++cell) game.notes[cell] = (1 << 5) | (1 << 2);
             std::size_t cell = open_cells(game)[0];
             NoteBoard before = game.notes;
             ASSERT_TRUE(enter_at(game, cell, 5));
             const Edit& edit = game.history.back();
             ASSERT_EQ(edit.peers.size(), 20u);
             EXPECT_TRUE(std::is_sorted(edit.peers.begin(), edit.peers.end(),
                                        [](const PeerChange& a, const PeerChange& b) { return a.cell < b.cell; }));
             for (std::size_t other = 0; other < kCells; ++other) {
                 bool peer = std::ranges::find(peers_of(cell), other) != peers_of(cell).end();
                 std::uint16_t expected = other == cell ? 0 : peer ? (1 << 2) : before[other];
                 EXPECT_EQ(game.notes[other], expected) << "cell " << other;
             }
             game.undo();
             EXPECT_EQ(game.notes, before);
         }},
        {"a hint with the selection already right fills the first wrong or empty cell and moves there",
         Difficulty::Easy,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             enter_at(game, open[0], game.solution[open[0]]);
             enter_at(game, open[1], wrong_digit(game, open[1]));
             game.selected = open[0];
             ASSERT_TRUE(game.hint());
             EXPECT_EQ(game.selected, open[1]);
             EXPECT_EQ(game.values[open[1]], game.solution[open[1]]);
             EXPECT_EQ(game.hints_remaining, -1) << "Easy never runs out";
         }},
        {"a hint inside a checkpoint is never provisional", Difficulty::Easy,
         [](Game& game) {
             game.set_checkpoint();
             game.selected = open_cells(game)[3];
             ASSERT_TRUE(game.hint());
             EXPECT_FALSE(game.provisional[open_cells(game)[3]]);
         }},
        {"Medium: three hints, the fourth refused; undo does not give one back", Difficulty::Medium,
         [](Game& game) {
             game.selected.reset();
             EXPECT_TRUE(game.hint());
             std::size_t hinted = *game.selected;
             game.undo();
             EXPECT_EQ(game.values[hinted], 0) << "undoing a hint empties the cell";
             EXPECT_EQ(game.hints_remaining, 2);
             EXPECT_TRUE(game.hint());
             EXPECT_TRUE(game.hint());
             EXPECT_EQ(game.hints_remaining, 0);
             EXPECT_FALSE(game.hint());
         }},
        {"Hard refuses a hint even with a stored positive count", Difficulty::Hard,
         [](Game& game) {
             game.hints_remaining = 3;
             EXPECT_FALSE(game.hint());
         }},
        {"after five entries, two undos and a new entry there is nothing to redo", Difficulty::Medium,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             for (std::size_t k = 0; k < 5; ++k) enter_at(game, open[k], game.solution[open[k]]);
             game.undo();
             game.undo();
             EXPECT_EQ(game.cursor, 3u);
             enter_at(game, open[9], 1);
             EXPECT_EQ(game.history.size(), 4u);
             Game before = game;
             game.redo();
             EXPECT_EQ(game, before);
         }},
        {"commit empties the whole history", Difficulty::Medium,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             enter_at(game, open[0], 1);
             game.set_checkpoint();
             enter_at(game, open[1], 2);
             game.commit_checkpoint();
             EXPECT_FALSE(game.provisional[open[1]]);
             EXPECT_EQ(game.values[open[1]], 2);
             Game before = game;
             game.undo();
             EXPECT_EQ(game, before);
         }},
        {"revert restores digits and notes and drops every provisional mark", Difficulty::Medium,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             game.notes_mode = true;
             enter_at(game, open[0], 8);
             game.notes_mode = false;
             enter_at(game, open[1], 3);
             Board values = game.values;
             NoteBoard notes = game.notes;
             game.set_checkpoint();
             enter_at(game, open[2], 8);
             game.erase();
             enter_at(game, open[1], 3);
             game.notes_mode = true;
             enter_at(game, open[0], 8);
             game.revert_checkpoint();
             EXPECT_EQ(game.values, values);
             EXPECT_EQ(game.notes, notes);
             EXPECT_EQ(std::count(game.provisional.begin(), game.provisional.end(), true), 0);
             EXPECT_EQ(game.cursor, 2u);
             EXPECT_EQ(game.history.size(), 2u);
         }},
        {"erase: refused on a given and on an empty cell without notes", Difficulty::Easy,
         [](Game& game) {
             game.selected = first_given(game);
             EXPECT_FALSE(game.erase());
             std::size_t cell = open_cells(game)[0];
             game.selected = cell;
             EXPECT_FALSE(game.erase());
             game.notes_mode = true;
             game.enter_digit(2);
             EXPECT_TRUE(game.erase());
             EXPECT_EQ(game.notes[cell], 0);
         }},
        {"a full board without repeats completes even when it is not the stored solution", Difficulty::Easy,
         [](Game& game) {
             // Relabel the solution by swapping two digits everywhere: still a valid grid.
             for (std::size_t cell = 0; cell < kCells; ++cell) {
                 game.original[cell] = false;
                 game.values[cell] = 0;
             }
             for (std::size_t cell = 0; cell < kCells; ++cell) {
                 std::uint8_t digit = game.solution[cell];
                 digit = digit == 1 ? 2 : digit == 2 ? 1 : digit;
                 enter_at(game, cell, digit);
             }
             EXPECT_TRUE(game.complete);
             EXPECT_FALSE(game.selected.has_value());
         }},
        {"a completion at the best time is no new best; the first completion always is", Difficulty::Hard,
         [](Game& game) {
             Game second = game;
             std::size_t last = open_cells(game).back();
             fill_all_but(game, last);
             game.elapsed_secs = 75.9;
             enter_at(game, last, game.solution[last]);
             EXPECT_TRUE(game.complete);
             EXPECT_TRUE(game.new_best);
             EXPECT_EQ(game.best[2], 75u);
             EXPECT_EQ(game.solved, 1u);
             second.best = game.best;
             second.solved = 1;
             fill_all_but(second, last);
             second.elapsed_secs = 75.2;
             enter_at(second, last, second.solution[last]);
             EXPECT_FALSE(second.new_best);
             EXPECT_EQ(second.best[2], 75u);
             EXPECT_EQ(second.solved, 2u);
         }},
        {"a completion under one second stores 0, which the next completion replaces", Difficulty::Easy,
         [](Game& game) {
             Game next = game;
             std::size_t last = open_cells(game).back();
             fill_all_but(game, last);
             game.elapsed_secs = 0.4;
             enter_at(game, last, game.solution[last]);
             EXPECT_EQ(game.best[0], 0u);
             next.best = game.best;
             fill_all_but(next, last);
             next.elapsed_secs = 500;
             enter_at(next, last, next.solution[last]);
             EXPECT_TRUE(next.new_best);
             EXPECT_EQ(next.best[0], 500u);
         }},
        {"Easy records: 312.7 s stores 312; a later 400 s leaves it and counts the solve", Difficulty::Easy,
         [](Game& game) {
             Game later = game;
             std::size_t last = open_cells(game).back();
             fill_all_but(game, last);
             game.elapsed_secs = 312.7;
             enter_at(game, last, game.solution[last]);
             EXPECT_EQ(game.best[0], 312u);
             later.best = game.best;
             later.solved = game.solved;
             fill_all_but(later, last);
             later.elapsed_secs = 400;
             later.redo();
             enter_at(later, last, later.solution[last]);
             EXPECT_EQ(later.best[0], 312u);
             EXPECT_EQ(later.solved, 2u);
         }},
        {"a redo that fills the last cell completes the puzzle", Difficulty::Medium,
         [](Game& game) {
             std::size_t last = open_cells(game).back();
             fill_all_but(game, last);
             enter_at(game, last, game.solution[last]);
             ASSERT_TRUE(game.complete);
             game.complete = false;
             game.solved = 0;
             game.undo();
             EXPECT_FALSE(game.complete) << "undo runs no completion test";
             game.redo();
             EXPECT_TRUE(game.complete);
             EXPECT_EQ(game.solved, 1u);
         }},
        {"give-up acts while paused: keeps wrong digits, fills the empty cells, counts nothing", Difficulty::Medium,
         [](Game& game) {
             std::vector<std::size_t> open = open_cells(game);
             enter_at(game, open[0], wrong_digit(game, open[0]));
             game.set_checkpoint();
             enter_at(game, open[1], game.solution[open[1]]);
             game.paused = true;
             game.give_up();
             EXPECT_TRUE(game.given_up);
             EXPECT_FALSE(game.paused);
             EXPECT_FALSE(game.complete);
             EXPECT_FALSE(game.checkpoint_active);
             EXPECT_FALSE(game.selected.has_value());
             EXPECT_EQ(game.values[open[0]], wrong_digit(game, open[0]));
             EXPECT_FALSE(game.given_up_fill[open[0]]);
             EXPECT_FALSE(game.given_up_fill[open[1]]);
             EXPECT_TRUE(game.given_up_fill[open[2]]);
             EXPECT_EQ(std::count(game.values.begin(), game.values.end(), 0), 0);
             EXPECT_EQ(std::count(game.provisional.begin(), game.provisional.end(), true), 0);
             EXPECT_EQ(game.solved, 0u);
             EXPECT_EQ(game.best, BestTimes{});
             game.selected = open[3];
             Game after = game;
             game.undo();
             game.enter_digit(1);
             game.give_up();
             EXPECT_EQ(game, after) << "a given-up game takes no further move";
         }},
        {"paused: entry, erase, hint, undo, redo and opening a checkpoint are refused", Difficulty::Easy,
         [](Game& game) {
             std::size_t cell = open_cells(game)[0];
             enter_at(game, cell, 1);
             game.undo();
             game.paused = true;
             Game before = game;
             game.enter_digit(2);
             game.erase();
             game.hint();
             game.undo();
             game.redo();
             game.set_checkpoint();
             EXPECT_EQ(game, before);
         }},
        {"conflicts are marked on Easy only, never for a given or an empty cell", Difficulty::Easy,
         [](Game& game) {
             std::size_t cell = open_cells(game)[0];
             std::uint8_t clash = 0;
             for (std::uint8_t peer : peers_of(cell)) {
                 if (game.original[peer]) clash = game.values[peer];
             }
             ASSERT_NE(clash, 0);
             EXPECT_FALSE(game.has_conflict(cell));
             enter_at(game, cell, clash);
             EXPECT_TRUE(game.has_conflict(cell));
             for (std::uint8_t peer : peers_of(cell)) {
                 if (game.original[peer] && game.values[peer] == clash) {
                     EXPECT_FALSE(game.has_conflict(peer));
                 }
             }
             game.difficulty = Difficulty::Medium;
             EXPECT_FALSE(game.has_conflict(cell));
         }},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = game_on(c.difficulty);
        c.play(game);
    }
}

// Undoing below the checkpoint and entering anew leaves a history shorter than the checkpoint's
// position; reverting must not leave the position past the history's end.
TEST(Checkpoints, RevertKeepsThePositionWithinTheHistory) {
    Game game = game_on(Difficulty::Medium);
    std::vector<std::size_t> open = open_cells(game);
    for (std::size_t k = 0; k < 5; ++k) enter_at(game, open[k], game.solution[open[k]]);
    game.set_checkpoint();
    EXPECT_EQ(game.checkpoint_cursor, 5u);
    for (int k = 0; k < 4; ++k) game.undo();
    enter_at(game, open[10], 4);
    ASSERT_EQ(game.history.size(), 2u);
    game.revert_checkpoint();
    EXPECT_LE(game.cursor, game.history.size());
    game.undo();
    game.undo();
    game.undo();
    EXPECT_EQ(game.cursor, 0u);

    // The saved game of that state is still accepted.
    Game reopened = game_on(Difficulty::Easy, 99);
    EXPECT_TRUE(reopened.from_save(SaveState::from_game(game)));
}

TEST(Checkpoints, AStoredCheckpointPositionBeyondTheHistoryIsReadAndRevertedSafely) {
    Game game = game_on(Difficulty::Medium);
    enter_at(game, open_cells(game)[0], 1);
    game.set_checkpoint();
    SaveState stored = SaveState::from_game(game);
    stored.checkpoint_cursor = 40;
    Game reopened = game_on(Difficulty::Easy, 99);
    ASSERT_TRUE(reopened.from_save(stored));
    reopened.revert_checkpoint();
    EXPECT_EQ(reopened.cursor, 1u);
    reopened.undo();
    EXPECT_EQ(reopened.cursor, 0u);
}

TEST(Moves, AWholePuzzleIsPlayedThrough) {
    for (Difficulty difficulty : kDifficulties) {
        Game game = game_on(difficulty, 2024);
        game.best = BestTimes{{900, 900, 900, 900}};
        std::vector<std::size_t> open = open_cells(game);
        for (std::size_t k = 0; k < open.size(); ++k) {
            game.elapsed_secs += 1.5;
            ASSERT_FALSE(game.complete);
            ASSERT_TRUE(enter_at(game, open[k], game.solution[open[k]]));
        }
        EXPECT_TRUE(game.complete);
        EXPECT_TRUE(game.new_best);
        EXPECT_EQ(game.best[index_of(difficulty)], static_cast<std::uint64_t>(1.5 * open.size()));
        EXPECT_EQ(game.solved, 1u);
        EXPECT_EQ(game.values, game.solution);
    }
}

// The stored form of `game`, read back onto another game.
Game reopened(const Game& game) {
    auto text = qel_json::write(SaveState::from_game(game));
    EXPECT_TRUE(text.has_value());
    auto read = qel_json::read<SaveState>(*text);
    EXPECT_TRUE(read.has_value()) << read.error().message;
    // Another puzzle to read onto, dealt once: dealing is the slow part of a fresh game.
    static const Game elsewhere = game_on(Difficulty::Expert, 777);
    Game other = elsewhere;
    other.best = game.best;
    other.solved = game.solved;
    other.rng_state = game.rng_state;
    EXPECT_TRUE(other.from_save(std::move(*read)));
    return other;
}

TEST(Moves, RandomPlayKeepsTheInvariantsAndRoundTrips) {
    std::mt19937_64 random(20261217);
    Game game = game_on(Difficulty::Easy, 1);
    for (int step = 0; step < 6000; ++step) {
        std::uint64_t pick = random() % 100;
        if (pick < 40) {
            game.selected = random() % kCells;
            game.enter_digit(static_cast<std::uint8_t>(random() % 10));
        } else if (pick < 48) {
            game.selected = random() % kCells;
            game.erase();
        } else if (pick < 58) {
            game.undo();
        } else if (pick < 64) {
            game.redo();
        } else if (pick < 68) {
            game.notes_mode = !game.notes_mode;
        } else if (pick < 72) {
            game.hint();
        } else if (pick < 76) {
            game.set_checkpoint();
        } else if (pick < 79) {
            game.commit_checkpoint();
        } else if (pick < 83) {
            game.revert_checkpoint();
        } else if (pick < 86) {
            game.paused = !game.paused;
        } else if (pick < 87) {
            game.give_up();
        } else if (pick < 88) {
            Game stored = reopened(game);
            game = stored;
        } else if (pick < 89 || game.complete || game.given_up) {
            if (random() % 8 == 0) generate_puzzle(game, kDifficulties[random() % 4], random());
        }
        game.elapsed_secs += 0.37;

        ASSERT_LE(game.cursor, game.history.size()) << "step " << step;
        ASSERT_FALSE(game.complete && game.given_up) << "step " << step;
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if (game.original[cell]) {
                ASSERT_EQ(game.values[cell], game.solution[cell]) << "step " << step;
            }
        }
        Game stored = reopened(game);
        Game expected = game;
        expected.selected.reset();
        expected.paused = false;
        expected.new_best = false;
        expected.elapsed_secs = static_cast<double>(static_cast<std::uint64_t>(game.elapsed_secs));
        ASSERT_EQ(stored, expected) << "step " << step;
    }
}

}  // namespace
}  // namespace sudoku
