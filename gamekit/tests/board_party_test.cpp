// The board-game screen's party layout: the game's own ids on the party cards, Escape among the
// game's keys and the cards it asks for, the opening cards of a restored game, Play Again and New
// Game, the whole frame time, and the player cards built again only when what they show changes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "qel_test/fresh_thread.hpp"

#define PARTY_TEST_ID(id) QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", id, false)
GAMEKIT_DECLARE_PARTY_IDS(PARTY_TEST_ID, "party");
PARTY_TEST_ID("party_board");
PARTY_TEST_ID("party_pause");
PARTY_TEST_ID("party_status");
PARTY_TEST_ID("party_scores");
PARTY_TEST_ID("party_line");

namespace gamekit::board_game::party_test {
namespace {

using namespace gamekit::board_game::testing;  // NOLINT(google-build-using-namespace)
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

// A round of two seats: "w" wins it for the seat in turn, "s" scores, "n" changes nothing the player
// cards show, "p" and Escape pause, "l" shows the bottom line, "m" sets it moving. A won round asks for its result card
// at the next frame.
struct Round {
    std::uint32_t turn = 0;
    std::uint32_t score = 0;
    std::uint32_t noise = 0;
    std::uint32_t wins = 0;
    bool over = false;
    bool line = false;
    bool moving = false;
    // 0: no card asked for, else the card's value plus 1.
    std::uint32_t wanted = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("turn", &Round::turn), qel_json::required("score", &Round::score),
                                qel_json::required("wins", &Round::wins), qel_json::required("over", &Round::over));
    }
    void want(BoardCard card) { wanted = static_cast<std::uint32_t>(card) + 1; }
};

class PartyGame final : public BoardGame<Round, Round> {
public:
    mutable Strings log;
    mutable int cards_built = 0;

    Round to_save(const Round& round) const override { return round; }
    Round from_save(Round saved) const override { return saved; }
    bool is_valid(const Round&) const override { return true; }
    std::uint32_t player_count(const Round&) const override { return 2; }
    std::uint32_t players_for(std::uint32_t) const override { return 2; }
    bool is_over(const Round& round) const override { return round.over; }
    Round new_game(std::uint32_t, std::uint64_t) const override { return {}; }
    std::string description_text(const Round& round) const override { return "score " + std::to_string(round.score); }
    void draw(const Round&, const BoardImages&, double, double, canvas::Painter&) const override {}
    std::vector<BoardCue> pointer(Round&, qel_core::event::TouchPhase, double, double, double, double) const override {
        return {};
    }
    std::vector<BoardCue> tick(Round& round, double dt) const override {
        log.push_back("tick " + TilesGame::number(dt));
        if (round.over) round.want(BoardCard::GameOver);
        return {};
    }
    std::vector<BoardCue> key(Round& round, const qel_core::event::Key& key) const override {
        log.push_back("key " + key.name);
        if (key.name == "w") {
            round.over = true;
            ++round.wins;
        } else if (key.name == "s") {
            ++round.score;
        } else if (key.name == "n") {
            ++round.noise;
        } else if (key.name == "l") {
            round.line = true;
        } else if (key.name == "m") {
            round.moving = true;
        } else if (key.name == "p" || key.name == "Escape") {
            round.want(BoardCard::Paused);
        }
        return {};
    }
    bool needs_frames(const Round& round) const override { return round.moving; }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::Trailing; }
    bool multi_touch() const override { return false; }
    std::optional<BoardCard> take_card(Round& round) const override {
        if (round.wanted == 0) return std::nullopt;
        auto card = static_cast<BoardCard>(round.wanted - 1);
        round.wanted = 0;
        return card;
    }
    std::vector<BoardCue> next_round(Round& round, bool series_goes_on, std::uint32_t, std::uint64_t) const override {
        log.push_back(series_goes_on ? "next round" : "new series");
        round = Round{.wins = series_goes_on ? round.wins : 0};
        return {BoardCue{kTapSound}};
    }
    std::optional<std::size_t> seat_in_turn(const Round& round) const override {
        if (round.over) return std::nullopt;
        return round.turn;
    }
    std::string status_text(const Round& round) const override { return round.over ? "over" : "playing"; }
    std::vector<std::uint64_t> scoreboard(const Round& round) const override {
        return {round.turn, round.score, round.over ? 1U : 0U};
    }
    std::vector<BoxedPiece> player_cards(const Round& round) const override {
        ++cards_built;
        std::vector<BoxedPiece> cards;
        for (std::size_t seat = 0; seat < 2; ++seat) {
            cards.push_back(multiplayer::player_card(label_gk_score(), label_gk_score(), label_gk_score(), seat,
                                                     seat == round.turn ? PartyBadge::Turn : PartyBadge::Waiting,
                                                     std::nullopt));
        }
        return cards;
    }
    std::vector<std::size_t> leaders(const Round& round) const override {
        if (!round.over) return {0, 1};
        return {round.turn};
    }
    std::vector<std::uint32_t> round_wins(const Round& round) const override { return {round.wins, 0}; }
    LocalizedText seat_name(const Round&, std::size_t seat) const override {
        return qel_localization_ui::localized(catalog(), "party_player").arg("n", static_cast<std::int64_t>(seat + 1));
    }
    std::optional<std::string> bottom_line(const Round& round) const override {
        if (!round.line) return std::nullopt;
        return "the line";
    }
};

