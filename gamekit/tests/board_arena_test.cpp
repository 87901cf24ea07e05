#include "gamekit/arena.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.hpp"
#include "gamekit/documents.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "field_board", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "field_pause", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "field_help_done", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "field_level_card", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "field_best", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "field_level", false);

namespace gamekit::board_game {
namespace {

using namespace gamekit::board_game::testing;  // NOLINT(google-build-using-namespace)
using arena::Fit;
using arena::FixedStep;
using arena::Point;
using arena::Size;
using qel_core::event::HoverPhase;
using qel_core::event::KeyPhase;
using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fitting and stepping ----------------------------------------------------------------------------

TEST(ArenaFit, TheWholeFieldFitsCentredAndPointsMapBack) {
    struct Case {
        const char* name;
        Size field;
        Size canvas;
        Fit fit;
    };
    const std::vector<Case> cases = {
        {"bars above and below", {100, 50}, {300, 300}, {3, 0, 75}},
        {"bars at the sides", {100, 50}, {400, 100}, {2, 100, 0}},
        {"the same shape", {100, 50}, {50, 25}, {0.5, 0, 0}},
        {"no canvas yet", {100, 50}, {0, 0}, {}},
        {"an empty field", {0, 50}, {300, 300}, {}},
        {"a size that is not a number", {100, 50}, {kNaN, 300}, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Fit fit = arena::contain(each.field, each.canvas);
        EXPECT_EQ(fit, each.fit);
        Point field_point{40, 20};
        EXPECT_EQ(fit.to_field(fit.to_canvas(field_point)), field_point);
    }
    EXPECT_EQ((Fit{0, 5, 5}.to_field({7, 8})), (Point{7, 8})) << "no scale: the point as it is";
}

TEST(FixedStep, StepsOfTheGamesLengthLeaveTheRestForTheNextFrame) {
    FixedStep clock(0.25);
    std::vector<double> steps;
    auto record = [&](double dt) {
        steps.push_back(dt);
        return true;
    };
    EXPECT_EQ(clock.run(0.1, record), 0u);
    EXPECT_EQ(clock.run(2.0, record), 0u) << "a stall counts 0.1";
    EXPECT_EQ(clock.run(0.05, record), 1u);
    EXPECT_NEAR(clock.leftover(), 0.0, 1e-12);
    EXPECT_EQ(clock.run(-1, record), 0u);
    EXPECT_EQ(clock.run(kNaN, record), 0u);
    EXPECT_EQ(clock.leftover(), clock.leftover()) << "nothing added: still a number";
    clock.run(0.1, record);
    EXPECT_NEAR(clock.alpha(), 0.4, 1e-12);
    EXPECT_EQ(steps, (std::vector<double>{0.25}));

    // A step that ends the game is the frame's last; the time not stepped stays.
    FixedStep fine(0.01);
    std::size_t taken = fine.run(0.1, [&](double) { return false; });
    EXPECT_EQ(taken, 1u);
    EXPECT_NEAR(fine.leftover(), 0.09, 1e-12);

    // No length: one step of the frame's whole time, capped, nothing left.
    FixedStep per_frame;
    steps.clear();
    per_frame.run(0.016, record);
    per_frame.run(3.0, record);
    per_frame.run(-1, record);
    EXPECT_EQ(steps, (std::vector<double>{0.016, 0.1, 0}));
    EXPECT_EQ(per_frame.leftover(), 0);
}

// The screen --------------------------------------------------------------------------------------

struct Field {
    double width = 0;
    double height = 0;
    std::uint32_t version = 0;
    std::uint32_t steps = 0;
    bool over = false;
    // The next step ends the game.
    bool ending = false;
    bool blocked = false;
    // Frames of motion left that run on under a card.
    std::uint32_t settling = 0;

    static constexpr auto json_record() {
        return qel_json::record(
            qel_json::required("width", &Field::width), qel_json::required("height", &Field::height),
            qel_json::required("version", &Field::version), qel_json::required("steps", &Field::steps),
            qel_json::required("over", &Field::over), qel_json::required("ending", &Field::ending),
            qel_json::required("blocked", &Field::blocked));
    }
    friend bool operator==(const Field&, const Field&) = default;
};

constexpr BoardCard kLevelCard = game_card(0);

// A game on a field of its own (100 × 50) or following the canvas, in two layers, stepping 0.25 s at a
// time; Enter bumps the lower layer's version, "o" has the next step end the game (whose card is the
// game's own), "b" stops the pause button and Escape from pausing.
class FieldGame final : public BoardGame<Field, Field> {
public:
    std::optional<Size> field = Size{100, 50};
    double step = 0.25;
    mutable Strings log;
    mutable std::optional<BoardView> view;
    // "c" has the next step ask for the level card, with a cue carrying a whole effect.
    mutable bool asking = false;
    mutable std::optional<BoardCard> asked;

    Field to_save(const Field& model) const override { return model; }
    Field from_save(Field document) const override { return document; }
    bool is_valid(const Field&) const override { return true; }
    std::uint32_t player_count(const Field&) const override { return 1; }
    bool is_over(const Field& model) const override { return model.over; }
    Field new_game(std::uint32_t, std::uint64_t) const override { return {}; }
    std::optional<Size> arena(const Field&) const override { return field; }
    void resize(Field& model, double width, double height) const override {
        log.push_back("resize " + TilesGame::number(width) + " " + TilesGame::number(height));
        model.width = width;
        model.height = height;
    }
    double step_length() const override { return step; }
    void draw_layer(const Field& model, std::size_t layer, const BoardImages&, const BoardView& shown,
                    canvas::Painter& painter) const override {
        log.push_back("draw " + std::to_string(layer));
        if (layer == 1) view = shown;
        canvas::fill(painter, canvas::Shape::rect(0, 0, model.width, model.height), Rgba{1, 1, 1, 1});
    }
    std::uint64_t layer_version(const Field& model, std::size_t) const override { return model.version; }
    std::vector<BoardCue> pointer(Field&, TouchPhase, double x, double y, double width, double height) const override {
        log.push_back("touch " + TilesGame::number(x) + " " + TilesGame::number(y) + " " + TilesGame::number(width) +
                      " " + TilesGame::number(height));
        return {};
    }
    std::vector<BoardCue> pointer_event(Field&, const BoardPointer& pointer, BoardCard shown) const override {
        log.push_back("mouse " + std::to_string(static_cast<int>(pointer.kind)) + " " + TilesGame::number(pointer.x) +
                      " " + TilesGame::number(pointer.y) + " card " + std::to_string(static_cast<int>(shown)));
        if (pointer.kind == BoardPointer::Kind::Drag) {
            log.push_back("offset " + TilesGame::number(pointer.dx) + " " + TilesGame::number(pointer.dy));
        }
        if (pointer.kind == BoardPointer::Kind::Tap && asking) {
            asking = false;
            asked = kLevelCard;
        }
        return {};
    }
    std::vector<BoardCue> tick(Field& model, double dt) const override {
        log.push_back("tick " + TilesGame::number(dt));
        ++model.steps;
        if (model.ending) model.over = true;
        if (!asking) return {};
        asking = false;
        asked = kLevelCard;
        return {BoardCue{
            .sound = {},
            .volume = 1,
            .effect = SoundEffect{.path = "sounds/shared/success.wav", .haptic_pattern = {{0, 3}}, .volume = 0.4f}}};
    }
    std::optional<BoardCard> take_card(Field&) const override { return std::exchange(asked, std::nullopt); }
    std::vector<BoardCue> touches(Field&, std::span<const qel_core::event::TouchPoint> points) const override {
        std::string entry = "fingers";
        for (const qel_core::event::TouchPoint& point : points) {
            entry += " " + std::to_string(point.id) + "@" + TilesGame::number(point.x) + "," +
                     TilesGame::number(point.y) + ":" + std::to_string(static_cast<int>(point.phase));
        }
        log.push_back(entry);
        return {};
    }
    std::vector<BoardCue> key(Field& model, const qel_core::event::Key& key) const override {
        if (key.phase == KeyPhase::Released) {
            log.push_back("key up " + key.name);
            return {};
        }
        log.push_back("key " + key.name);
        if (key.name == "Enter") ++model.version;
        if (key.name == "o") model.ending = true;
        if (key.name == "b") model.blocked = !model.blocked;
        if (key.name == "s") model.settling = 2;
        if (key.name == "c") asking = true;
        return {};
    }
    bool needs_frames(const Field&) const override { return true; }
    bool settles(const Field& model) const override { return model.settling > 0; }
    void settle(Field& model, double dt) const override {
        log.push_back("settle " + TilesGame::number(dt));
        --model.settling;
    }
    BoardCard result_card(const Field&) const override { return kLevelCard; }
    double result_delay() const override { return 0; }
    bool pauses(const Field& model, PauseCause cause) const override {
        return cause == PauseCause::App || !model.blocked;
    }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        if (card != kLevelCard) return std::nullopt;
        std::uint32_t steps = screen.read<Field>([](const Field& model) { return model.steps; });
        std::vector<BoxedPiece> rows;
        rows.push_back(cards::button(
            {label_gk_play_again(), cards::kBlue, qel_pieces::ElementId::from_static("board_new_game"), [screen] {
                 screen.change<Field>([](Field& model) { model.over = false; });
                 screen.show(BoardCard::None);
             }}));
        log.push_back("level card after " + std::to_string(steps) + " steps");
        return chrome::card(std::move(rows), 8, qel_pieces::ElementId::from_static("field_level_card"));
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }

    std::size_t count(const std::string& entry) const {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
    }
};

BoardGameSpec field_spec() {
    BoardGameSpec spec = tiles_spec();
    spec.board_id = qel_pieces::ElementId::from_static("field_board");
    spec.pause_id = qel_pieces::ElementId::from_static("field_pause");
    spec.help_done_id = qel_pieces::ElementId::from_static("field_help_done");
    spec.save_key = "field.v1";
    spec.settings_key = "field.settings";
    spec.layers = 2;
    return spec;
}

// The screen with the field game in place of the tiles.
struct FieldScreen : OpenScreen {
    std::shared_ptr<FieldGame> field = std::make_shared<FieldGame>();

