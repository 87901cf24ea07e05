#include "gamekit/board_game.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel/panic.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_test/fresh_thread.hpp"

namespace gamekit::board_game {
namespace {

using namespace gamekit::board_game::testing;  // NOLINT(google-build-using-namespace)
namespace prefs = qel_part_preferences;
namespace layout = qel_core::layout;
using qel_core::event::KeyPhase;
using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

std::string plain(std::string text) { return qel_localization::without_isolation_marks(std::move(text)); }

Tiles running_game(std::uint32_t players = 1) {
    Tiles saved;
    saved.players = players;
    saved.cells = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    saved.seed = 99;
    saved.best = 7;
    return saved;
}

Tiles finished_game() {
    Tiles saved = running_game();
    saved.cells.assign(9, 1);
    return saved;
}

// Opening ------------------------------------------------------------------------------------------

TEST_F(BoardTest, OpeningRestoresAUsableSaveOrStartsANewGameFromTheSeed) {
    struct Case {
        const char* name;
        std::optional<std::string> settings;  // stored text
        std::optional<std::string> save;      // stored text
        std::uint32_t players;
        BoardCard card;
        bool restored;
        bool save_stays;  // the stored save text is still there, unchanged
    };
    std::string seen = *qel_json::write(kSeen);
    std::string running = *qel_json::write(running_game());
    const Case cases[] = {
        {"first opening", std::nullopt, std::nullopt, 1, BoardCard::Help, false, false},
        {"first opening with a save", std::nullopt, running, 1, BoardCard::Help, true, true},
        {"a game in progress", seen, running, 1, BoardCard::Paused, true, true},
        {"a finished game", seen, *qel_json::write(finished_game()), 1, BoardCard::GameOver, true, true},
        {"no save", seen, std::nullopt, 1, BoardCard::None, false, false},
        {"another player count", seen, running, 2, BoardCard::None, false, true},
        {"rejected by the game", seen, R"({"cells":[1],"players":1,"turn":0,"seed":1,"level":0,"best":0,"moving":0.0})",
         1, BoardCard::None, false, true},
        {"a save that does not read", seen, "{not json", 1, BoardCard::None, false, false},
        {"settings that do not read", "[]", running, 1, BoardCard::Help, true, true},
    };
    for (const Case& c : cases) {
        prefs::remove("save.tiles.settings");
        prefs::remove("save.tiles.v1");
        prefs::set("save.other.v1", "\"kept\"");
        if (c.settings) prefs::set("save.tiles.settings", *c.settings);
        if (c.save) prefs::set("save.tiles.v1", *c.save);
        on_fresh_thread([&] {
            set_fixed_seed(40);
            OpenScreen screen;
            screen.open(c.players);
            EXPECT_EQ(screen.card(), c.card) << c.name;
            EXPECT_EQ(screen.scrim_shows(), c.card != BoardCard::None) << c.name;

            screen.resize_board(300, 300);
            ASSERT_TRUE(screen.game->drawn) << c.name;
            if (c.restored) {
                Tiles expected = c.card == BoardCard::GameOver ? finished_game() : running_game();
                EXPECT_EQ(screen.game->drawn->cells, expected.cells) << c.name;
                EXPECT_EQ(screen.game->drawn->seed, 99u) << c.name;
            } else {
                EXPECT_EQ(screen.game->drawn->claimed(), 0u) << c.name;
                EXPECT_EQ(screen.game->drawn->seed, 41u) << c.name << ": the fixed seed with its lowest bit set";
                EXPECT_EQ(screen.game->drawn->players, c.players) << c.name;
            }
            // The instructions count as shown from the first opening on; nothing else stored is lost.
            EXPECT_EQ(load<GameSettings>("tiles.settings"), kSeen) << c.name;
            EXPECT_EQ(prefs::get("save.other.v1"), std::optional<std::string>("\"kept\"")) << c.name;
            std::optional<std::string> expected_save = c.save_stays ? c.save : std::nullopt;
            EXPECT_EQ(prefs::get("save.tiles.v1"), expected_save) << c.name;
            screen.tree.requests.clear();
        });
    }
}

TEST_F(BoardTest, SwitchesComeFromTheSettingsOrTheAppWideDefaults) {
    prefs::set("save.tiles.settings", R"({"sounds":false,"vibrations":false,"instructions_shown":true})");
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        EXPECT_EQ(load<GameSettings>("tiles.settings"),
                  (GameSettings{.sounds = false, .vibrations = false, .instructions_shown = true}));
    });
    prefs::remove("save.tiles.settings");
    prefs::set("games.sounds", "false");
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        EXPECT_EQ(load<GameSettings>("tiles.settings"),
                  (GameSettings{.sounds = false, .vibrations = true, .instructions_shown = true}));
    });
}

