#include "tictactoe/documents.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "gamekit/documents.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

namespace tictactoe {
namespace {

// A round in progress: crosses on 0 and 4, a ring on 8, the computer having waited a little.
Match sample() {
    Match match = Match::create(1, {2, 5, 0, 0});
    match.play(0);
    match.computer_step(0.5);
    match.play(8);
    match.wait = 0.125;
    return match;
}

const std::string kSample =
    R"({"players":1,"turn":1,"scores":[0,0,0,0],"cells":[1,0,0,0,2,0,0,0,1],"wait":0.125,"moves":3,)"
    R"("finished":false,"round_wins":[2,5,0,0],"recorded":false})";

TEST(TicTacToeMatchDocument, WritesItsNineMembersInOrderAndReadsThemBack) {
    Match match = sample();
    ASSERT_TRUE(match.is_consistent());
    EXPECT_EQ(qel_json::write(match).value(), kSample);
    EXPECT_EQ(qel_json::read<Match>(kSample).value(), match);
}

TEST(TicTacToeMatchDocument, OtherAcceptedForms) {
    // Members in any order, unknown ones skipped, the last two left out, `wait` an integer.
    auto shuffled = qel_json::read<Match>(
        R"({"cells":[1,0,0,0,0,0,0,0,0],"version":{"any":[1,2]},"turn":1,"players":2,"scores":[0,0,0,0],)"
        R"("wait":0,"moves":1,"finished":false})");
    ASSERT_TRUE(shuffled) << shuffled.error().message;
    EXPECT_EQ(shuffled->round_wins, (std::array<std::uint32_t, 4>{}));
    EXPECT_FALSE(shuffled->recorded);
    EXPECT_EQ(shuffled->players, 2u);

    auto array = qel_json::read<Match>(R"([1,1,[0,0,0,0],[1,0,0,0,2,0,0,0,1],0.125,3,false,[2,5,0,0],false])");
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(*array, sample());
    auto short_array = qel_json::read<Match>(R"([1,1,[0,0,0,0],[1,0,0,0,2,0,0,0,1],0.125,3,false])");
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->round_wins, (std::array<std::uint32_t, 4>{}));
}

TEST(TicTacToeMatchDocument, UnreadableTexts) {
    const std::string head = R"({"players":1,"turn":0,"scores":[0,0,0,0],)";
    const std::string tail = R"(,"moves":0,"finished":false})";
    const std::string cells = R"("cells":[0,0,0,0,0,0,0,0,0],"wait":0)";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"8 cells", head + R"("cells":[0,0,0,0,0,0,0,0],"wait":0)" + tail},
        {"10 cells", head + R"("cells":[0,0,0,0,0,0,0,0,0,0],"wait":0)" + tail},
        {"a cell of 256", head + R"("cells":[256,0,0,0,0,0,0,0,0],"wait":0)" + tail},
        {"a cell of -1", head + R"("cells":[-1,0,0,0,0,0,0,0,0],"wait":0)" + tail},
        {"a string wait", head + R"("cells":[0,0,0,0,0,0,0,0,0],"wait":"0")" + tail},
        {"text after the document", head + cells + tail + " x"},
        {"a second document", head + cells + tail + "{}"},
        {"a fractional turn", R"({"players":1,"turn":0.0,"scores":[0,0,0,0],)" + cells + tail},
        {"an exponent", R"({"players":1e0,"turn":0,"scores":[0,0,0,0],)" + cells + tail},
        {"a score above 32 bits", R"({"players":1,"turn":0,"scores":[4294967296,0,0,0],)" + cells + tail},
        {"three scores", R"({"players":1,"turn":0,"scores":[0,0,0],)" + cells + tail},
        {"no moves", head + cells + R"(,"finished":false})"},
        {"a repeated member", head + cells + R"(,"moves":0,"moves":0,"finished":false})"},
        {"a short array", R"([1,0,[0,0,0,0],[0,0,0,0,0,0,0,0,0],0,0])"},
        {"a long array", R"([1,0,[0,0,0,0],[0,0,0,0,0,0,0,0,0],0,0,false,[0,0,0,0],false,1])"},
        {"not JSON", "tictactoe"},
    };
    ASSERT_TRUE(qel_json::read<Match>(head + cells + tail)) << "the base of the table reads";
    for (const Case& c : cases) {
        auto read = qel_json::read<Match>(c.text);
        EXPECT_FALSE(read) << c.name;
        if (!read) {
            EXPECT_FALSE(read.error().message.empty()) << c.name;
        }
    }
}