    void open_field(BoardGameSpec spec = field_spec()) {
        root = qel_reactive::with_owner(page,
                                        [&] { return qel_pieces::build(screen(1, std::move(spec), field), window); });
        qel_reactive::flush_now();
    }
    NodeId canvas() const { return must("field_board"); }
    void resize(double width, double height) {
        tree.set_frame(canvas(), {0, 0, width, height});
        tree.dispatch(canvas(), {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
        qel_reactive::flush_now();
    }
    void key(const char* name) {
        tree.dispatch(canvas(), {qel_core::EventKind::Key, qel_core::event::Key{.name = name}});
        qel_reactive::flush_now();
    }
    void pause_tap() {
        tree.dispatch(must("field_pause"), qel_core::NativeEvent::tap(22, 22));
        qel_reactive::flush_now();
    }
};

TEST_F(BoardTest, AFieldOfItsOwnIsFittedAndTouchesArriveInFieldUnits) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        screen.open_field();
        screen.resize(300, 300);
        ASSERT_TRUE(screen.field->view);
        EXPECT_EQ(screen.field->view->fit, (Fit{3, 0, 75})) << "bars above and below the field";
        EXPECT_EQ(screen.field->view->width, 300);
        screen.field->log.clear();
        screen.tree.dispatch(
            screen.canvas(),
            {qel_core::EventKind::Touches,
             qel_core::event::Touches{{{1, 150, 150, TouchPhase::Began}, {1, 30, 90, TouchPhase::Ended}}}});
        qel_reactive::flush_now();
        EXPECT_EQ(screen.field->log[0], "touch 0.5 0.5 100 50");
        EXPECT_EQ(screen.field->log[1], "touch 0.1 0.1 100 50");
    });
}

TEST_F(BoardTest, AFingersBoardHearsEveryPointOfAnEventAtOnceAndHeldKeysAreLetGo) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        BoardGameSpec spec = field_spec();
        spec.input = BoardInput::Fingers;
        spec.key_releases = true;
        screen.open_field(std::move(spec));
        auto fingers = [&](std::vector<qel_core::event::TouchPoint> points) {
            screen.tree.dispatch(screen.canvas(),
                                 {qel_core::EventKind::Touches, qel_core::event::Touches{std::move(points)}});
            qel_reactive::flush_now();
        };
        // Before the board has a size nothing is taken.
        fingers({{4, 10, 10, TouchPhase::Began}});
        EXPECT_EQ(screen.field->count("fingers 4@10,10:0"), 0u);
        screen.resize(300, 300);
        screen.field->log.clear();
        fingers({{1, 150, 150, TouchPhase::Began}, {2, 30, 90, TouchPhase::Moved}});
        EXPECT_EQ(screen.field->log.front(), "fingers 1@50,25:0 2@10,5:1") << "both fingers, in field units";
        screen.key("d");
        screen.tree.dispatch(screen.canvas(), {qel_core::EventKind::Key,
                                               qel_core::event::Key{.name = "d", .phase = KeyPhase::Released}});
        screen.tree.dispatch(screen.canvas(), {qel_core::EventKind::Key,
                                               qel_core::event::Key{.name = "Escape", .phase = KeyPhase::Released}});
        qel_reactive::flush_now();
        EXPECT_EQ(screen.field->count("key up d"), 1u);
        EXPECT_EQ(screen.field->count("key up Escape"), 0u) << "Escape's release is the screen's";
        screen.pause_tap();
        screen.field->log.clear();
        fingers({{1, 150, 150, TouchPhase::Ended}});
        EXPECT_EQ(screen.field->count("fingers 1@50,25:3"), 0u) << "no finger under a card";
    });
}