// Layout -------------------------------------------------------------------------------------------

TEST_F(BoardTest, TheBoardFillsTheScreenUnderItsPauseButtonOnTheAccent) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.game->alignment = layout::Alignment::Bottom;
        screen.open();

        const auto* root_props = screen.tree.props_as<qel_pieces::decorators::ContainerProps>(screen.root);
        ASSERT_TRUE(root_props);
        EXPECT_EQ(root_props->background,
                  std::optional(qel_pieces::decorators::Paint(Rgba{32.0 / 255.0, 38.0 / 255.0, 55.0 / 255.0, 1})));
        auto root_layout = std::dynamic_pointer_cast<layout::OverlayLayout>(screen.at(screen.root).layout);
        ASSERT_TRUE(root_layout);
        EXPECT_FALSE(root_layout->first_sizes);
        EXPECT_EQ(root_layout->alignment, layout::Alignment::Center);

        std::vector<NodeId> layers = screen.layers();
        ASSERT_EQ(layers.size(), 4u);
        // The board's id is on its canvas, under the area's first child.
        EXPECT_EQ(screen.must("tiles_board"), screen.board_canvas());
        EXPECT_EQ(screen.at(screen.must("tiles_board")).parent, screen.tree.children_of(layers[0]).front());
        auto area = std::dynamic_pointer_cast<layout::OverlayLayout>(screen.at(layers[0]).layout);
        ASSERT_TRUE(area);
        EXPECT_TRUE(area->first_sizes);
        EXPECT_EQ(area->alignment, layout::Alignment::Bottom);
        std::vector<NodeId> parts = screen.tree.children_of(layers[0]);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_TRUE(screen.at(parts[0]).hints.fill_width);
        EXPECT_TRUE(screen.at(parts[0]).hints.fill_height);
        EXPECT_TRUE(screen.at(screen.board_canvas()).gestures.contains(qel_core::gesture::GestureKind::Touches));

        // The pause button: 44 × 44 inside padding 6.
        auto padding = std::dynamic_pointer_cast<layout::PaddingLayout>(screen.at(parts[1]).layout);
        ASSERT_TRUE(padding);
        EXPECT_EQ(padding->insets, (layout::EdgeInsets{6, 6, 6, 6}));
        NodeId pause = screen.must("tiles_pause");
        EXPECT_EQ(screen.at(pause).kind, "qel.canvas");
        EXPECT_EQ(screen.at(pause).accessibility.label, std::optional<std::string>("Pause"));
        auto frame =
            std::dynamic_pointer_cast<layout::FrameLayout>(screen.at(screen.tree.children_of(parts[1])[0]).layout);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, std::optional(44.0));
        EXPECT_EQ(frame->height, std::optional(44.0));
    });
}

TEST_F(BoardTest, ThePartyTopBarCarriesThePauseButtonAndTheStatusRowFollowsTheGame) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        BoardGameSpec spec = tiles_spec();
        spec.top_bar = TopBar::Party;
        spec.status = {StatusCell{label_gk_score(), qel_pieces::ElementId::from_static("tiles_claimed")}};
        screen.open(2, std::move(spec));
        NodeId board = screen.board_canvas();
        // The pause button is the top bar's, not over the board.
        for (NodeId node : screen.all_nodes(*screen.at(screen.must("tiles_board")).parent)) {
            EXPECT_NE(screen.at(node).element_id, std::optional<std::string>("tiles_pause"));
        }
        // Gives every canvas but the board a size, so each draws; answers the colours the title was drawn in.
        auto title_colours = [&] {
            std::vector<Rgba> colours;
            for (NodeId node : screen.all_nodes(screen.root)) {
                if (screen.at(node).kind != "qel.canvas" || node == board) continue;
                screen.tree.set_frame(node, {0, 0, 240, 40});
                screen.tree.dispatch(node, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{240, 40}});
            }
            qel_reactive::flush_now();
            for (NodeId node : screen.all_nodes(screen.root)) {
                const auto* list = screen.at(node).draw_commands.get_if<canvas::DrawCommands>();
                if (list == nullptr) continue;
                for (const canvas::DrawCommand& command : *list) {
                    const auto* text = command.get_if<canvas::DrawText>();
                    if (text && plain(text->text) == "Instructions") colours.push_back(text->color);
                }
            }
            return colours;
        };
        EXPECT_EQ(title_colours(), std::vector<Rgba>{PLAYER_COLORS[0]});
        NodeId claimed = screen.must("tiles_claimed");
        EXPECT_EQ(screen.at(claimed).accessibility.value, std::optional<std::string>("0"));

        screen.resize_board(300, 300);
        screen.tap_board(10, 10);
        EXPECT_EQ(title_colours(), std::vector<Rgba>{PLAYER_COLORS[1]});
        EXPECT_EQ(screen.at(claimed).accessibility.value, std::optional<std::string>("1"));

        screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Paused);
    });
}