TEST(TicTacToeMatchConsistency, ReadableButNotResumable) {
    auto changed = [](auto change) {
        Match match = sample();
        change(match);
        return match;
    };
    Match won = Match::create(2);
    for (std::size_t cell : {0, 3, 1, 4, 2}) won.play(cell);
    ASSERT_TRUE(won.is_consistent());
    Match drawn = Match::create(2);
    for (std::size_t cell : {0, 1, 2, 4, 3, 5, 7, 6, 8}) drawn.play(cell);
    ASSERT_TRUE(drawn.finished);
    ASSERT_TRUE(drawn.is_consistent());
    struct Case {
        const char* name;
        Match match;
    };
    const Case cases[] = {
        {"players 0", changed([](Match& m) { m.players = 0; })},
        {"players 3", changed([](Match& m) { m.players = 3; })},
        {"turn 2", changed([](Match& m) { m.turn = 2; })},
        {"a cell of 3", changed([](Match& m) { m.cells[5] = 3; })},
        {"wait 1.5", changed([](Match& m) { m.wait = 1.5; })},
        {"a negative wait", changed([](Match& m) { m.wait = -0.1; })},
        {"a score of 2", changed([](Match& m) { m.scores[3] = 2; })},
        {"moves off the count", changed([](Match& m) { m.moves = 4; })},
        {"two more crosses", changed([](Match& m) {
             m.cells[1] = kCross;
             m.moves = 4;
         })},
        {"a line but not finished",
         [&] {
             Match m = won;
             m.finished = false;
             return m;
         }()},
        {"a full board not finished",
         [&] {
             Match m = drawn;
             m.finished = false;
             return m;
         }()},
        {"finished without a line or a full board", changed([](Match& m) { m.finished = true; })},
        {"equal marks and the rings to move",
         [] {
             Match m = Match::create(2);
             m.play(0);
             m.play(1);
             m.turn = 1;
             return m;
         }()},
        {"a line credited to nobody",
         [&] {
             Match m = won;
             m.scores = {};
             return m;
         }()},
        {"a line credited to the other side",
         [&] {
             Match m = won;
             m.scores = {0, 1, 0, 0};
             return m;
         }()},
        {"a draw credited to a side",
         [&] {
             Match m = drawn;
             m.scores = {1, 0, 0, 0};
             return m;
         }()},
        {"a round in progress credited to a side", changed([](Match& m) {
             m.scores = {0, 1, 0, 0};
         })},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.match.is_consistent()) << c.name;
}

TEST(TicTacToeOpening, ResumesOnlyAConsistentMatchOfTheSameCountAndCountsItsRound) {
    Match two = Match::create(2);
    two.play(4);
    struct Case {
        const char* name;
        std::optional<Match> stored;
        std::uint64_t count;
        bool restored;
        std::uint64_t players;
    };
    Match broken = sample();
    broken.moves = 7;
    const Case cases[] = {
        {"nothing stored", std::nullopt, 1, false, 1},
        {"count 0 plays as 1", sample(), 0, true, 1},
        {"a two-person match opened for one", two, 1, false, 1},
        {"a two-person match opened for three", two, 3, true, 2},
        {"a two-person match opened for four", two, 4, true, 2},
        {"an inconsistent match", broken, 1, false, 1},
    };
    for (const Case& c : cases) {
        Opening opening = opening_match(c.stored, c.count);
        EXPECT_EQ(opening.restored, c.restored) << c.name;
        EXPECT_EQ(opening.match.players, c.players) << c.name;
        EXPECT_EQ(opening.match, c.restored ? *c.stored : Match::create(c.count)) << c.name;
    }

    // A won round stored uncounted, read from a document without the last two members.
    auto stored = qel_json::read<Match>(
        R"({"players":2,"turn":0,"scores":[1,0,0,0],"cells":[1,1,1,2,2,0,0,0,0],"wait":0,"moves":5,"finished":true})");
    ASSERT_TRUE(stored);
    Opening opening = opening_match(*stored, 2);
    EXPECT_TRUE(opening.restored);
    EXPECT_EQ(opening.match.round_wins, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_TRUE(opening.match.recorded);
    // Recorded already: reopening does not count it again.
    EXPECT_EQ(opening_match(opening.match, 2).match.round_wins, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
}

// A preference store of the test's own.
class TicTacToeStore : public gamekit::test::OwnStore {
protected:
    TicTacToeStore() : OwnStore("tictactoe") {}
};

TEST_F(TicTacToeStore, AnUnreadableMatchIsSetAsideAndANewMatchStarts) {
    qel_test::on_fresh_thread([] {
        const std::string text = R"({"players":1,"turn":0,"scores":[0,0,0,0],"cells":[0,0,0,0,0,0,0,0],"wait":0})";
        qel_part_preferences::set(gamekit::save_key(kSaveKey), text);
        gamekit::store(kSettingsKey, gamekit::GameSettings{false, true, true});
        OpenedDocuments opened = open_documents(1);
        EXPECT_TRUE(opened.settings_stored);
        EXPECT_EQ(opened.settings, (gamekit::GameSettings{false, true, true}));
        EXPECT_FALSE(opened.opening.restored);
        EXPECT_EQ(opened.opening.match, Match::create(1));
        EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSaveKey) + ".unreadable"), text);
    });
}

TEST_F(TicTacToeStore, AStoredMatchComesBackAndAnInconsistentOneStaysStored) {
    qel_test::on_fresh_thread([] {
        gamekit::store(kSaveKey, sample());
        OpenedDocuments opened = open_documents(1);
        EXPECT_FALSE(opened.settings_stored);
        EXPECT_FALSE(opened.settings.instructions_shown);
        EXPECT_TRUE(opened.opening.restored);
        EXPECT_EQ(opened.opening.match, sample());

        Match broken = sample();
        broken.wait = 1.5;
        gamekit::store(kSaveKey, broken);
        EXPECT_FALSE(open_documents(1).opening.restored);
        EXPECT_EQ(gamekit::load<Match>(kSaveKey), broken) << "kept until the next save overwrites it";
    });
}

}  // namespace
}  // namespace tictactoe