TEST_F(BoardTest, AFieldThatFollowsTheCanvasIsResizedByItsSizeChangesAndNeverByDrawing) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        screen.field->field.reset();
        screen.open_field();
        EXPECT_EQ(screen.field->count("resize 300 200"), 0u);
        screen.resize(300, 200);
        screen.key("Enter");
        screen.tree.frame(1.0);
        screen.tree.frame(1.1);
        EXPECT_EQ(screen.field->count("resize 300 200"), 1u) << "once, from the size change";
        EXPECT_GE(screen.field->count("draw 1"), 3u);
        EXPECT_EQ(screen.field->view->fit, Fit{}) << "one field unit a canvas unit";
        std::vector<canvas::DrawCommand> drawn =
            *screen.at(screen.canvas()).draw_commands.get_if<canvas::DrawCommands>();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].get_if<canvas::Fill>()->shape, canvas::Shape::rect(0, 0, 300, 200))
            << "the drawing reads the size the field took";
        // A canvas with no size yet reaches the game as nothing.
        screen.field->log.clear();
        screen.resize(0, 0);
        EXPECT_EQ(screen.field->count("resize 0 0"), 0u);
    });
}

TEST_F(BoardTest, FramesTickTheGamesStepsAndTheLowerLayerRedrawsOnlyForANewVersion) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        screen.open_field();
        screen.resize(200, 100);
        screen.field->log.clear();
        screen.tree.frame(1.0);   // the first frame has no time before it
        screen.tree.frame(1.1);   // 0.1
        screen.tree.frame(1.2);   // 0.2
        screen.tree.frame(3.0);   // a stall: 0.3, one step
        screen.tree.frame(3.05);  // 0.15 waits
        EXPECT_EQ(screen.field->count("tick 0.25"), 1u);
        EXPECT_EQ(screen.field->count("draw 0"), 0u) << "the bricks under the ball stay";
        EXPECT_GE(screen.field->count("draw 1"), 4u);
        EXPECT_NEAR(screen.field->view->leftover, 0.1, 1e-9);
        EXPECT_NEAR(screen.field->view->alpha, 0.4, 1e-9);

        screen.key("Enter");
        EXPECT_EQ(screen.field->count("draw 0"), 1u) << "a new version redraws the lower layer";
    });
}