TEST(PauseButtonGlyph, AWhiteDiscWithABlueGreyCross) {
    for (double size : {44.0, 0.0}) {
        canvas::Painter painter;
        chrome::pause_button_glyph(painter, size, size);
        ASSERT_EQ(painter.commands.size(), 3u);
        const auto* disc = painter.commands[0].get_if<canvas::Fill>();
        ASSERT_TRUE(disc);
        double c = size / 2;
        EXPECT_EQ(disc->shape, canvas::Shape::ellipse(c - 18, c - 18, 36, 36));
        EXPECT_EQ(disc->paint, canvas::Paint(Rgba{1, 1, 1, 1}));
        const auto* stroke = painter.commands[1].get_if<canvas::Stroke>();
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->paint, canvas::Paint(Rgba{157.0 / 255.0, 188.0 / 255.0, 208.0 / 255.0, 1}));
        EXPECT_DOUBLE_EQ(stroke->style.width, 2.4);
    }
}

TEST_F(BoardTest, ThePauseButtonPausesOnlyARunningGame) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        EXPECT_EQ(screen.game->log, Strings{"release"});

        screen.press("board_settings");
        EXPECT_EQ(screen.card(), BoardCard::Settings);
        // The scrim absorbs such a tap on screen; even when one gets through, the card stays.
        screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Settings);
    });
}

// Drawing ------------------------------------------------------------------------------------------

TEST_F(BoardTest, TheBoardDrawsTheModelAtItsSizeWithTheImagesAndDescribesIt) {
    store("tiles.settings", kSeen);
    store("tiles.v1", running_game());
    on_fresh_thread([] {
        OpenScreen screen;
        BoardGameSpec spec = tiles_spec();
        spec.images = {"art/none.png"};
        screen.open(1, std::move(spec));
        screen.press("board_resume");
        NodeId board = screen.board_canvas();

        screen.resize_board(300, 150);
        canvas::DrawCommands drawn = screen.tree.at(board).draw_commands.get_if<canvas::DrawCommands>()
                                         ? *screen.tree.at(board).draw_commands.get_if<canvas::DrawCommands>()
                                         : canvas::DrawCommands{};
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[1].get_if<canvas::Fill>()->shape, canvas::Shape::rect(100, 50, 100, 50));
        // The spec's image (missing, so empty for good) then the game's extra image.
        EXPECT_EQ(screen.game->drawn_images, 2u);
        // The board's label is the title; its value the game's description, kept current.
        EXPECT_EQ(plain(*screen.at(board).accessibility.label), "Instructions");
        EXPECT_EQ(plain(*screen.at(board).accessibility.value), "Player 2");

        screen.tap_board(290, 140);
        EXPECT_EQ(screen.game->drawn->claimed(), 3u);
        EXPECT_EQ(plain(*screen.at(board).accessibility.value), "Player 3");
    });
}

// Touch input --------------------------------------------------------------------------------------

