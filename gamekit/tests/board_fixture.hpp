#pragma once
// A tiny board game for the board-game screen's tests, and a screen harness around it: a 3 × 3 board
// on which each touch-down claims the cell under it for the seat whose turn it is. Claiming starts a
// short animation (so the screen needs frames); a full board is over. The game keeps a log of what
// the screen handed it, and a copy of the model it was last asked to draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/board_cards.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/mixer.hpp"
#include "qel_part_sound/imp/pulse.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/framed_tree.hpp"
#include "qel_test/recording_tree.hpp"
#include "gamekit_testing/sound_output.hpp"
#include "ui_loop.hpp"

// Declared by the game's own package in a real game.
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "tiles_board", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "tiles_pause", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "tiles_help_done", false);
QEL_DECLARE_ELEMENT_ID("gamekit-tests", "0.0.1", "tiles_claimed", false);

namespace gamekit::board_game::testing {

using qel_core::NodeId;
namespace canvas = qel_pieces::canvas;

// Settings of a player who has seen the instructions.
inline const GameSettings kSeen{.sounds = true, .vibrations = true, .instructions_shown = true};

struct Tiles {
    // 0 empty, else the claiming seat plus 1.
    std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(9, 0);
    std::uint32_t players = 1;
    std::uint32_t turn = 0;
    std::uint64_t seed = 0;
    // A setting the game carries over to its next game.
    std::uint32_t level = 0;
    // A record the app's settings can clear.
    std::uint32_t best = 0;
    // Seconds of claiming animation left.
    double moving = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("cells", &Tiles::cells),
                                qel_json::required("players", &Tiles::players),
                                qel_json::required("turn", &Tiles::turn), qel_json::required("seed", &Tiles::seed),
                                qel_json::required("level", &Tiles::level), qel_json::required("best", &Tiles::best),
                                qel_json::required("moving", &Tiles::moving));
    }
    friend bool operator==(const Tiles&, const Tiles&) = default;

    std::size_t claimed() const {
        return static_cast<std::size_t>(
            std::count_if(cells.begin(), cells.end(), [](std::uint32_t c) { return c != 0; }));
    }
};

inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";

class TilesGame final : public BoardGame<Tiles, Tiles> {
public:
    bool touch_all = false;
    qel_core::layout::Alignment alignment = qel_core::layout::Alignment::Trailing;
    // New Game opens the difficulty picker.
    bool offers_levels = false;
    // A full board of seat 0 is won.
    bool won_when_alone = false;
    // Replaces the scores from the board when set.
    std::optional<std::vector<std::uint32_t>> forced_scores;
    // Offers two commands: "Undo" (clears the last claimed cell, enabled while one is claimed) and
    // "Reset" (never enabled).
    bool offers_commands = false;

    // What the screen handed the game, in order.
    mutable std::vector<std::string> log;
    mutable std::optional<Tiles> drawn;
    mutable std::size_t drawn_images = 0;
    mutable std::vector<std::size_t> last_winners;

