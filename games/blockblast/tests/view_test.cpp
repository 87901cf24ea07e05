#include "blockblast/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blockblast/feedback.hpp"

namespace blockblast {
namespace {

// Keys come back as they are, with their count: "bb_combo:2".
std::string echo(std::string_view key, std::optional<std::int64_t> n) {
    return std::string(key) + (n ? ":" + std::to_string(*n) : "");
}
const Namer kEcho = echo;

Piece make_piece(std::string_view name, std::uint8_t colour = 1) { return Piece{*shape_index(name), colour}; }

// A view of 400 × 600 at rest with the tray grown in.
BoardView view_with(const Grid& grid, Tray tray) {
    Game game = Game::create(9, Difficulty::Normal);
    game.grid = grid;
    game.tray = tray;
    BoardView view = BoardView::at_rest(game, opening_effect_seed(9));
    view.layout = Layout::of(400, 600);
    view.appear_clocks = {kAppearTime, kAppearTime, kAppearTime};
    return view;
}

Grid row_short_of(int row, int missing_from, int missing_count) {
    Grid grid{};
    for (int c = 0; c < 8; ++c) {
        if (c < missing_from || c >= missing_from + missing_count) grid[row * 8 + c] = Cell{1, 2};
    }
    grid[row == 7 ? 0 : 63] = Cell{1, 4};  // one block elsewhere keeps the board from emptying
    return grid;
}

void expect_layout(const Layout& l, const Layout& expected) {
    EXPECT_NEAR(l.board_x, expected.board_x, 1e-9);
    EXPECT_NEAR(l.board_y, expected.board_y, 1e-9);
    EXPECT_NEAR(l.board, expected.board, 1e-9);
    EXPECT_NEAR(l.cell, expected.cell, 1e-9);
    EXPECT_NEAR(l.tray_y, expected.tray_y, 1e-9);
    EXPECT_NEAR(l.tray_h, expected.tray_h, 1e-9);
    EXPECT_NEAR(l.slot_w, expected.slot_w, 1e-3);
    EXPECT_NEAR(l.tray_cell, expected.tray_cell, 1e-9);
}

TEST(BlockBlastLayout, BoardAndTrayForTheCanvas) {
    expect_layout(Layout::of(400, 600), Layout{12, 25.92, 376, 47, 419.92, 154.16, 125.333, 26.32, 400, 600});
    expect_layout(Layout::of(600, 900), Layout{70, 116.7, 460, 57.5, 594.7, 188.6, 153.333, 32.2, 600, 900});
    // However small, the board keeps 40 / 1.41.
    EXPECT_NEAR(Layout::of(0, 0).board, 40 / 1.41, 1e-9);
    EXPECT_LT(Layout::of(0, 0).board_x, 0);
    // Wide: the height decides and the board is centred.
    const Layout wide = Layout::of(2000, 500);
    EXPECT_NEAR(wide.board, (500 - 42) / 1.41, 1e-9);
    EXPECT_NEAR(wide.board_x, (2000 - wide.board) / 2, 1e-9);
    EXPECT_NEAR(wide.board_y, 12, 1e-9);
    EXPECT_NEAR(Layout::of(400, 600).scale(), 376.0 / 380, 1e-12);
    EXPECT_EQ(Layout::of(100, 100).scale(), 0.75);
    EXPECT_NEAR(Layout::of(1280, 800).scale(), 460.0 / 380, 1e-12);
}

TEST(BlockBlastLayout, TrayHitEdges) {
    const Layout l = Layout::of(400, 600);
    const double top = l.tray_y - 0.5 * l.cell;
    const double bottom = l.tray_y + l.tray_h + l.cell;
    EXPECT_EQ(l.tray_slot_at(50, top), 0u);
    EXPECT_EQ(l.tray_slot_at(50, bottom), 0u);
    EXPECT_FALSE(l.tray_slot_at(50, std::nextafter(top, 0.0)));
    EXPECT_FALSE(l.tray_slot_at(50, std::nextafter(bottom, 1e9)));
    EXPECT_FALSE(l.tray_slot_at(l.board_x - 0.01, l.tray_y + 10)) << "left of the tray";
    EXPECT_EQ(l.tray_slot_at(l.board_x, l.tray_y + 10), 0u);
    EXPECT_EQ(l.tray_slot_at(l.board_x + l.slot_w * 1.5, l.tray_y + 10), 1u);
    EXPECT_EQ(l.tray_slot_at(l.board_x + l.board + l.slot_w * 0.99, l.tray_y + 10), 2u) << "a slot width beyond";
    EXPECT_FALSE(l.tray_slot_at(l.board_x + l.board + l.slot_w, l.tray_y + 10));
    EXPECT_FALSE(l.tray_slot_at(NAN, l.tray_y + 10));
}

TEST(BlockBlastHold, PointerPickUpLiftsForTouchOnly) {
    BoardView view = view_with(Grid{}, {make_piece("dot"), make_piece("sq2"), make_piece("h3")});
    const Layout& l = view.layout;
    const double y = l.tray_y + l.tray_h / 2;
    ASSERT_TRUE(begin_pointer_hold(view, l.board_x + l.slot_w * 1.5, y, false));
    EXPECT_EQ(view.hold, Hold::Pointer);
    EXPECT_EQ(view.held_slot, 1u);
    EXPECT_DOUBLE_EQ(view.lift, 2.3 * l.cell);
    const Origin touch = held_piece_origin(view);
    EXPECT_DOUBLE_EQ(touch.y, y - 2.3 * l.cell - l.cell);
    EXPECT_FALSE(begin_pointer_hold(view, l.board_x + 10, y, true)) << "one hand at a time";
    return_held_piece(view);

    view.returns.clear();
    ASSERT_TRUE(begin_pointer_hold(view, l.board_x + l.slot_w * 1.5, y, true));
    EXPECT_EQ(view.lift, 0);
    EXPECT_DOUBLE_EQ(held_piece_origin(view).x, l.board_x + l.slot_w * 1.5 - l.cell);
    EXPECT_EQ(drawn_held_origin(view), tray_piece_origin(view, 1)) << "nothing lifted yet";
    tick(view, 1);
    EXPECT_EQ(drawn_held_origin(view), held_piece_origin(view));
}

TEST(BlockBlastHold, WhatCannotBePickedUp) {
    BoardView view = view_with(Grid{}, {make_piece("dot"), std::nullopt, make_piece("h3")});
    const Layout& l = view.layout;
    const double y = l.tray_y + 5;
    EXPECT_FALSE(begin_pointer_hold(view, l.board_x + l.slot_w * 1.5, y, true)) << "an empty slot";
    view.appear_clocks[0] = 0.149;
    EXPECT_FALSE(begin_pointer_hold(view, l.board_x + 5, y, true)) << "still growing in";
    EXPECT_EQ(keyboard_pick_up(view, 0, kEcho).kind, KeyKind::Rejected);
    view.appear_clocks[0] = 0.15;
    view.returns.push_back(Return{0, 0, 0, 10, 0.1});
    EXPECT_FALSE(begin_pointer_hold(view, l.board_x + 5, y, true)) << "flying back";
    view.returns.clear();
    view.game.game_over = true;
    EXPECT_FALSE(begin_pointer_hold(view, l.board_x + 5, y, true));
    EXPECT_EQ(keyboard_pick_up(view, 0, kEcho).kind, KeyKind::Rejected);
    view.game.game_over = false;
    EXPECT_TRUE(begin_pointer_hold(view, l.board_x + 5, y, true));
}

TEST(BlockBlastHold, PreviewRoundsHalvesAwayFromZero) {
    BoardView view = view_with(Grid{}, {make_piece("dot"), make_piece("dot"), make_piece("dot")});
    const Layout& l = view.layout;
    view.hold = Hold::Pointer;
    view.held_slot = 0;
    view.lift = 0;
    auto place_corner_at = [&](double column_cells, double row_cells) {
        view.pointer_x = l.board_x + column_cells * l.cell + l.cell / 2;
        view.pointer_y = l.board_y + row_cells * l.cell + l.cell / 2;
        return update_preview(view);
    };
    EXPECT_TRUE(place_corner_at(2.5, 1.0));
    EXPECT_EQ(view.preview_col, 3);
    EXPECT_FALSE(place_corner_at(2.6, 1.2)) << "the same cell again";
    EXPECT_TRUE(place_corner_at(1.0, 1.0)) << "another valid cell";
    EXPECT_FALSE(place_corner_at(-0.5, 1.0));
    EXPECT_EQ(view.preview_col, -1);
    EXPECT_FALSE(view.preview_valid);
    EXPECT_TRUE(place_corner_at(0.0, 1.0)) << "valid again";
}

TEST(BlockBlastDrop, PlacedNotPlacedAndReturned) {
    BoardView view = view_with(row_short_of(0, 5, 3), {make_piece("h3", 6), make_piece("sq2"), make_piece("dot")});
    const Layout& l = view.layout;
    // Over the board where it does not fit.
    ASSERT_TRUE(begin_pointer_hold(view, l.board_x + 5, l.tray_y + 5, true));
    move_pointer_hold(view, l.board_x + 1.5 * l.cell, l.board_y + 0.5 * l.cell);
    EXPECT_FALSE(view.preview_valid);
    DropOutcome missed = drop_piece(view, kEcho);
    EXPECT_EQ(missed.kind, DropKind::NotPlaced);
    EXPECT_EQ(view.hold, Hold::None);
    ASSERT_EQ(view.returns.size(), 1u);
    EXPECT_EQ(drop_sounds(missed), std::vector<gamekit::SoundEffect>{gamekit::SOUND_WARNING});

    // Released low over the tray: put back.
    tick(view, 0.3);
    ASSERT_TRUE(begin_pointer_hold(view, l.board_x + 5, l.tray_y + 5, true));
    move_pointer_hold(view, l.board_x + 5, l.tray_y - 0.5 * l.cell);
    DropOutcome back = drop_piece(view, kEcho);
    EXPECT_EQ(back.kind, DropKind::Returned);
    EXPECT_EQ(drop_sounds(back), std::vector<gamekit::SoundEffect>{SOUND_CANCEL});
    EXPECT_EQ(drop_piece(view, kEcho).kind, DropKind::NoHold);

    // Onto the gap: the row clears.
    tick(view, 0.3);
    ASSERT_TRUE(begin_pointer_hold(view, l.board_x + 5, l.tray_y + 5, true));
    EXPECT_TRUE(move_pointer_hold(view, l.board_x + 6.5 * l.cell, l.board_y + 0.5 * l.cell));
    EXPECT_EQ(view.game.preview_clears(0, view.preview_row, view.preview_col).rows, std::vector<std::uint32_t>{0});
    DropOutcome placed = drop_piece(view, kEcho);
    ASSERT_EQ(placed.kind, DropKind::Placed);
    EXPECT_EQ(placed.placement->points, 130);
    EXPECT_EQ(drop_sounds(placed), (std::vector<gamekit::SoundEffect>{SOUND_PLACE_UNDER_CLEAR, SOUND_CLEAR_1}));
    EXPECT_EQ(view.flashes.size(), 8u);
    EXPECT_EQ(view.shards.size(), 24u);
    EXPECT_TRUE(view.pops.empty()) << "the placed cells were cleared";
    ASSERT_TRUE(view.praise);
    EXPECT_EQ(view.praise->level, 1u);
    EXPECT_FALSE(view.praise->subtitle);
    EXPECT_EQ(view.shake_amplitude, 0) << "no shake for one line";
    EXPECT_EQ(view.flash_clock, 0);
    ASSERT_EQ(view.texts.size(), 1u);
    EXPECT_EQ(view.texts[0].text, "+130");
    // Flashes start by distance from the placed piece (centroid at column 6).
    EXPECT_NEAR(view.flashes[0].delay, 0.028 * 6, 1e-12);
    EXPECT_NEAR(view.flashes[6].delay, 0, 1e-12);
    EXPECT_EQ(view.flashes[0].spin, 1);
    EXPECT_EQ(view.flashes[1].spin, -1);
}

TEST(BlockBlastDrop, PraiseLevelsSubtitlesAndSounds) {
    struct Case {
        std::size_t lines;
        std::uint32_t combo;
        bool perfect;
        std::uint32_t level;
        const char* subtitle;
    };
    const Case cases[] = {
        {1, 1, false, 1, nullptr},      {1, 2, false, 2, "bb_combo:2"}, {2, 1, false, 2, "bb_lines:2"},
        {3, 1, false, 3, "bb_lines:3"}, {1, 3, false, 3, "bb_combo:3"}, {4, 1, false, 4, "bb_lines:4"},
        {1, 5, false, 4, "bb_combo:5"}, {5, 1, false, 5, "bb_lines:5"}, {1, 7, false, 5, "bb_combo:7"},
        {2, 1, true, 6, "bb_lines:2"},
    };
    for (const Case& c : cases) {
        PlaceOutcome outcome;
        outcome.placed = {1, 2};
        for (std::size_t i = 0; i < c.lines; ++i) outcome.rows.push_back(static_cast<std::uint32_t>(i));
        outcome.combo = c.combo;
        outcome.perfect = c.perfect;
        outcome.points = 1;
        EXPECT_EQ(praise_level(outcome), c.level);
        BoardView view = view_with(Grid{}, {});
        queue_placement_effects(view, outcome, kEcho);
        ASSERT_TRUE(view.praise);
        EXPECT_EQ(view.praise->subtitle, c.subtitle ? std::optional<std::string>(c.subtitle) : std::nullopt);
        EXPECT_EQ(view.particles.size(), c.perfect ? kConfettiCount : 0u);
        EXPECT_EQ(view.shake_amplitude > 0, c.level >= 2);
        std::vector<gamekit::SoundEffect> sounds = drop_sounds(DropOutcome{DropKind::Placed, outcome});
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[1], clear_sound(c.level));
        EXPECT_EQ(sounds[1].path.view(), c.perfect ? "sounds/blockblast/perfect.wav"
                                                   : "sounds/blockblast/clear_" + std::to_string(c.level) + ".wav");
    }
    // A perfect clear says one of its two words, "PERFECT CLEAR!" about one time in three.
    int perfect_words = 0;
    for (std::uint64_t seed = 1; seed < 600; seed += 2) {
        BoardView view = view_with(Grid{}, {});
        view.effect_rng = seed;
        PlaceOutcome outcome;
        outcome.rows = {0};
        outcome.perfect = true;
        queue_placement_effects(view, outcome, kEcho);
        perfect_words += view.praise->text == "bb_msg_perfect";
        EXPECT_TRUE(view.praise->text == "bb_msg_perfect" || view.praise->text == "bb_msg_flawless");
    }
    EXPECT_GT(perfect_words, 60);
    EXPECT_LT(perfect_words, 140);