TEST_F(BoardTest, TouchesReachTheGameAsFractionsOfTheBoardOnlyWhileNoCardShows) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        // No size yet: skipped, and the lifted finger is not left tracked.
        screen.tap_board(10, 10);
        EXPECT_TRUE(screen.game->log.empty());

        screen.resize_board(300, 150);
        screen.touch({{7, 150, 75, TouchPhase::Began}, {7, 160, 80, TouchPhase::Moved}});
        screen.touch({{7, 160, 80, TouchPhase::Ended}});
        EXPECT_EQ(screen.game->log, (Strings{"pointer 0 0.5 0.5 300 150", "pointer 1 0.533333 0.533333 300 150",
                                             "pointer 3 0.533333 0.533333 300 150"}));
        EXPECT_EQ(screen.game->drawn->cells[4], 1u);

        // A finger held down while a card opens no longer reaches the game, even after the card.
        screen.touch({{8, 10, 10, TouchPhase::Began}});
        screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
        screen.game->log.clear();
        screen.touch({{8, 20, 20, TouchPhase::Moved}});
        EXPECT_TRUE(screen.game->log.empty()) << "a card is up";
        screen.press("board_resume");
        screen.touch({{8, 20, 20, TouchPhase::Moved}, {8, 20, 20, TouchPhase::Ended}});
        EXPECT_EQ(screen.game->log, Strings{"release"}) << "the held finger is no longer tracked";
    });
}

TEST_F(BoardTest, KeysReachTheGameWhileNoCardShowsAndEscapeTogglesThePauseCard) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        auto key = [&](const char* name, KeyPhase phase = KeyPhase::Pressed) {
            screen.tree.dispatch(screen.board_canvas(), qel_core::NativeEvent::key(name, 0, phase));
            qel_reactive::flush_now();
        };
        EXPECT_TRUE(screen.tree.at(screen.board_canvas()).focusable) << "keys need the focus";
        key("Enter");
        key("Enter", KeyPhase::Released);
        key("ArrowLeft", KeyPhase::Repeated);
        EXPECT_EQ(screen.game->log, (Strings{"key Enter", "key ArrowLeft"}));
        EXPECT_EQ(screen.game->drawn->cells[0], 1u) << "the board was drawn again after the key";

        key("Escape");
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        screen.game->log.clear();
        key("Enter");
        EXPECT_EQ(screen.game->log, Strings{}) << "a card is up";
        key("Escape");
        EXPECT_EQ(screen.card(), BoardCard::None);
    });
}

TEST_F(BoardTest, ASecondFingerReachesOnlyAMultiTouchGame) {
    struct Case {
        const char* name;
        bool multi_touch;
        Strings expected;
    };
    const Case cases[] = {
        {"one finger at a time",
         false,
         {"pointer 0 0.1 0.1 300 300", "pointer 3 0.1 0.1 300 300", "pointer 0 0.9 0.9 300 300"}},
        {"every finger",
         true,
         {"pointer 0 0.1 0.1 300 300", "pointer 0 0.5 0.5 300 300", "pointer 3 0.1 0.1 300 300",
          "pointer 0 0.9 0.9 300 300"}},
    };
    store("tiles.settings", kSeen);
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            OpenScreen screen;
            screen.game->touch_all = c.multi_touch;
            screen.open(2);
            screen.resize_board(300, 300);
            screen.touch({{1, 30, 30, TouchPhase::Began}});
            screen.touch({{2, 150, 150, TouchPhase::Began}});  // while the first is held
            screen.touch({{1, 30, 30, TouchPhase::Ended}});
            screen.touch({{3, 270, 270, TouchPhase::Began}});  // the next touch-down after the release
            EXPECT_EQ(screen.game->log, c.expected) << c.name;
        });
    }
}

// Frames -------------------------------------------------------------------------------------------

TEST_F(BoardTest, FramesStepTheGameOnlyWhileItMovesAndAtMostATenthOfASecond) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.resize_board(300, 300);
        EXPECT_FALSE(screen.tree.wants_frames()) << "a game at rest asks for no frames";

        screen.tap_board(10, 10);  // starts 0.3 seconds of animation
        ASSERT_TRUE(screen.tree.wants_frames());
        screen.game->log.clear();
        screen.tree.frame(1.0);
        screen.tree.frame(1.05);
        screen.tree.frame(3.0);  // a stalled frame counts 0.1
        screen.tree.frame(3.2);  // 0.2 late: 0.1 again
        screen.tree.frame(3.3);  // the animation is over
        EXPECT_EQ(screen.game->log, (Strings{"tick 0", "tick 0.05", "tick 0.1", "tick 0.1", "tick 0.1"}));
        EXPECT_FALSE(screen.tree.wants_frames());
        screen.tree.frame(3.4);
        EXPECT_EQ(screen.game->log.size(), 5u);

        // A card stops the frames; closing it starts them again.
        screen.tap_board(150, 10);
        screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
        EXPECT_FALSE(screen.tree.wants_frames());
        screen.press("board_resume");
        EXPECT_TRUE(screen.tree.wants_frames());
    });
}