    Tiles to_save(const Tiles& model) const override { return model; }
    Tiles from_save(Tiles document) const override { return document; }
    bool is_valid(const Tiles& document) const override { return document.cells.size() == 9; }
    std::uint32_t player_count(const Tiles& model) const override { return model.players; }
    bool is_over(const Tiles& model) const override { return model.claimed() == model.cells.size(); }
    Tiles new_game(std::uint32_t players, std::uint64_t seed) const override {
        Tiles fresh;
        fresh.players = players;
        fresh.seed = seed;
        return fresh;
    }
    Tiles restart(const Tiles& finished, std::uint32_t players, std::uint64_t seed) const override {
        Tiles next = new_game(players, seed);
        next.level = finished.level;
        next.best = finished.best;
        return next;
    }
    void reset_records(Tiles& model) const override { model.best = 0; }
    LocalizedText description(const Tiles& model) const override {
        return qel_localization_ui::localized(catalog(), "party_player")
            .arg("n", static_cast<std::int64_t>(model.claimed()));
    }
    void draw(const Tiles& model, const BoardImages& images, double width, double height,
              canvas::Painter& painter) const override {
        drawn = model;
        drawn_images = images.size();
        for (std::size_t i = 0; i < model.cells.size(); ++i) {
            if (model.cells[i] == 0) continue;
            double x = static_cast<double>(i % 3) * width / 3;
            double y = static_cast<double>(i / 3) * height / 3;
            canvas::fill(painter, canvas::Shape::rect(x, y, width / 3, height / 3), PLAYER_COLORS[model.cells[i] - 1]);
        }
    }
    BoardImages extra_images(double, double) override { return {std::nullopt}; }
    std::vector<BoardCue> pointer(Tiles& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                  double height) const override {
        log.push_back("pointer " + std::to_string(static_cast<int>(phase)) + " " + number(x) + " " + number(y) + " " +
                      number(width) + " " + number(height));
        if (phase != qel_core::event::TouchPhase::Began) return {};
        auto column = static_cast<std::size_t>(std::clamp(std::floor(x * 3), 0.0, 2.0));
        auto row = static_cast<std::size_t>(std::clamp(std::floor(y * 3), 0.0, 2.0));
        std::uint32_t& cell = model.cells[row * 3 + column];
        if (cell != 0) return {};
        cell = model.turn + 1;
        model.turn = (model.turn + 1) % std::max<std::uint32_t>(model.players, 1);
        model.moving = 0.3;
        model.best = std::max<std::uint32_t>(model.best, static_cast<std::uint32_t>(model.claimed()));
        return {BoardCue{kTapSound}};
    }
    std::vector<BoardCue> tick(Tiles& model, double dt) const override {
        log.push_back("tick " + number(dt));
        model.moving = std::max(0.0, model.moving - dt);
        return {};
    }
    // Enter claims the first free cell.
    std::vector<BoardCue> key(Tiles& model, const qel_core::event::Key& key) const override {
        log.push_back("key " + key.name);
        if (key.name != "Enter") return {};
        auto free = std::find(model.cells.begin(), model.cells.end(), 0u);
        if (free == model.cells.end()) return {};
        *free = model.turn + 1;
        return {BoardCue{kTapSound}};
    }
    bool needs_frames(const Tiles& model) const override { return model.moving > 0; }
    std::vector<ChoiceRow> settings_rows(const Tiles& model) const override {
        return {ChoiceRow{label_gk_difficulty(), {label_gk_easy(), label_gk_medium(), label_gk_hard()}, model.level}};
    }
    void apply_setting(Tiles& model, std::size_t row, std::uint32_t option) const override {
        log.push_back("setting " + std::to_string(row) + " " + std::to_string(option));
        model.level = option;
    }
    std::vector<Level> levels(const Tiles&) const override {
        if (!offers_levels) return {};
        return {Level{label_gk_easy(), label_gk_score()}, Level{label_gk_medium(), label_gk_score()},
                Level{label_gk_hard(), label_gk_score()}};
    }
    std::size_t level(const Tiles& model) const override { return model.level; }
    void set_level(Tiles& model, std::size_t level) const override {
        log.push_back("level " + std::to_string(level));
        model.level = static_cast<std::uint32_t>(level);
    }
    // Won when seat 0 holds every cell.
    bool is_won(const Tiles& model) const override {
        return won_when_alone && is_over(model) &&
               std::all_of(model.cells.begin(), model.cells.end(), [](std::uint32_t c) { return c == 1; });
    }
    std::string status_value(const Tiles& model, std::size_t cell) const override {
        return cell == 0 ? std::to_string(model.claimed()) : std::to_string(model.turn);
    }
    Rgba status_colour(const Tiles& model, std::size_t) const override { return PLAYER_COLORS[model.turn % 4]; }
    std::optional<std::size_t> seat_in_turn(const Tiles& model) const override { return model.turn; }
    LocalizedText outcome(const Tiles&) const override { return label_gk_game_over(); }
    std::vector<std::uint32_t> scores(const Tiles& model) const override {
        if (forced_scores) return *forced_scores;
        std::vector<std::uint32_t> per_seat(model.players, 0);
        for (std::uint32_t cell : model.cells) {
            if (cell != 0 && cell <= per_seat.size()) ++per_seat[cell - 1];
        }
        return per_seat;
    }
    std::vector<BoxedPiece> result_pieces(const Tiles& model, std::span<const std::size_t> winners) const override {
        last_winners.assign(winners.begin(), winners.end());
        std::vector<BoxedPiece> pieces;
        for (std::uint32_t seat = 0; seat < model.players; ++seat)
            pieces.push_back(chrome::section_label(label_gk_score()));
        return pieces;
    }
    std::vector<Command> commands(const Tiles& model) const override {
        if (!offers_commands) return {};
        return {{label_gk_undo(), model.claimed() > 0}, {label_gk_new_game(), false}};
    }
    std::vector<BoardCue> run_command(Tiles& model, std::size_t index) const override {
        log.push_back("command " + std::to_string(index));
        for (std::size_t i = model.cells.size(); i-- > 0;) {
            if (model.cells[i] != 0) {
                model.cells[i] = 0;
                break;
            }
        }
        return {{.sound = kTapSound, .volume = 0.4}};
    }
    qel_core::layout::Alignment pause_alignment() const override { return alignment; }
    bool multi_touch() const override { return touch_all; }
    void release_press(Tiles&) const override { log.push_back("release"); }