BoardGameSpec party_spec() {
    BoardGameSpec spec = tiles_spec();
    spec.board_id = qel_pieces::ElementId::from_static("party_board");
    spec.pause_id = qel_pieces::ElementId::from_static("party_pause");
    spec.help_done_id = qel_pieces::ElementId::from_static("party_help_done");
    spec.save_key = "party.v1";
    spec.settings_key = "party.settings";
    spec.top_bar = TopBar::Party;
    spec.ids = GAMEKIT_PARTY_CARD_IDS("party");
    spec.party = PartyLayout{.status_id = qel_pieces::ElementId::from_static("party_status"),
                             .scoreboard_id = qel_pieces::ElementId::from_static("party_scores"),
                             .bottom_id = qel_pieces::ElementId::from_static("party_line")};
    return spec;
}

struct PartyScreen {
    FramedTree& tree = qel_test::RecordingTree::install_as<FramedTree>();
    NodeId window = tree.make_root();
    std::shared_ptr<PartyGame> game = std::make_shared<PartyGame>();
    qel_reactive::OwnerKey page = qel_reactive::create_child_owner();
    NodeId root;

    PartyScreen() {
        test::UiLoop::fresh();
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
        root = qel_reactive::with_owner(page, [&] { return qel_pieces::build(screen(2, party_spec(), game), window); });
        qel_reactive::flush_now();
    }
    ~PartyScreen() { qel_reactive::dispose_owner(page); }
    PartyScreen(const PartyScreen&) = delete;
    PartyScreen& operator=(const PartyScreen&) = delete;