    PlaceOutcome quiet;
    quiet.placed = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(drop_sounds(DropOutcome{DropKind::Placed, quiet}), std::vector<gamekit::SoundEffect>{SOUND_PLACE_BIG});
    quiet.placed.pop_back();
    quiet.game_over = true;
    EXPECT_EQ(drop_sounds(DropOutcome{DropKind::Placed, quiet}),
              (std::vector<gamekit::SoundEffect>{SOUND_PLACE, SOUND_GAME_OVER}));
    EXPECT_EQ(SOUND_GAME_OVER.delay_ms, 450u);
}

TEST(BlockBlastKeyboard, PickMoveDropAndSwap) {
    BoardView view = view_with(Grid{}, {make_piece("dot"), make_piece("sq2"), make_piece("h3")});
    // 2 picks the middle piece at the fitting spot nearest the centre; 2 again places it there.
    KeyOutcome picked = keyboard_pick_up(view, 1, kEcho);
    EXPECT_EQ(picked.kind, KeyKind::Selected);
    EXPECT_EQ(key_sounds(picked), std::vector<gamekit::SoundEffect>{SOUND_LIFT});
    EXPECT_EQ(view.hold, Hold::Keyboard);
    EXPECT_EQ(view.key_row, 3);
    EXPECT_EQ(view.key_col, 3);
    EXPECT_TRUE(view.preview_valid);
    EXPECT_EQ(view.pointer_x, tray_piece_origin(view, 1).x);
    EXPECT_EQ(keyboard_move(view, 0, 1).kind, KeyKind::Moved);
    KeyOutcome dropped = keyboard_pick_up(view, 1, kEcho);
    ASSERT_EQ(dropped.kind, KeyKind::Dropped);
    ASSERT_EQ(dropped.drop.kind, DropKind::Placed);
    EXPECT_EQ(dropped.drop.placement->placed, (std::vector<std::uint32_t>{28, 29, 36, 37}));
    EXPECT_EQ(key_sounds(dropped), std::vector<gamekit::SoundEffect>{SOUND_PLACE});
    EXPECT_FALSE(view.game.tray[1]);
    EXPECT_EQ(view.pops.size(), 4u);

    // 1 then 3: the first goes back and the third is carried.
    ASSERT_EQ(keyboard_pick_up(view, 0, kEcho).kind, KeyKind::Selected);
    ASSERT_EQ(keyboard_pick_up(view, 2, kEcho).kind, KeyKind::Selected);
    EXPECT_EQ(view.held_slot, 2u);
    ASSERT_EQ(view.returns.size(), 1u);
    EXPECT_EQ(view.returns[0].slot, 0u);
    EXPECT_EQ(keyboard_pick_up(view, 0, kEcho).kind, KeyKind::Rejected) << "still flying back";
    EXPECT_EQ(keyboard_pick_up(view, 1, kEcho).kind, KeyKind::Rejected) << "an empty slot";
    EXPECT_EQ(view.held_slot, 2u) << "a refused pick keeps the carried piece";

    // Arrows stop at the edges.
    view.key_row = 0;
    view.key_col = 5;
    EXPECT_EQ(keyboard_move(view, 0, 1).kind, KeyKind::Rejected);
    EXPECT_EQ(keyboard_move(view, -1, 0).kind, KeyKind::Rejected);
    EXPECT_EQ(key_sounds(KeyOutcome{KeyKind::Rejected, false, {}}),
              std::vector<gamekit::SoundEffect>{gamekit::SOUND_WARNING});
    EXPECT_EQ(view.key_col, 5);
    KeyOutcome moved = keyboard_move(view, 0, -1);
    EXPECT_EQ(moved.kind, KeyKind::Moved);
    EXPECT_TRUE(moved.valid);
    EXPECT_EQ(key_sounds(moved), std::vector<gamekit::SoundEffect>{gamekit::SOUND_TICK});
    EXPECT_TRUE(key_sounds(KeyOutcome{KeyKind::Moved, false, {}}).empty());

    // Backspace puts it back; with no hold the arrows do nothing.
    return_held_piece(view);
    EXPECT_EQ(view.hold, Hold::None);
    EXPECT_EQ(keyboard_move(view, 0, 1).kind, KeyKind::Nothing);
}

TEST(BlockBlastKeyboard, AMisfitIsRefusedAndAPointerHoldIgnoresDigits) {
    Grid grid{};
    grid[3 * 8 + 4] = Cell{1, 0};
    BoardView view = view_with(grid, {make_piece("h3"), make_piece("dot"), make_piece("dot")});
    ASSERT_EQ(keyboard_pick_up(view, 0, kEcho).kind, KeyKind::Selected);
    EXPECT_EQ(view.key_row, 4) << "the nearest spot that fits";
    view.key_row = 3;
    update_preview(view);
    EXPECT_FALSE(view.preview_valid);
    EXPECT_EQ(keyboard_pick_up(view, 0, kEcho).kind, KeyKind::Rejected);
    EXPECT_EQ(view.hold, Hold::Keyboard);
    // Any pan ending drops a keyboard-held piece: here it goes back, over the board.
    EXPECT_EQ(drop_piece(view, kEcho).kind, DropKind::NotPlaced);

    tick(view, 0.3);
    const Layout& l = view.layout;
    ASSERT_TRUE(begin_pointer_hold(view, l.board_x + l.slot_w * 1.5, l.tray_y + 5, true));
    EXPECT_EQ(keyboard_pick_up(view, 2, kEcho).kind, KeyKind::Nothing);
    EXPECT_EQ(keyboard_move(view, 0, 1).kind, KeyKind::Nothing);
}

TEST(BlockBlastTick, ClocksListsAndCounters) {
    BoardView view = view_with(row_short_of(0, 7, 1), {make_piece("dot"), std::nullopt, std::nullopt});
    view.appear_clocks = {-0.1, -0.17, -0.24};
    EXPECT_TRUE(animating(view));
    view.hold = Hold::Keyboard;
    view.key_row = 0;
    view.key_col = 7;
    update_preview(view);
    ASSERT_EQ(drop_piece(view, kEcho).kind, DropKind::Placed);
    EXPECT_EQ(view.appear_clocks, (std::array<double, 3>{0, -0.07, -0.14})) << "the refilled tray drops in";
    EXPECT_TRUE(animating(view));

    int frames = 0;
    bool counted = false;
    while (animating(view) && frames < 1000) {
        TickResult result = tick(view, 0.05);
        counted = counted || result.labels_changed;
        EXPECT_TRUE(result.animating);
        ++frames;
    }
    EXPECT_TRUE(counted);
    EXPECT_FALSE(animating(view));
    EXPECT_FALSE(tick(view, 0.05).animating);
    EXPECT_EQ(view.shown_score, static_cast<double>(view.game.score));
    EXPECT_TRUE(view.flashes.empty() && view.shards.empty() && view.texts.empty() && !view.praise);
    EXPECT_EQ(view.shake_clock, kShakeTime);
    EXPECT_GT(frames, 20) << "the praise lasts 1.25 s";

    // A new game drops the counter at once and keeps the best shown.
    view.game.best = 400;
    view.shown_best = 400;
    view.restart(Difficulty::Hard, 77);
    EXPECT_EQ(view.game.difficulty, Difficulty::Hard);
    EXPECT_EQ(view.game.best, 400);
    EXPECT_EQ(view.shown_score, 0);
    EXPECT_EQ(view.shown_best, 400);
    EXPECT_EQ(view.effect_rng, new_game_effect_seed(77));
    EXPECT_EQ(view.appear_clocks, (std::array<double, 3>{-0.1, -0.17, -0.24}));
    EXPECT_EQ(view.layout, Layout::of(400, 600));
}

TEST(BlockBlastTick, CountersAndTheGameOverHandOff) {
    BoardView view = view_with(Grid{}, {});
    view.game.score = 1000;
    view.shown_score = 0;
    TickResult first = tick(view, 0.016);
    EXPECT_TRUE(first.labels_changed);
    EXPECT_NEAR(view.shown_score, (1 - std::exp(-7 * 0.016)) * 1000, 1e-9);
    view.shown_score = 999.6;
    tick(view, 0.016);
    EXPECT_EQ(view.shown_score, 1000) << "snaps when closer than half a point";
    view.game.score = 10;
    tick(view, 0.016);
    EXPECT_EQ(view.shown_score, 10) << "a drop is instant";

    view.game.game_over = true;
    view.game_over_anim = true;
    view.game_over_clock = 0;
    EXPECT_FALSE(game_over_settled(view));
    for (int i = 0; i < 20; ++i) tick(view, 0.1);
    EXPECT_EQ(view.game_over_clock, kGameOverTime);
    EXPECT_TRUE(game_over_settled(view));
    EXPECT_TRUE(plays_record(1010, 1010, 1000));
    EXPECT_FALSE(plays_record(1000, 1000, 1000)) << "a tie with the best the game began with";
    EXPECT_FALSE(plays_record(0, 0, 0));
    EXPECT_TRUE(is_new_best(1250, 1250));
    EXPECT_FALSE(is_new_best(900, 1250));
    EXPECT_FALSE(is_new_best(0, 0));
}

TEST(BlockBlastPhysics, ShardsAndConfetti) {
    std::vector<Shard> shards = {Shard{.x = 0, .y = 0, .vx = 10, .vy = 0, .delay = 0.05, .life = 0.2},
                                 Shard{.x = 0, .y = 0, .vx = 10, .vy = 0, .delay = 0, .life = 0.05}};
    step_shards(shards, 0.1);
    ASSERT_EQ(shards.size(), 1u) << "the second ran out of life";
    EXPECT_NEAR(shards[0].delay, -0.05, 1e-12);
    EXPECT_EQ(shards[0].x, 0) << "only its delay ran";
    step_shards(shards, 0.1);
    EXPECT_NEAR(shards[0].vy, 90, 1e-9);
    EXPECT_NEAR(shards[0].y, 9, 1e-9);
    EXPECT_NEAR(shards[0].x, 1, 1e-9);

    std::vector<Particle> confetti = {Particle{.x = 0, .y = 0, .vx = 100, .vy = 0, .life = 2.6},
                                      Particle{.x = 0, .y = 430, .vx = 0, .vy = 100, .life = 2.6}};
    step_particles(confetti, 0.1, 400);
    ASSERT_EQ(confetti.size(), 1u) << "the second fell below the canvas";
    EXPECT_NEAR(confetti[0].vx, 94, 1e-9);
    EXPECT_NEAR(confetti[0].x, 9.4, 1e-9);
    EXPECT_NEAR(confetti[0].vy, 38, 1e-9);
    EXPECT_NEAR(confetti[0].y, 3.8, 1e-9);
}

TEST(BlockBlastCounters, RoundedHalfAwayFromZeroAndSaturated) {
    EXPECT_EQ(counter_text(2.5), "3");
    EXPECT_EQ(counter_text(-2.5), "-3");
    EXPECT_EQ(counter_text(2.49), "2");
    EXPECT_EQ(counter_text(NAN), "0");
    EXPECT_EQ(counter_text(1e300), "9223372036854775807");
}

}  // namespace
}  // namespace blockblast