    static std::string number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }
};

// Each displayed frame is followed by the reactive flush the main loop would run.
struct FramedTree : qel_test::FramedTree {
    void frame(double seconds) {
        qel_test::FramedTree::frame(seconds);
        qel_reactive::flush_now();
    }
};

// --- sound ---------------------------------------------------------------------------------------

using test::at;
using test::mono_wav;
using test::Played;

// What the calling thread's engine plays, oldest first, named by the shared sounds.
inline std::vector<Played> playing() { return test::playing_of(SHARED_SOUNDS); }

// --- the screen ----------------------------------------------------------------------------------

inline const std::vector<std::string_view> kFourSounds = {"sounds/shared/tap.wav", "sounds/shared/success.wav",
                                                          "sounds/shared/pluck.wav", "sounds/shared/warning.wav"};

inline BoardGameSpec tiles_spec() {
    BoardGameSpec spec;
    spec.board_id = qel_pieces::ElementId::from_static("tiles_board");
    spec.pause_id = qel_pieces::ElementId::from_static("tiles_pause");
    spec.help_done_id = qel_pieces::ElementId::from_static("tiles_help_done");
    spec.save_key = "tiles.v1";
    spec.settings_key = "tiles.settings";
    spec.title = [] { return label_gk_instructions(); };
    spec.help = [] { return std::vector<chrome::Paragraph>{{chrome::Paragraph::Kind::Body, label_party_controls()}}; };
    spec.sounds = kFourSounds;
    spec.accent = Rgba{32.0 / 255.0, 38.0 / 255.0, 55.0 / 255.0, 1};
    return spec;
}

// A preference store, assets and a parked sound server of each test's own; the body runs on a UI
// thread of its own.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", "gamekit");
        qel_part_sound::imp::set_asset_source([](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            for (std::size_t i = 0; i < SHARED_SOUNDS.size(); ++i) {
                if (SHARED_SOUNDS[i] == name) return mono_wav(test::frames_of(i));
            }
            return std::nullopt;
        });
        qel_part_sound::imp::set_guard_clock([ticks = std::make_shared<std::atomic<std::int64_t>>(0)] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(++*ticks));
        });
        qel_part_sound::imp::set_pulse_loader(test::parked_server);
        qel_part_sound::reset();
    }
    void TearDown() override {
        // The store writes on a thread of its own, which makes its folder again should that be gone.
        qel_part_preferences::flush();
        qel_part_sound::imp::set_pulse_loader(nullptr);
        qel_part_sound::imp::set_guard_clock(nullptr);
        qel_part_sound::imp::set_asset_source(nullptr);
    }

    qel::testing::ScopedEnv env_;
    qel::testing::TempDir dir_;
};

// One open screen on a recording tree with a frame clock. Build it on the test's UI thread.
struct OpenScreen {
    FramedTree& tree = qel_test::RecordingTree::install_as<FramedTree>();
    NodeId window = tree.make_root();
    std::shared_ptr<TilesGame> game = std::make_shared<TilesGame>();
    qel_reactive::OwnerKey page = qel_reactive::create_child_owner();
    NodeId root;