TEST_F(BoardTest, AGamesOwnResultCardShowsInTheFrameThatEndedItAndPausesAreTheGames) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        BoardGameSpec spec = field_spec();
        spec.pause_cue = BoardCue{.sound = "sounds/shared/select.wav", .volume = 1};
        spec.keys_under_cards = true;
        spec.input = BoardInput::Pointer;
        screen.open_field(std::move(spec));
        screen.resize(300, 300);

        // The pause button sounds on every tap; whether it pauses is the game's.
        screen.key("b");
        screen.pause_tap();
        EXPECT_FALSE(screen.shows("board_pause_card"));
        screen.key("b");
        screen.pause_tap();
        EXPECT_TRUE(screen.shows("board_pause_card"));
        EXPECT_EQ(playing().size(), 2u);

        // Keys and the mouse reach the game under the card, the mouse in field units.
        screen.field->log.clear();
        screen.key("ArrowLeft");
        screen.tree.dispatch(screen.canvas(),
                             {qel_core::EventKind::Hover, qel_core::event::Hover{150, 150, HoverPhase::Moved}});
        qel_reactive::flush_now();
        Strings heard;
        std::copy_if(screen.field->log.begin(), screen.field->log.end(), std::back_inserter(heard),
                     [](const std::string& entry) { return entry.rfind("draw", 0) != 0; });
        EXPECT_EQ(heard, (Strings{"key ArrowLeft", "mouse 0 50 25 card 1"}));
        screen.press("board_resume");

        // Over in a step: the game's own card, in the same frame.
        screen.key("o");
        for (double at : {1.0, 1.1, 1.2}) screen.tree.frame(at);
        EXPECT_FALSE(screen.shows("field_level_card")) << "0.2 s: no step yet";
        screen.tree.frame(1.3);
        EXPECT_TRUE(screen.shows("field_level_card"));
        EXPECT_EQ(screen.field->count("level card after 1 steps"), 1u) << "built once, after the step";
        EXPECT_FALSE(screen.tree.wants_frames());
        screen.press("board_new_game");
        EXPECT_FALSE(screen.shows("field_level_card"));
        EXPECT_TRUE(screen.tree.wants_frames());
    });
}

