#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "solitaire/play.hpp"
#include "solitaire/table_code.hpp"

namespace solitaire {
namespace {

using testing::card;
using testing::nearly_won;

constexpr double kFrame = 1.0 / 60;

// A table of 720 × 600 holding `table`.
Play play_on(Table table, DrawMode mode = DrawMode::One) {
    Play play;
    play.table.set_canvas(720, 600);
    play.table.game = Game::start(std::move(table), mode, false);
    play.table.rng = 0x1234567;
    return play;
}

// Frames of `dt` until `done` or `limit` seconds; the time it took.
template <class Done>
double run_until(Play& play, Done done, double limit = 30, double dt = kFrame) {
    double t = 0;
    while (!done() && t < limit) {
        on_frame(play, dt);
        t += dt;
    }
    return t;
}

void settle(Play& play) {
    run_until(play, [&] { return play.table.flights.empty(); });
}

bool has_sound(const Reaction& reaction, std::string_view path) {
    return std::any_of(reaction.sounds.begin(), reaction.sounds.end(),
                       [&](const gamekit::SoundEffect& s) { return s.path.view() == path; });
}

TEST(Deal, InstalledAfterTheWaitWithItsFlightsAndSounds) {
    Play play = play_on(Table{});
    begin_deal(play.table, DrawMode::One, 77, false);
    EXPECT_TRUE(play.table.deal_pending());
    double t = 0;
    Reaction installed;
    while (play.table.deal_pending() && t < 5) {
        installed = on_frame(play, kFrame);
        t += kFrame;
    }
    EXPECT_GE(t, kDealWait - 1e-9);
    EXPECT_LT(t, kDealWait + 2 * kFrame);
    EXPECT_EQ(play.table.game.table, deal(77));
    int deals = 0;
    for (const auto& sound : installed.sounds) {
        EXPECT_EQ(sound.delay_ms, 180u * static_cast<std::uint32_t>(deals));
        EXPECT_FLOAT_EQ(sound.volume, 0.9f);
        ++deals;
    }
    EXPECT_EQ(deals, 8);
    ASSERT_EQ(play.table.flights.size(), 28u);
    const Flight& last = play.table.flights.back();
    EXPECT_NEAR(last.delay + last.duration, 1.595, 1e-9);
    EXPECT_EQ(last.card, deal(77).columns[6].back());
    EXPECT_FALSE(last.from_face_up);
}

TEST(Deal, WinnableSearchAnswersWithinFrames) {
    Play play = play_on(Table{});
    begin_deal(play.table, DrawMode::One, 5, true);
    EXPECT_TRUE(std::holds_alternative<PendingSearching>(play.table.pending_deal));
    const double t = run_until(
        play, [&] { return !play.table.deal_pending(); }, 120);
    EXPECT_FALSE(play.table.deal_pending());
    EXPECT_GE(t, kDealWait - 1e-9);
    EXPECT_TRUE(validate_table(play.table.game.table));
}

TEST(Clock, FromTheFirstMoveAndFullDeltaWhileAnimationsTakeATenth) {
    Play play = play_on(deal(3));
    on_frame(play, 0.5);
    EXPECT_EQ(play.table.game.elapsed, 0) << "no move yet";
    ASSERT_TRUE(perform_move(play.table, Draw{}, nullptr));
    ASSERT_FALSE(play.table.flights.empty());
    const double before = play.table.flights.front().elapsed;
    const double clock = play.table.clock;
    on_frame(play, 0.5);
    EXPECT_DOUBLE_EQ(play.table.game.elapsed, 0.5);
    EXPECT_DOUBLE_EQ(play.table.clock, clock + 0.1);
    ASSERT_FALSE(play.table.flights.empty());
    EXPECT_DOUBLE_EQ(play.table.flights.front().elapsed, before + 0.1);
}

TEST(Score, RollsAtLeastSixtyAPointsSecondAndDropsAtOnce) {
    Play play = play_on(deal(3));
    play.table.shown_score = 100;
    play.table.game.score = 600;
    double t = 0;
    double last = 100;
    while (play.table.shown_score < 600 && t < 20) {
        tick(play.table, kFrame);
        t += kFrame;
        if (play.table.shown_score < 600) {
            EXPECT_GE(play.table.shown_score - last, 60 * kFrame - 1e-9);
        }
        last = play.table.shown_score;
    }
    EXPECT_DOUBLE_EQ(play.table.shown_score, 600);
    play.table.game.score = 500;
    tick(play.table, kFrame);
    EXPECT_DOUBLE_EQ(play.table.shown_score, 500);
}

TEST(AutomaticFinish, LowestRankFirstThenTheCelebration) {
    // Suit 3 from the six up, one card on each column.
    Play play = play_on(nearly_won(6));
    play.table.revision = 1;  // the move that turned the last card
    std::vector<Card> order;
    Reaction all;
    for (int i = 0; i < 2000 && !play.table.celebration; ++i) {
        const std::size_t home = play.table.game.table.foundations[3].size();
        Reaction r = on_frame(play, kFrame);
        if (play.table.game.table.foundations[3].size() > home)
            order.push_back(play.table.game.table.foundations[3].back());
        all.merge(std::move(r));
    }
    ASSERT_EQ(order.size(), 7u);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(rank_of(order[i]), 6 + i);
    EXPECT_TRUE(play.table.game.won);
    ASSERT_TRUE(play.table.celebration);
    EXPECT_TRUE(play.win_recorded);
    EXPECT_TRUE(all.store_stats);
    EXPECT_TRUE(has_sound(all, "sounds/solitaire/finish_1.wav"));
    EXPECT_TRUE(has_sound(all, "sounds/solitaire/win.wav"));
    EXPECT_EQ(play.stats.won[DrawMode::One], 1u);
    EXPECT_EQ(play.finish_count, 7u);

    const Celebration& party = *play.table.celebration;
    ASSERT_EQ(party.launch_order.size(), 52u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rank_of(party.launch_order[i]), kKing);
    EXPECT_EQ(rank_of(party.launch_order.back()), 0);

    // The celebration runs out, its trail capped, and opens the win card.
    std::size_t longest = 0;
    std::optional<Overlay> overlay;
    for (int i = 0; i < 60 * 60 && !overlay; ++i) {
        overlay = on_frame(play, kFrame).overlay;
        longest = std::max(longest, play.table.celebration->trail.size());
    }
    EXPECT_LE(longest, kTrailLimit);
    EXPECT_EQ(overlay, Overlay::WinCard);
    EXPECT_EQ(play.table.celebration->launched, (std::uint64_t{1} << 52) - 1);
    // Counted once.
    EXPECT_TRUE(record_win(play).sounds.empty());
    EXPECT_EQ(play.stats.won[DrawMode::One], 1u);
}

TEST(DeadEnd, TestedOncePerRevisionAndTheCardAfterTheWait) {
    // Seven columns of a black card face down under a red top card, no ace, no stock, no waste:
    // nothing can move.
    Table blocked;
    const std::uint8_t ranks[] = {4, 4, 6, 6, 8, 8, 10};
    for (std::uint32_t k = 0; k < kColumnCount; ++k) {
        blocked.columns[k] = {card(k % 2 == 0 ? 0 : 2, static_cast<std::uint8_t>(1 + k)),
                              card(k % 2 == 0 ? 1 : 3, ranks[k])};
        blocked.face_down[k] = 1;
    }
    Play play = play_on(blocked);
    play.table.revision = 1;
    on_frame(play, kFrame);
    EXPECT_TRUE(play.table.stuck);
    EXPECT_EQ(play.table.tested_revision, 1u);
    Reaction reaction;
    double t = 0;
    while (!reaction.overlay && t < 2) {
        reaction = on_frame(play, kFrame);
        t += kFrame;
    }
    EXPECT_EQ(reaction.overlay, Overlay::StuckCard);
    EXPECT_NEAR(t, kStuckWait, 2 * kFrame);
    EXPECT_TRUE(has_sound(reaction, "sounds/shared/letdown.wav"));
    // Once: no second card.
    EXPECT_FALSE(on_frame(play, kFrame).overlay);
}

TEST(NewGame, CountsTheReplacedGameOnlyWhenPlayedAndUnfinished) {
    struct Case {
        const char* name;
        std::uint32_t moves;
        bool won;
        bool recorded;
        std::uint32_t played;
    };
    const Case cases[] = {
        {"before any move", 0, false, false, 0},
        {"abandoned", 3, false, false, 1},
        {"after a counted win", 9, true, true, 0},
    };
    for (const Case& c : cases) {
        Play play = play_on(deal(9));
        play.stats.streak = 4;
        play.table.game.moves = c.moves;
        play.table.game.won = c.won;
        play.win_recorded = c.recorded;
        const Reaction reaction = new_game(play, DrawMode::Three, 11, false);
        EXPECT_EQ(play.stats.played[DrawMode::One], c.played) << c.name;
        EXPECT_EQ(play.stats.streak, c.played == 1 ? 0u : 4u) << c.name;
        EXPECT_TRUE(reaction.store_stats && reaction.remove_save) << c.name;
        EXPECT_EQ(reaction.overlay, Overlay::None) << c.name;
        EXPECT_TRUE(has_sound(reaction, "sounds/solitaire/shuffle.wav")) << c.name;
        EXPECT_FALSE(play.win_recorded) << c.name;
        EXPECT_EQ(play.table.pending_mode, DrawMode::Three) << c.name;
    }
}

TEST(NewGame, ChosenTwiceDuringOnePendingDealCountsOnce) {
    Play play = play_on(deal(9));
    play.table.game.moves = 5;
    play.stats.streak = 2;
    new_game(play, DrawMode::One, 1, false);
    new_game(play, DrawMode::One, 2, false);
    EXPECT_EQ(play.stats.played[DrawMode::One], 1u);
    run_until(play, [&] { return !play.table.deal_pending(); });
    EXPECT_EQ(play.table.game.table, deal(2));
}

TEST(Undo, TakesBackAMoveOrWarns) {
    Play play = play_on(deal(3));
    Reaction refused = undo_move(play);
    EXPECT_TRUE(has_sound(refused, "sounds/shared/warning.wav"));
    ASSERT_TRUE(perform_move(play.table, Draw{}, nullptr));
    settle(play);
    const std::uint64_t revision = play.table.revision;
    Reaction undone = undo_move(play);
    EXPECT_TRUE(has_sound(undone, "sounds/solitaire/undo.wav"));
    EXPECT_EQ(play.table.game.table, deal(3));
    EXPECT_EQ(play.table.revision, revision + 1);
    EXPECT_FALSE(play.table.flights.empty());
}

TEST(Hint, SolvedFirstMoveOrDrawWithTheBannerWhenLost) {
    Play play = play_on(deal(3));
    start_hint(play);
    ASSERT_TRUE(play.hint_search);
    run_until(
        play, [&] { return !play.hint_search; }, 60);
    EXPECT_FALSE(std::holds_alternative<std::monostate>(play.table.hint));

    // Proven lost and nothing to move: the stock when it has cards.
    Play lost = play_on(deal(3));
    lost.table.game.table.columns = {};
    lost.table.game.table.face_down = {};
    show_hint(lost.table, NoWin{});
    EXPECT_TRUE(std::holds_alternative<Draw>(lost.table.hint));
    ASSERT_TRUE(lost.table.banner);
    EXPECT_EQ(lost.table.banner->title, "sol_no_line");
    EXPECT_EQ(lost.table.banner->subtitle, std::optional<std::string>("sol_try_undo"));
}

TEST(MoveEffects, PopupsSparksAndStagger) {
    // A recycle in Turn One: −100 on the stock.
    Table table;
    table.waste = {card(0, 3), card(1, 4), card(2, 5)};
    table.columns[0] = {card(3, 12)};
    Play play = play_on(table);
    play.table.game.score = 500;
    std::optional<MoveOutcome> outcome = perform_move(play.table, Draw{}, nullptr);
    ASSERT_TRUE(outcome && outcome->recycled);
    ASSERT_EQ(play.table.popups.size(), 1u);
    EXPECT_EQ(play.table.popups[0].text, "\u2212100");
    double latest = 0;
    for (const Flight& f : play.table.flights) latest = std::max(latest, f.delay);
    EXPECT_NEAR(latest, 2 * 0.012, 1e-12);

    // A Turn Three draw starts its cards 0.07 s apart.
    Table three;
    three.stock = {card(0, 3), card(1, 4), card(2, 5)};
    Play drawn = play_on(three, DrawMode::Three);
    ASSERT_TRUE(perform_move(drawn.table, Draw{}, nullptr));
    std::vector<double> delays;
    for (const Flight& f : drawn.table.flights) delays.push_back(f.delay);
    std::sort(delays.begin(), delays.end());
    ASSERT_EQ(delays.size(), 3u);
    EXPECT_NEAR(delays[2], 0.14, 1e-12);

    // Home with a turned card: glow, 14 + 8 sparks, the popup at the turned card.
    Table home;
    home.columns[0] = {card(1, 7), card(0, 0)};
    home.face_down[0] = 1;
    Play homed = play_on(home);
    outcome = perform_move(homed.table, Transfer{Pile::column(0), Pile::foundation(0), 1}, nullptr);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(homed.table.glows.size(), 1u);
    EXPECT_EQ(homed.table.sparks.size(), 22u);
    ASSERT_EQ(homed.table.popups.size(), 1u);
    const CardSpot turned = card_spots(homed.table)[card(1, 7)];
    EXPECT_DOUBLE_EQ(homed.table.popups[0].x, turned.x + turned.w / 2);
    EXPECT_EQ(homed.table.popups[0].text, "+15");
}

// --- input -------------------------------------------------------------------------------------------

Point centre_of(const Play& play, Card c) {
    const CardSpot s = card_spots(play.table)[c];
    return {s.x + s.w / 2, s.y + s.h / 2};
}

TEST(Tap, StockHomeColumnAndShake) {
    Table table;
    table.stock = {card(2, 9)};
    table.columns[0] = {card(0, 0)};
    table.columns[1] = {card(1, 8)};
    table.columns[2] = {card(3, 4)};
    Play play = play_on(table);
    const TableLayout& l = play.table.layout;
    // The stock turns.
    InputResult r = on_tap(play, l.stock_at.x + 5, l.stock_at.y + 5);
    EXPECT_EQ(r.kind, InputResult::Kind::Turned);
    EXPECT_TRUE(has_sound(feedback(play, r), "sounds/solitaire/draw.wav"));
    settle(play);
    // The ace goes home.
    Point p = centre_of(play, card(0, 0));
    r = on_tap(play, p.x, p.y);
    EXPECT_EQ(r.kind, InputResult::Kind::Moved);
    EXPECT_TRUE(has_sound(feedback(play, r), "sounds/solitaire/home.wav"));
    EXPECT_EQ(play.table.game.table.foundations[0].size(), 1u);
    settle(play);
    // The waste's black nine goes on the red ten? None here: the red eight fits nowhere, it shakes.
    p = centre_of(play, card(3, 4));
    r = on_tap(play, p.x, p.y);
    EXPECT_EQ(r.kind, InputResult::Kind::Refused);
    EXPECT_EQ(play.table.shakes.size(), 1u);
    EXPECT_TRUE(has_sound(feedback(play, r), "sounds/shared/warning.wav"));
    // The black nine from the waste onto the red... nine of suit 2 is black; the eight of suit 1 is
    // red and goes onto it.
    p = centre_of(play, card(1, 8));
    r = on_tap(play, p.x, p.y);
    EXPECT_EQ(r.kind, InputResult::Kind::Refused) << "an eight does not go on a nine of its rank";
    // A tap on nothing.
    EXPECT_EQ(on_tap(play, -500, -500).kind, InputResult::Kind::Ignored);
}

TEST(Keys, PickSendAndUndo) {
    Table table;
    table.columns[2] = {card(1, 5), card(0, 9), card(1, 8)};
    table.face_down[2] = 1;
    table.columns[4] = {card(3, 10)};
    table.stock = {card(2, 2)};
    Play play = play_on(table);
    using K = InputResult::Kind;
    // 3 then 5: the longest top part of column 3 that column 5 takes (the nine and eight on the ten).
    EXPECT_EQ(on_key(play, "3", false).kind, K::Picked);
    EXPECT_EQ(play.table.pick, (PileRun{Pile::column(2), 2}));
    EXPECT_EQ(on_key(play, "5", false).kind, K::Moved);
    EXPECT_EQ(play.table.game.table.columns[4].size(), 3u);
    EXPECT_FALSE(play.table.pick);
    settle(play);
    // Backspace takes it back.
    EXPECT_EQ(on_key(play, "Backspace", false).kind, K::Undone);
    EXPECT_EQ(play.table.game.table.columns[2].size(), 3u);
    settle(play);
    // 3, Down, Down: the pick cannot go below one card; 5 then moves the one card and is refused.
    EXPECT_EQ(on_key(play, "3", false).kind, K::Picked);
    EXPECT_EQ(on_key(play, "ArrowDown", false).kind, K::Picked);
    EXPECT_EQ(on_key(play, "ArrowDown", false).kind, K::Refused);
    EXPECT_EQ(play.table.pick->count, 1u);
    EXPECT_EQ(on_key(play, "5", false).kind, K::Refused) << "a red eight alone does not go on a ten";
    // 3 then 3 sends the run to its best spot: the ten on column 5.
    EXPECT_EQ(on_key(play, "3", false).kind, K::Picked);
    EXPECT_EQ(on_key(play, "3", false).kind, K::Moved);
    settle(play);
    EXPECT_EQ(play.table.game.table.columns[4].size(), 3u);
    // 8 on an empty waste; 9 without a pick and nothing to send home; 0 turns the stock.
    EXPECT_EQ(on_key(play, "8", false).kind, K::Refused);
    EXPECT_EQ(on_key(play, "9", false).kind, K::Refused);
    EXPECT_EQ(on_key(play, "0", false).kind, K::Turned);
    settle(play);
    EXPECT_EQ(on_key(play, "8", false).kind, K::Picked);
    // Held keys: a repeated number does nothing, a repeated arrow moves on.
    EXPECT_EQ(on_key(play, "5", true).kind, K::Ignored);
    EXPECT_TRUE(play.table.pick);
    EXPECT_EQ(on_key(play, "ArrowRight", true).kind, K::Picked);
}

TEST(Keys, ArrowsWrapOverThePickablePiles) {
    Table table;
    table.waste = {card(0, 4)};
    table.columns[1] = {card(1, 9)};
    table.columns[5] = {card(2, 3)};
    Play play = play_on(table);
    on_key(play, "ArrowLeft", false);
    EXPECT_EQ(play.table.pick, (PileRun{Pile::column(5), 1}));
    on_key(play, "ArrowRight", false);
    EXPECT_EQ(play.table.pick, (PileRun{Pile::waste(), 1}));
    on_key(play, "ArrowLeft", false);
    EXPECT_EQ(play.table.pick, (PileRun{Pile::column(5), 1}));
    on_key(play, "ArrowLeft", false);
    EXPECT_EQ(play.table.pick, (PileRun{Pile::column(1), 1}));
}

TEST(Drag, DropsOnTheLargestOverlapAndReturnsWhenRefused) {
    Table table;
    table.columns[0] = {card(1, 8)};
    table.columns[1] = {card(0, 9)};
    table.columns[2] = {card(2, 9)};
    table.stock = {card(3, 1)};  // no automatic finish
    Play play = play_on(table);
    play.pointer_seen = true;
    const Point from = centre_of(play, card(1, 8));
    ASSERT_TRUE(begin_drag(play, from.x, from.y));
    EXPECT_FALSE(play.table.drag->target);
    // Between columns 1 and 2, closer to 2: both take the red eight, the larger overlap wins.
    const double pitch = play.table.layout.column_x[1] - play.table.layout.column_x[0];
    const Point over2 = centre_of(play, card(2, 9));
    Reaction moved = drag_to(play, over2.x - 0.4 * pitch, over2.y + 20);
    EXPECT_EQ(play.table.drag->target, Pile::column(2));
    EXPECT_TRUE(has_sound(moved, "sounds/shared/tick.wav"));
    InputResult dropped = end_drag(play);
    EXPECT_EQ(dropped.kind, InputResult::Kind::Moved);
    EXPECT_EQ(play.table.game.table.columns[2].size(), 2u);
    settle(play);

    // Dropped on nothing: back to its place, refused.
    const Point again = centre_of(play, card(1, 8));
    ASSERT_TRUE(begin_drag(play, again.x, again.y));
    drag_to(play, 10, 590);
    EXPECT_EQ(end_drag(play).kind, InputResult::Kind::Refused);
    EXPECT_FALSE(play.table.flights.empty());
    // A drag never starts on the stock.
    EXPECT_FALSE(begin_drag(play, play.table.layout.stock_at.x + 3, play.table.layout.stock_at.y + 3));
}

TEST(Input, RefusedWhileADealIsPending) {
    Play play = play_on(deal(4));
    begin_deal(play.table, DrawMode::One, 5, false);
    EXPECT_FALSE(accepts_input(play.table));
    EXPECT_EQ(on_key(play, "0", false).kind, InputResult::Kind::Ignored);
    EXPECT_TRUE(start_hint(play).sounds.empty());
}

TEST(SceneKey, ChangesWithRevisionMovingCardsAndSize) {
    Play play = play_on(deal(4));
    const std::uint64_t key = scene_key(play.table);
    EXPECT_EQ(scene_key(play.table), key);
    play.table.shakes.push_back({5, 0});
    EXPECT_NE(scene_key(play.table), key);
    play.table.shakes.clear();
    play.table.set_canvas(800, 600);
    EXPECT_NE(scene_key(play.table), key);
}

}  // namespace
}  // namespace solitaire