    bool shows(std::string_view id) const { return tree.with_element_id(root, id).has_value(); }
    NodeId must(std::string_view id) const {
        std::optional<NodeId> node = tree.with_element_id(root, id);
        EXPECT_TRUE(node) << "no element " << id;
        return node.value_or(root);
    }
    NodeId board() const {
        for (NodeId node : tree.subtree_of(must("party_board"))) {
            if (tree.at(node).kind == "qel.canvas") return node;
        }
        return root;
    }
    // The card showing, by the control only it has.
    std::string card() const {
        if (shows("party_help_done")) return "help";
        if (shows("party_resume")) return "pause";
        if (shows("party_done")) return "settings";
        if (shows("party_play_again")) return "result";
        return "none";
    }
    void key(const char* name) {
        tree.dispatch(board(), qel_core::NativeEvent::key(name, 0, qel_core::event::KeyPhase::Pressed));
        qel_reactive::flush_now();
    }
    void press(std::string_view id) {
        for (NodeId inner : tree.subtree_of(must(id))) {
            if (tree.at(inner).kind == "qel.button") {
                tree.dispatch(inner, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
                qel_reactive::flush_now();
                return;
            }
        }
        ADD_FAILURE() << id << " is no button";
    }
};

TEST_F(BoardTest, APartyGameOpensOnItsCardsWithTheInstructionsOverThem) {
    struct Case {
        const char* name;
        bool seen;
        std::optional<Round> stored;
        std::string first;
        std::string after_done;
    };
    const Case cases[] = {
        {"seen, nothing stored", true, std::nullopt, "none", ""},
        {"unseen, nothing stored", false, std::nullopt, "help", "none"},
        {"seen, a round in play", true, Round{.score = 2}, "pause", ""},
        {"unseen, a round in play", false, Round{.score = 2}, "help", "pause"},
        {"unseen, a finished round", false, Round{.wins = 1, .over = true}, "help", "result"},
    };
    for (const Case& c : cases) {
        store("party.settings", c.seen ? kSeen : GameSettings{.sounds = true, .vibrations = true});
        if (c.stored) {
            store("party.v1", *c.stored);
        } else {
            remove_save("party.v1");
        }
        on_fresh_thread([&] {
            PartyScreen screen;
            EXPECT_EQ(screen.card(), c.first) << c.name;
            if (!c.after_done.empty()) {
                screen.press("party_help_done");
                EXPECT_EQ(screen.card(), c.after_done) << c.name;
            }
        });
    }
}

TEST_F(BoardTest, APartyGamePausesItselfAndPlaysRoundsOfASeries) {
    store("party.settings", kSeen);
    on_fresh_thread([] {
        PartyScreen screen;
        screen.key("Escape");
        EXPECT_EQ(screen.card(), "pause") << "the game asked for it";
        screen.key("Escape");
        EXPECT_EQ(screen.card(), "none") << "Escape on the pause card closes it";
        EXPECT_EQ(screen.game->log, Strings{"key Escape"}) << "the second Escape is the screen's";

        // A won round may still be paused; its result shows when the game asks, not after a delay.
        screen.key("w");
        screen.key("p");
        EXPECT_EQ(screen.card(), "pause");
        screen.press("party_resume");
        screen.game->log.clear();
        screen.tree.frame(0);
        screen.tree.frame(0.25);
        EXPECT_EQ(screen.game->log, (Strings{"tick 0"})) << "the first frame asks for the card";
        EXPECT_EQ(screen.card(), "result");
        EXPECT_TRUE(screen.shows("party_change_players"));

        screen.press("party_play_again");
        EXPECT_EQ(screen.card(), "none");
        EXPECT_EQ(screen.game->log.back(), "next round");
        screen.key("w");
        screen.key("p");
        screen.press("party_new_game");
        EXPECT_EQ(screen.game->log.back(), "new series");
    });
    std::optional<Round> stored = load<Round>("party.v1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->wins, 0u) << "New Game started the series again";
}

TEST_F(BoardTest, APartyGameGetsTheWholeFrameTime) {
    store("party.settings", kSeen);
    on_fresh_thread([] {
        PartyScreen screen;
        screen.key("m");
        screen.game->log.clear();
        screen.tree.frame(1.0);
        screen.tree.frame(1.25);
        screen.tree.frame(3.0);
        EXPECT_EQ(screen.game->log, (Strings{"tick 0", "tick 0.25", "tick 1.75"})) << "no frame is cut to 0.1";
    });
}

TEST_F(BoardTest, ThePlayerCardsAreBuiltAgainOnlyWhenWhatTheyShowChanges) {
    store("party.settings", kSeen);
    on_fresh_thread([] {
        PartyScreen screen;
        int built = screen.game->cards_built;
        EXPECT_GE(built, 1);
        screen.key("n");
        screen.key("n");
        EXPECT_EQ(screen.game->cards_built, built) << "nothing the cards show changed";
        screen.key("s");
        EXPECT_EQ(screen.game->cards_built, built + 1);
        EXPECT_FALSE(screen.shows("party_line"));
        screen.key("l");
        EXPECT_TRUE(screen.shows("party_line"));
    });
}

}  // namespace
}  // namespace gamekit::board_game::party_test