TEST_F(BoardTest, AFinishedGameShowsItsCardAfterOneAndAHalfSecondsOfFrameTime) {
    store("tiles.settings", kSeen);
    Tiles almost = running_game();
    almost.cells = {1, 1, 1, 1, 1, 1, 1, 1, 0};
    store("tiles.v1", almost);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.press("board_resume");
        screen.resize_board(300, 300);
        screen.tap_board(290, 290);
        double t = 0;
        screen.tree.frame(t);
        for (int i = 0; i < 14; ++i) screen.tree.frame(t += 0.1);
        EXPECT_EQ(screen.card(), BoardCard::None) << "1.4 seconds";
        EXPECT_TRUE(screen.tree.wants_frames()) << "a finished game keeps animating";
        screen.tree.frame(t += 1.0);  // counts 0.1 only
        screen.tree.frame(t += 0.1);
        EXPECT_EQ(screen.card(), BoardCard::GameOver);
        EXPECT_FALSE(screen.tree.wants_frames());
    });
}

// Cues ---------------------------------------------------------------------------------------------

// A context of its own for the cue table: sounds are all that `play_cues` reads.
std::shared_ptr<BoardContext> cue_context(std::vector<std::string_view> sounds, bool enabled) {
    auto context = std::make_shared<BoardContext>();
    context->spec.sounds = std::move(sounds);
    context->sounds = qel_reactive::Signal<bool>(enabled);
    return context;
}

TEST_F(BoardTest, CuesPlayTheSoundTheyNameAtTheirVolumeOnlyWhenSoundsAreOn) {
    struct Case {
        const char* name;
        BoardCue cue;
        float volume;
    };
    const Case cases[] = {
        {"at the default volume", {kFourSounds[0]}, 0.6f},
        {"at its own volume", {kFourSounds[3], 0.7}, 0.7f},
        {"a loud one capped", {kFourSounds[1], 3}, 1.0f},
    };
    on_fresh_thread([&] {
        test::UiLoop::fresh();
        for (const Case& c : cases) {
            qel_part_sound::reset();
            auto context = cue_context(kFourSounds, true);
            std::vector<BoardCue> cues{c.cue};
            play_cues(*context, cues);
            EXPECT_EQ(playing(), (std::vector<Played>{at(c.cue.sound, c.volume)})) << c.name;
        }

        qel_part_sound::reset();
        auto silent = cue_context(kFourSounds, false);
        std::vector<BoardCue> all{{kFourSounds[0]}, {kFourSounds[1], 0.5, true}};
        play_cues(*silent, all);
        EXPECT_TRUE(playing().empty());
        // A cue without a sound, and one whose volume is not a number, play nothing.
        auto context = cue_context(kFourSounds, true);
        std::vector<BoardCue> broken{{{}, 1}, {kFourSounds[2], std::nan("")}};
        play_cues(*context, broken);
        EXPECT_TRUE(playing().empty());
    });
}

TEST_F(BoardTest, RateLimitedCuesShareOneLimiter) {
    on_fresh_thread([] {
        test::UiLoop::fresh();
        double now = 100.0;
        set_cue_clock([&now] { return now; });
        auto context = cue_context(kFourSounds, true);
        // Within 65 milliseconds of each other: only the first plays, and the others do not count.
        std::vector<BoardCue> burst{{kFourSounds[0], 0.5, true},
                                    {kFourSounds[3], 0.5, true},
                                    {kFourSounds[2], 0.5, true},
                                    {kFourSounds[0], 0.5, true},
                                    {kFourSounds[1]}};
        play_cues(*context, burst);
        EXPECT_EQ(playing(), (std::vector<Played>{at(kFourSounds[0], 0.5f), at(kFourSounds[1], 0.6f)}));

        // Still inside the interval, then past it.
        qel_part_sound::reset();
        now = 100.06;
        std::vector<BoardCue> soon{{kFourSounds[3], 0.3, true}};
        play_cues(*context, soon);
        EXPECT_TRUE(playing().empty());
        now = 100.07;
        play_cues(*context, soon);
        EXPECT_EQ(playing(), (std::vector<Played>{at(kFourSounds[3], 0.3f)}));
        set_cue_clock({});
    });
}