// A pointer board listens to the default three gestures, or to those the game names; a drag's
// offset from its press arrives in field units like its point.
TEST_F(BoardTest, APointerBoardListensToTheGesturesItNamesAndDragsCarryTheirOffset) {
    store("field.settings", kSeen);
    using qel_core::gesture::GestureKind;
    for (bool drag_only : {false, true}) {
        SCOPED_TRACE(drag_only ? "drag only" : "default");
        on_fresh_thread([drag_only] {
            FieldScreen screen;
            BoardGameSpec spec = field_spec();
            spec.input = BoardInput::Pointer;
            if (drag_only) spec.pointer_gestures = {.hover = false, .drag = true, .tap = false};
            screen.open_field(std::move(spec));
            screen.resize(300, 300);
            const std::set<GestureKind>& kinds = screen.at(screen.canvas()).gestures;
            EXPECT_EQ(kinds.contains(GestureKind::Hover), !drag_only);
            EXPECT_TRUE(kinds.contains(GestureKind::Drag));
            EXPECT_EQ(kinds.contains(GestureKind::Tap), !drag_only);

            screen.field->log.clear();
            screen.tree.dispatch(
                screen.canvas(),
                {qel_core::EventKind::Drag,
                 qel_core::event::Drag{
                     .x = 180, .y = 105, .dx = 30, .dy = -15, .phase = qel_core::event::GesturePhase::Changed}});
            qel_reactive::flush_now();
            Strings heard;
            std::copy_if(screen.field->log.begin(), screen.field->log.end(), std::back_inserter(heard),
                         [](const std::string& entry) { return entry.rfind("draw", 0) != 0; });
            EXPECT_EQ(heard, (Strings{"mouse 1 60 10 card 0", "offset 10 -5"})) << "the fit's scale is 3";
        });
    }
}

// A click on a pointer board may answer with a card of the game's, shown at once.
TEST_F(BoardTest, AClickOnAPointerBoardShowsTheCardTheGameAsksFor) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        BoardGameSpec spec = field_spec();
        spec.input = BoardInput::Pointer;
        screen.open_field(std::move(spec));
        screen.resize(300, 300);
        screen.field->asking = true;
        screen.tree.dispatch(screen.canvas(), {qel_core::EventKind::Tap, qel_core::event::Point{.x = 150, .y = 150}});
        qel_reactive::flush_now();
        EXPECT_TRUE(screen.shows("field_level_card"));
    });
}