    OpenScreen() {
        test::UiLoop::fresh();
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
    }

    void open(std::uint32_t players = 1, BoardGameSpec spec = tiles_spec()) {
        root = qel_reactive::with_owner(page, [&] {
            BoxedPiece piece = screen(players, std::move(spec), game);
            return qel_pieces::build(std::move(piece), window);
        });
        qel_reactive::flush_now();
    }

    void close() { qel_reactive::dispose_owner(page); }

    const qel_test::RecordedElement& at(NodeId node) const { return tree.at(node); }

    std::vector<NodeId> all_nodes(NodeId from) const { return tree.subtree_of(from); }

    std::optional<NodeId> by_id(std::string_view id) const { return tree.with_element_id(root, id); }

    NodeId must(std::string_view id) const {
        std::optional<NodeId> node = by_id(id);
        EXPECT_TRUE(node) << "no element " << id;
        return node.value_or(root);
    }

    // The children of the root: board area, animator, scrim anchor, card anchor.
    std::vector<NodeId> layers() const { return tree.children_of(root); }
    NodeId board_canvas() const {
        for (NodeId node : all_nodes(must("tiles_board"))) {
            if (tree.at(node).kind == "qel.canvas") return node;
        }
        ADD_FAILURE() << "no board canvas";
        return root;
    }

    // Which card shows, told by the elements only that card has.
    BoardCard card() const {
        std::vector<NodeId> all = layers();
        if (all.size() != 4) {
            ADD_FAILURE() << "the root has " << all.size() << " children";
            return BoardCard::None;
        }
        if (tree.children_of(all[3]).empty()) return BoardCard::None;
        if (by_id("board_help_card")) return BoardCard::Help;
        if (by_id("board_pause_card")) return BoardCard::Paused;
        if (by_id("board_settings_card")) return BoardCard::Settings;
        if (by_id("board_difficulty_card")) return BoardCard::Difficulty;
        if (by_id("board_result_card")) return won_card_shows() ? BoardCard::Won : BoardCard::GameOver;
        ADD_FAILURE() << "an unknown card";
        return BoardCard::None;
    }
    // The result card says "YOU WON" in its heading.
    bool won_card_shows() const {
        std::string heading = qel_localization_ui::resolve(label_gk_you_won());
        for (NodeId node : all_nodes(must("board_result_card"))) {
            if (const auto* label = tree.props_as<qel_pieces::leaves::LabelProps>(node)) {
                if (label->text.find(heading) != std::string::npos) return true;
            }
        }
        return false;
    }
    bool shows(std::string_view id) const { return by_id(id).has_value(); }
    // The difficulty row carrying `id` has its check mark.
    bool shows_check_on(std::string_view id) const {
        for (NodeId node : all_nodes(must(id))) {
            if (tree.at(node).kind == "qel.canvas" && node != must(id)) return true;
        }
        return false;
    }
    bool scrim_shows() const { return !tree.children_of(layers()[2]).empty(); }

    void press(std::string_view id) {
        NodeId node = must(id);
        for (NodeId inner : all_nodes(node)) {
            if (tree.at(inner).kind == "qel.button") {
                tree.dispatch(inner, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
                qel_reactive::flush_now();
                return;
            }
        }
        ADD_FAILURE() << id << " is no button";
    }

    void resize_board(double width, double height) {
        NodeId canvas = board_canvas();
        tree.set_frame(canvas, {0, 0, width, height});
        tree.dispatch(canvas, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
        qel_reactive::flush_now();
    }

    void touch(std::vector<qel_core::event::TouchPoint> points) {
        tree.dispatch(board_canvas(), {qel_core::EventKind::Touches, qel_core::event::Touches{std::move(points)}});
        qel_reactive::flush_now();
    }
    // A touch-down and its release at (x, y) on the board.
    void tap_board(double x, double y, std::uint64_t id = 1) {
        touch({{id, x, y, qel_core::event::TouchPhase::Began}});
        touch({{id, x, y, qel_core::event::TouchPhase::Ended}});
    }
};

}  // namespace gamekit::board_game::testing
