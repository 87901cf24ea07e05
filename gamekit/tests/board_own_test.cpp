// The board-game screen with a game's own panels around the board, its own settings document and a
// sound on every change of card.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "board_fixture.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"

QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_board", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_pause", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_help_done", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_status", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_footer", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_card", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_level", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_mute", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "own_back", false);

namespace gamekit::board_game {
namespace {

using namespace gamekit::board_game::testing;  // NOLINT(google-build-using-namespace)
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

constexpr BoardCard kOwnCard = game_card(0);
constexpr std::string_view kSelect = "sounds/shared/select.wav";
constexpr std::string_view kWarning = "sounds/shared/warning.wav";

struct Tally {
    std::uint32_t value = 0;
    std::uint32_t level = 1;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("value", &Tally::value), qel_json::required("level", &Tally::level));
    }
    friend bool operator==(const Tally&, const Tally&) = default;
};

struct TallyModel {
    Tally tally;
    std::optional<BoardCard> wanted;
};

// The switches and the game's level in one document.
struct TallySettings {
    GameSettings shell;
    std::uint32_t level = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("shell", &TallySettings::shell),
                                qel_json::required("level", &TallySettings::level));
    }
    friend bool operator==(const TallySettings&, const TallySettings&) = default;
};

BoxedPiece line(const BoardScreen& screen, qel_pieces::ElementId id, std::string prefix, std::uint32_t Tally::*field) {
    return decorate::Decorated(decorate::text_label(qel_pieces::Text::dynamic([screen, prefix, field] {
                                                        screen.track();
                                                        return prefix + std::to_string(screen.read<TallyModel>(
                                                                            [field](const TallyModel& model) {
                                                                                return model.tally.*field;
                                                                            }));
                                                    }),
                                                    {}))
        .element_id(std::move(id))
        .boxed();
}

// Enter counts, "p" asks for the pause card, "r" for the game's own card with a warning; the card's
// buttons set the level (stored at once), mute the sounds and go back.
class TallyGame final : public BoardGame<TallyModel, Tally> {
public:
    Tally to_save(const TallyModel& model) const override { return model.tally; }
    TallyModel from_save(Tally document) const override { return {.tally = document, .wanted = std::nullopt}; }
    bool is_valid(const Tally&) const override { return true; }
    std::uint32_t player_count(const TallyModel&) const override { return 1; }
    bool is_over(const TallyModel&) const override { return false; }
    TallyModel new_game(std::uint32_t, std::uint64_t) const override { return {}; }
    std::vector<BoardCue> tick(TallyModel&, double) const override { return {}; }
    bool needs_frames(const TallyModel&) const override { return false; }
    std::vector<BoardCue> key(TallyModel& model, const qel_core::event::Key& key) const override {
        if (key.name == "Enter") ++model.tally.value;
        if (key.name == "p") model.wanted = BoardCard::Paused;
        if (key.name == "r") {
            model.wanted = kOwnCard;
            return {{.sound = kWarning, .volume = 1}};
        }
        return {};
    }
    std::optional<BoardCard> take_card(TallyModel& model) const override { return std::exchange(model.wanted, {}); }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        if (card != kOwnCard) return std::nullopt;
        std::vector<BoxedPiece> rows;
        rows.push_back(
            cards::button({label_gk_hard(), cards::kBlue, qel_pieces::ElementId::from_static("own_level"), [screen] {
                               screen.change<TallyModel>([](TallyModel& model) { model.tally.level = 2; });
                               screen.store_settings();
                           }}));
        rows.push_back(cards::button({label_gk_sounds(), cards::kBlue, qel_pieces::ElementId::from_static("own_mute"),
                                      [screen] { screen.sounds().set(false); }}));
        rows.push_back(cards::button({label_gk_done(), cards::kBlue, qel_pieces::ElementId::from_static("own_back"),
                                      [screen] { screen.back(); }}));
        return chrome::card(std::move(rows), 8, qel_pieces::ElementId::from_static("own_card"));
    }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const override {
        return line(screen, qel_pieces::ElementId::from_static("own_status"), "value ", &Tally::value);
    }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const override {
        return line(screen, qel_pieces::ElementId::from_static("own_footer"), "level ", &Tally::level);
    }
    OpenedSettings read_settings(std::string_view key) const override {
        std::optional<TallySettings> stored = gamekit::load<TallySettings>(key);
        if (!stored) return {.switches = kSeen, .first_open = true};
        return {.switches = stored->shell, .first_open = !stored->shell.instructions_shown};
    }
    void store_settings(std::string_view key, const GameSettings& switches, const TallyModel& model) const override {
        gamekit::store(key, TallySettings{.shell = switches, .level = model.tally.level});
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
};

BoardGameSpec tally_spec() {
    BoardGameSpec spec = tiles_spec();
    spec.board_id = qel_pieces::ElementId::from_static("own_board");
    spec.pause_id = qel_pieces::ElementId::from_static("own_pause");
    spec.help_done_id = qel_pieces::ElementId::from_static("own_help_done");
    spec.save_key = "tally.v1";
    spec.settings_key = "tally.settings";
    spec.top_bar = TopBar::Plain;
    return spec;
}

