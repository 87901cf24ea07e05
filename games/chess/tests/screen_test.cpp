// The chess page on the kit's page driver: the save slots, restoring onto the pause or result card,
// the cards' controls, and a game played through the board.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chess/art.hpp"
#include "chess/documents.hpp"
#include "chess/screen.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/page.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"

namespace chess {
namespace {

namespace prefs = qel_part_preferences;
using qel_core::NodeId;
using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;

class ChessPageTest : public gamekit::test::OwnStore {
protected:
    ChessPageTest() : OwnStore("chess") {}
    void SetUp() override {
        OwnStore::SetUp();
        qel_test::PostQueue::get();
    }
    static void store(std::string_view key, const std::optional<Saved>& saved) {
        prefs::set(gamekit::save_key(key), *write_saved(saved));
    }
    static std::optional<std::string> stored(std::string_view key) { return prefs::get(gamekit::save_key(key)); }
};

struct Page : gamekit::test::PageDriver {
    explicit Page(std::optional<std::size_t> players) : PageDriver([players] { return open_screen(players); }) {
        NodeId canvas = board_canvas();
        tree.set_frame(canvas, {0, 0, 1000, 1000});
        tree.dispatch(canvas, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{1000, 1000}});
        qel_reactive::flush_now();
        qel_test::PostQueue::get().run();
    }
    ~Page() { qel_test::PostQueue::get().run(); }

    std::vector<std::string> card() const {
        return shows("chess_menu") ? texts("chess_menu") : std::vector<std::string>{};
    }
    // The canvas under the board's id, where the tree delivers pointer events.
    NodeId board_canvas() const {
        for (NodeId node : all_nodes(must("chess_board"))) {
            if (tree.at(node).kind == "qel.canvas") return node;
        }
        ADD_FAILURE() << "no board canvas";
        return root;
    }
    bool has(std::string_view id) const { return shows(id); }
    void touch_square(std::uint64_t id, const char* name) {
        Square square = Square((name[1] - '1') * 8 + (name[0] - 'a'));
        auto [x, y] = square_centre(board_geometry(1000, 1000, false), square);
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            tree.dispatch(board_canvas(), {qel_core::EventKind::Touches,
                                           qel_core::event::Touches{{qel_core::event::TouchPoint{id, x, y, phase}}}});
            qel_reactive::flush_now();
        }
    }
    // The status line as last shown: its label's latest text update, else its first text.
    std::string status() const { return shown_text("chess_status"); }
};

Saved two_player_game(std::vector<std::string> moves, std::optional<End> end = std::nullopt) {
    return Saved{.players = 2, .pace = Pace::Untimed, .remaining = {}, .moves = std::move(moves), .end = end};
}

TEST_F(ChessPageTest, ANewScreenStoresNullAndItsSettingsAtOnce) {
    on_fresh_thread([] {
        Page page(std::nullopt);
        EXPECT_TRUE(page.has("chess_untimed"));
        EXPECT_TRUE(page.has("chess_opponent")) << "the desktop way offers the opponent";
        EXPECT_TRUE(page.has("chess_quit"));
        EXPECT_FALSE(page.has("chess_cancel")) << "no game to go back to";
        EXPECT_EQ(stored(kFlipKey), std::optional<std::string>("false"));
        EXPECT_TRUE(stored(kSettingsKey).has_value());
        page.close();
        EXPECT_EQ(stored(kDesktopKey), std::optional<std::string>("null"));
        EXPECT_FALSE(stored(kLocalKey).has_value()) << "one key per way of playing";
    });
}

TEST_F(ChessPageTest, TwoPlayersPlayByTouchAndResumeOnThePauseCard) {
    on_fresh_thread([] {
        Page page(2);
        EXPECT_FALSE(page.has("chess_opponent"));
        page.press("chess_untimed");
        EXPECT_FALSE(page.has("chess_menu"));
        EXPECT_EQ(page.status(), "White to move");
        page.touch_square(1, "e2");
        page.touch_square(1, "e4");
        EXPECT_EQ(page.status(), "Black to move");
        page.run_frames();
        page.tap("chess_pause");
        EXPECT_TRUE(page.has("chess_resume"));
        EXPECT_FALSE(page.has("chess_offer")) << "an offer waits for a second move";
        EXPECT_TRUE(page.has("chess_resign"));
        page.close();
    });
    std::optional<std::string> saved = stored(kLocalKey);
    ASSERT_TRUE(saved);
    auto read = read_saved(*saved);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->moves, (std::vector<std::string>{"e2e4"}));
    on_fresh_thread([] {
        Page page(2);
        EXPECT_TRUE(page.has("chess_resume")) << "a kept game opens paused";
        page.press("chess_settings");
        EXPECT_TRUE(page.has("chess_flip_board"));
        page.press("chess_done");
        page.press("chess_resume");
        EXPECT_EQ(page.status(), "Black to move");
    });
}

TEST_F(ChessPageTest, AFinishedGameOpensOnItsResultAndPlayAgainCancelsBack) {
    store(kLocalKey, two_player_game({"f2f3", "e7e5", "g2g4", "d8h4"}, End{1, Reason::Mate}));
    on_fresh_thread([] {
        Page page(2);
        EXPECT_TRUE(page.has("chess_again"));
        EXPECT_EQ(page.status(), "Black wins");
        page.press("chess_again");
        EXPECT_TRUE(page.has("chess_cancel"));
        page.press("chess_cancel");
        EXPECT_TRUE(page.has("chess_again"));
    });
}

TEST_F(ChessPageTest, ADesktopTwoPlayerGameResumesAsOne) {
    store(kDesktopKey, two_player_game({"e2e4", "e7e5"}));
    store(kSoloKey, two_player_game({"d2d4"}));
    on_fresh_thread([] {
        Page page(std::nullopt);
        page.press("chess_settings");
        EXPECT_TRUE(page.has("chess_flip_board")) << "restored as a two-player game";
    });
    on_fresh_thread([] {
        Page page(1);
        EXPECT_TRUE(page.has("chess_untimed")) << "a two-player document in the solo slot is refused";
        page.close();
    });
    EXPECT_EQ(stored(kSoloKey), std::optional<std::string>("null"));
}

TEST_F(ChessPageTest, AgainstTheComputerTheBoardWaitsWhileItThinks) {
    on_fresh_thread([] {
        Page page(1);
        page.press("chess_untimed");
        page.touch_square(1, "e2");
        page.touch_square(1, "e4");
        EXPECT_EQ(page.status(), "Computer is thinking…");
        page.tap("chess_pause");
        EXPECT_FALSE(page.has("chess_resign")) << "no claim, offer or resign while the computer thinks";
        EXPECT_FALSE(page.has("chess_claim"));
        EXPECT_TRUE(page.has("chess_new"));
    });
}

TEST_F(ChessPageTest, TheBoardTakesTouchSequencesAndTapsOnlyWhereTheTreeOffersThem) {
    store(kLocalKey, two_player_game({"e2e4"}));
    on_fresh_thread([] {
        Page page(2);
        const auto& gestures = page.tree.at(page.board_canvas()).gestures;
        EXPECT_TRUE(gestures.contains(qel_core::gesture::GestureKind::Touches));
        EXPECT_FALSE(gestures.contains(qel_core::gesture::GestureKind::Tap)) << "a tree without the capability";
    });
}

}  // namespace
}  // namespace chess