// Under a card the frames stop, unless the game's motion must run on there: then they reach
// `settle` (capped like every frame) until the motion ends, and never `tick`.
TEST_F(BoardTest, UnderACardOnlyAGameThatSettlesGetsFramesAndThoseReachSettle) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        screen.open_field();
        screen.resize(300, 300);
        screen.pause_tap();
        ASSERT_TRUE(screen.shows("board_pause_card"));
        EXPECT_FALSE(screen.tree.wants_frames());

        screen.press("board_resume");
        screen.key("s");
        screen.pause_tap();
        EXPECT_TRUE(screen.tree.wants_frames());
        screen.field->log.clear();
        for (double at : {1.0, 1.5, 1.6, 1.7}) screen.tree.frame(at);
        Strings heard;
        std::copy_if(screen.field->log.begin(), screen.field->log.end(), std::back_inserter(heard),
                     [](const std::string& entry) { return entry.rfind("draw", 0) != 0; });
        EXPECT_EQ(heard, (Strings{"settle 0", "settle 0.1"})) << "the motion ended after two frames";
        EXPECT_FALSE(screen.tree.wants_frames());
        EXPECT_TRUE(screen.shows("board_pause_card"));
    });
}

TEST_F(BoardTest, AGameAsksForItsOwnCardFromItsStepsWithEffectCuesAndLabelsItsBoard) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        BoardGameSpec spec = field_spec();
        spec.board_label = [] { return label_gk_score(); };
        screen.open_field(std::move(spec));
        screen.resize(300, 300);
        EXPECT_EQ(qel_localization::without_isolation_marks(*screen.at(screen.canvas()).accessibility.label),
                  qel_localization_ui::resolve(label_gk_score()));

        // The card comes after the step that asked for it, though the game is not over; the cue
        // plays its effect at the effect's volume.
        screen.key("c");
        for (double at : {1.0, 1.1, 1.2}) screen.tree.frame(at);
        EXPECT_FALSE(screen.shows("field_level_card"));
        EXPECT_TRUE(playing().empty());
        screen.tree.frame(1.3);
        EXPECT_TRUE(screen.shows("field_level_card"));
        EXPECT_EQ(playing(), (std::vector<Played>{at("sounds/shared/success.wav", 0.4f)}));
        EXPECT_FALSE(screen.tree.wants_frames());

        // Asked once: closed, the card stays away.
        screen.press("board_new_game");
        for (double at : {2.0, 2.1, 2.2, 2.3}) screen.tree.frame(at);
        EXPECT_FALSE(screen.shows("field_level_card"));
    });
}

// A drawn cell's picture is labelled by what it shows where the game names it, else by its caption;
// a game whose held Escape must not flicker the pause card hears only its first press.
TEST_F(BoardTest, ADrawnStatusCellTakesItsOwnLabelAndAHeldEscapeCanCountOnce) {
    store("field.settings", kSeen);
    on_fresh_thread([] {
        FieldScreen screen;
        BoardGameSpec spec = field_spec();
        spec.status = {{.caption = label_gk_best(),
                        .id = qel_pieces::ElementId::from_static("field_best"),
                        .drawn = Size{64, 28},
                        .drawn_label = label_gk_score()},
                       {.caption = label_gk_level(),
                        .id = qel_pieces::ElementId::from_static("field_level"),
                        .drawn = Size{64, 28}}};
        spec.escape_ignores_repeats = true;
        screen.open_field(std::move(spec));
        auto label = [&](std::string_view id) {
            for (NodeId node : screen.all_nodes(screen.must(id))) {
                if (screen.at(node).accessibility.label)
                    return qel_localization::without_isolation_marks(*screen.at(node).accessibility.label);
            }
            return std::string();
        };
        EXPECT_EQ(label("field_best"), "Score");
        EXPECT_EQ(label("field_level"), "Difficulty") << "no label of its own: the caption";

        auto key = [&](KeyPhase phase) {
            screen.tree.dispatch(screen.canvas(), qel_core::NativeEvent::key("Escape", 0, phase));
            qel_reactive::flush_now();
        };
        key(KeyPhase::Pressed);
        EXPECT_EQ(screen.card(), BoardCard::Paused);
        key(KeyPhase::Repeated);
        EXPECT_EQ(screen.card(), BoardCard::Paused) << "a repeat does not resume";
        key(KeyPhase::Pressed);
        EXPECT_EQ(screen.card(), BoardCard::None);
        key(KeyPhase::Repeated);
        EXPECT_EQ(screen.card(), BoardCard::None) << "a repeat does not pause";
        EXPECT_EQ(screen.field->count("key Escape"), 0u) << "nor does it reach the game";
    });
}

}  // namespace
}  // namespace gamekit::board_game