struct TallyScreen : OpenScreen {
    void open_tally(BoardGameSpec spec = tally_spec()) {
        root = qel_reactive::with_owner(
            page, [&] { return qel_pieces::build(screen(1, std::move(spec), std::make_shared<TallyGame>()), window); });
        qel_reactive::flush_now();
    }
    void key(const char* name) {
        tree.dispatch(must("own_board"), {qel_core::EventKind::Key, qel_core::event::Key{.name = name}});
        qel_reactive::flush_now();
    }
    std::string text_of(std::string_view id) const {
        for (NodeId node : all_nodes(must(id))) {
            const auto* label = tree.props_as<qel_pieces::leaves::LabelProps>(node);
            if (label == nullptr) continue;
            std::string shown = label->text;
            for (const qel_core::AnyValue& update : tree.at(node).updates) {
                const auto* change = update.get_if<qel_pieces::leaves::LabelUpdate>();
                if (change == nullptr) continue;
                if (const auto* text = std::get_if<qel_pieces::leaves::LabelUpdate::TextOnly>(&change->change)) {
                    shown = text->text;
                }
            }
            return shown;
        }
        return "(no text)";
    }
    static Strings sounds() {
        Strings names;
        for (const Played& played : playing()) names.push_back(played.name);
        return names;
    }
};

TEST_F(BoardTest, AGamesOwnPanelsFollowTheBoardAndItsOwnSettingsDocumentIsKeptStored) {
    store("tally.settings", TallySettings{.shell = kSeen, .level = 3});
    store("tally.v1", Tally{.value = 5, .level = 3});
    on_fresh_thread([] {
        TallyScreen screen;
        screen.open_tally();
        ASSERT_EQ(screen.card(), BoardCard::Paused) << "the restored game";
        screen.press("board_resume");
        EXPECT_EQ(screen.text_of("own_status"), "value 5");
        EXPECT_EQ(screen.text_of("own_footer"), "level 3");
        screen.key("Enter");
        EXPECT_EQ(screen.text_of("own_status"), "value 6") << "the panel reads the model again";

        // The game's part of the document is stored when the game asks, the switches when they change.
        screen.key("r");
        screen.press("own_level");
        EXPECT_EQ(load<TallySettings>("tally.settings"), (TallySettings{.shell = kSeen, .level = 2}));
        EXPECT_EQ(screen.text_of("own_footer"), "level 2");
        screen.press("own_mute");
        GameSettings muted = kSeen;
        muted.sounds = false;
        EXPECT_EQ(load<TallySettings>("tally.settings"), (TallySettings{.shell = muted, .level = 2}));
        screen.close();
    });
    // Without its document the game opens on its rules, and the document is written at once, with
    // the level of the game stored on closing.
    remove_save("tally.settings");
    on_fresh_thread([] {
        TallyScreen screen;
        screen.open_tally();
        EXPECT_EQ(screen.card(), BoardCard::Help);
        EXPECT_EQ(load<TallySettings>("tally.settings"), (TallySettings{.shell = kSeen, .level = 2}));
        screen.close();
    });
}

TEST_F(BoardTest, TheCardCueSoundsOnEveryChangeOfCardBeforeTheSoundsOfTheHookThatAskedForIt) {
    store("tally.settings", TallySettings{.shell = kSeen, .level = 1});
    on_fresh_thread([] {
        TallyScreen screen;
        BoardGameSpec spec = tally_spec();
        spec.card_cue = BoardCue{.sound = kSelect, .volume = 1};
        screen.open_tally(std::move(spec));
        EXPECT_TRUE(TallyScreen::sounds().empty()) << "opening plays nothing";

        screen.key("p");
        EXPECT_EQ(screen.card(), BoardCard::Paused) << "a card the game asks for from a key";
        screen.key("Escape");
        EXPECT_EQ(screen.card(), BoardCard::None);
        EXPECT_EQ(TallyScreen::sounds(), (Strings{std::string(kSelect), std::string(kSelect)}));

        screen.key("r");
        ASSERT_TRUE(screen.shows("own_card"));
        screen.press("own_back");
        EXPECT_FALSE(screen.shows("own_card"));
        EXPECT_EQ(TallyScreen::sounds(), (Strings{std::string(kSelect), std::string(kSelect), std::string(kSelect),
                                                  std::string(kWarning), std::string(kSelect)}));
    });
}

// The pause card's own cue sounds whenever it opens (the button, Escape), never when it
// closes or another card opens.
TEST_F(BoardTest, ThePausedCueSoundsWhenThePauseCardOpensAndNeverElse) {
    store("tally.settings", TallySettings{.shell = kSeen, .level = 1});
    on_fresh_thread([] {
        TallyScreen screen;
        BoardGameSpec spec = tally_spec();
        spec.paused_cue = BoardCue{.sound = kSelect, .volume = 1};
        screen.open_tally(std::move(spec));

        screen.key("Escape");
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        screen.key("Escape");
        EXPECT_EQ(screen.card(), BoardCard::None);
        screen.tree.dispatch(screen.must("own_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        EXPECT_EQ(TallyScreen::sounds(), (Strings{std::string(kSelect), std::string(kSelect)}));
        screen.key("Escape");

        // Over the game's own card Escape opens nothing, and nothing sounds but the game's warning.
        screen.key("r");
        screen.key("Escape");
        EXPECT_TRUE(screen.shows("own_card"));
        screen.press("own_back");
        EXPECT_EQ(TallyScreen::sounds(), (Strings{std::string(kSelect), std::string(kSelect), std::string(kWarning)}));
        screen.close();
    });
}

}  // namespace
}  // namespace gamekit::board_game