TEST_F(BoardTest, TouchCuesFollowTheSoundSwitchOfTheSettingsCard) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.resize_board(300, 300);
        qel_part_sound::reset();
        screen.tap_board(10, 10);
        EXPECT_EQ(playing(), (std::vector<Played>{at(kFourSounds[0], 0.6f)}));

        screen.tree.dispatch(screen.must("tiles_pause"), qel_core::NativeEvent::tap(22, 22));
        screen.press("board_settings");
        std::optional<NodeId> toggle;
        for (NodeId node : screen.all_nodes(screen.root)) {
            if (screen.at(node).kind == "qel.toggle" && !toggle) toggle = node;
        }
        ASSERT_TRUE(toggle);
        screen.tree.dispatch(*toggle, {qel_core::EventKind::SwitchFlipped, false});
        qel_reactive::flush_now();
        EXPECT_EQ(load<GameSettings>("tiles.settings"),
                  (GameSettings{.sounds = false, .vibrations = true, .instructions_shown = true}));
        screen.press("board_settings_done");
        screen.press("board_resume");

        qel_part_sound::reset();
        screen.tap_board(150, 150);
        EXPECT_EQ(screen.game->drawn->claimed(), 2u);
        EXPECT_TRUE(playing().empty());
    });
}

// Hooks --------------------------------------------------------------------------------------------

TEST_F(BoardTest, TheAppResigningActivePausesAndSavesTheClosingScreenSavesOnceMore) {
    store("tiles.settings", kSeen);
    on_fresh_thread([] {
        namespace lifecycle = qel_core::lifecycle;
        OpenScreen screen;
        screen.open();
        screen.resize_board(300, 300);
        screen.tap_board(10, 10);
        EXPECT_EQ(load<Tiles>("tiles.v1"), std::nullopt) << "moves are not written at once";

        lifecycle::emit(lifecycle::Phase::WillResignActive);
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        std::optional<Tiles> saved = load<Tiles>("tiles.v1");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->claimed(), 1u);

        // With a card up the card stays, and the game is written again.
        screen.press("board_settings");
        prefs::remove("save.tiles.v1");
        lifecycle::emit(lifecycle::Phase::WillResignActive);
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Settings);
        EXPECT_TRUE(load<Tiles>("tiles.v1"));

        screen.press("board_settings_done");
        screen.press("board_resume");
        screen.tap_board(150, 150);
        screen.close();
        saved = load<Tiles>("tiles.v1");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->claimed(), 2u);
        EXPECT_EQ(find_reset_hook("tiles.v1"), nullptr);
        prefs::remove("save.tiles.v1");
        suspend_open_games();
        EXPECT_EQ(load<Tiles>("tiles.v1"), std::nullopt) << "no hook outlives the screen";
    });
}

TEST_F(BoardTest, ClearingRecordsReachesTheOpenGameSoItDoesNotWriteThemBack) {
    store("tiles.settings", kSeen);
    store("tiles.v1", running_game());
    on_fresh_thread([] {
        OpenScreen screen;
        screen.open();
        screen.resize_board(300, 300);
        EXPECT_EQ(screen.game->drawn->best, 7u);
        EXPECT_TRUE(notify_reset("tiles.v1"));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.game->drawn->best, 0u) << "redrawn with the records cleared";
        screen.close();
        EXPECT_EQ(load<Tiles>("tiles.v1")->best, 0u);
    });
}

TEST_F(BoardTest, ARecordsResetOfItsOwnKeyReachesTheOpenGameAndTheSaveKeysStaysThePauseOne) {
    store("tiles.settings", kSeen);
    store("tiles.v1", running_game());
    on_fresh_thread([] {
        OpenScreen screen;
        BoardGameSpec spec = tiles_spec();
        spec.reset_key = "tiles.records";
        screen.open(1, std::move(spec));
        screen.resize_board(300, 300);
        EXPECT_FALSE(notify_reset("tiles.v1")) << "the save key carries no reset hook then";
        EXPECT_TRUE(notify_reset("tiles.records"));
        qel_reactive::flush_now();
        EXPECT_EQ(screen.game->drawn->best, 0u) << "redrawn with the records cleared";
        suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(screen.card(), BoardCard::Paused) << "the pause hook stays under the save key";
        screen.close();
        EXPECT_EQ(find_reset_hook("tiles.records"), nullptr);
    });
}

}  // namespace
}  // namespace gamekit::board_game
