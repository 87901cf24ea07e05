// The chess screen's state and controls without a tree: geometry, touch sequences, taps, claims,
// resignation, clocks, the strips' clock text, the home tile and the piece art.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chess/art.hpp"
#include "chess/texts.hpp"
#include "chess/view.hpp"
#include "gamekit/sprites.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "chess/catalog_entries.hpp"

namespace chess {
namespace {

using qel_core::event::TouchPhase;
using qel_core::event::TouchPoint;
namespace canvas = qel_pieces::canvas;

std::string plain(const std::string& text) { return qel_localization::without_isolation_marks(text); }

Square sq(const char* name) { return Square((name[1] - '1') * 8 + (name[0] - 'a')); }

// A view of a fresh game in play on a 1000 × 1000 canvas, with a clock the test moves and the sounds
// it would play.
struct Fixture {
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    std::shared_ptr<View> view;
    double clock = 100.0;
    std::vector<std::string> sounds;

    explicit Fixture(std::uint64_t players = 2, Pace pace = Pace::Untimed) {
        qel_localization::set_locale("en");
        qel_reactive::with_owner(owner, [&] {
            view = make_view(Game::fresh(players, pace), Overlay::Setup, false, false);
            view->players.set(players);
        });
        view->now = [this] { return clock; };
        view->sound = [this](std::string_view name) { sounds.emplace_back(name); };
        view->slides = [] { return true; };
        view->last_tick = clock;
        view->board_size = {1000, 1000};
        new_game(*view, pace);
    }
    ~Fixture() { qel_reactive::dispose_owner(owner); }

    void play(std::initializer_list<const char*> moves) {
        for (const char* move : moves) ASSERT_TRUE(view->game.play_text(move)) << move;
    }
    // The centre of a square on the unflipped 1000 × 1000 board.
    static std::array<double, 2> centre(const char* name) {
        return square_centre(board_geometry(1000, 1000, false), sq(name));
    }
    void touch(std::uint64_t id, TouchPhase phase, double x, double y) {
        on_board_touches(*view, {TouchPoint{id, x, y, phase}});
    }
    void end_slide() {
        clock += 1;
        frame_tick(*view);
    }
};

template <class F>
void on_ui(F body) {
    qel_test::on_fresh_thread([&] { body(); });
}

TEST(ChessGeometry, SizesFromTheCanvas) {
    struct Case {
        double w, h;
        BoardGeometry expected;
    };
    const Case cases[] = {
        {1000, 1000, {140, 140, 90, 34, false}},  {480, 640, {0, 80, 60, 34, false}},
        {60, 40, {30, 20, 0, 20, false}},         {400, 600, {0, 100, 50, 34, false}},
        {1000, 250, {395, 20, 26.25, 20, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(board_geometry(c.w, c.h, false), c.expected) << c.w << " x " << c.h;
}

TEST(ChessGeometry, HitTestFollowsTheTurn) {
    BoardGeometry plain = board_geometry(1000, 1000, false);
    BoardGeometry turned = board_geometry(1000, 1000, true);
    EXPECT_EQ(hit_square(plain, 145, 855), sq("a1"));
    EXPECT_EQ(hit_square(turned, 145, 855), sq("h8")) << "bottom left of a turned board";
    EXPECT_EQ(hit_square(turned, 855, 145), sq("a1"));
    EXPECT_EQ(hit_square(plain, 139, 500), std::nullopt);
    EXPECT_EQ(hit_square(plain, 500, 861), std::nullopt);
    EXPECT_EQ(square_centre(turned, sq("h8")), (std::array<double, 2>{185, 815}));
}

TEST(ChessGeometry, TheBoardTurnsOnlyAfterTheSlide) {
    on_ui([] {
        Fixture f;
        f.view->flip.set(true);
        make_move(*f.view, Move{sq("e2"), sq("e4")});
        EXPECT_TRUE(f.view->anim.kind.has_value());
        EXPECT_FALSE(board_flipped(*f.view)) << "White's slide is drawn the way it was played";
        EXPECT_EQ(input_square(*f.view, 500, 500), std::nullopt) << "no input while the board is about to turn";
        f.end_slide();
        EXPECT_FALSE(f.view->anim.kind.has_value());
        EXPECT_TRUE(board_flipped(*f.view));
        EXPECT_FALSE(rotate_black(*f.view));
        f.view->flip.set(false);
        EXPECT_FALSE(board_flipped(*f.view));
        EXPECT_TRUE(rotate_black(*f.view)) << "two players without turning: Black upside down";
    });
}

TEST(ChessTouches, PressReleaseDragDropAndSecondFinger) {
    on_ui([] {
        Fixture f;
        auto [ex, ey] = Fixture::centre("e2");
        f.touch(1, TouchPhase::Began, ex, ey);
        f.touch(1, TouchPhase::Ended, ex + 2, ey + 2);
        EXPECT_EQ(f.view->selected, sq("e2")) << "press and release on one square taps once";
        f.touch(1, TouchPhase::Began, ex, ey);
        f.touch(1, TouchPhase::Ended, ex, ey);
        EXPECT_EQ(f.view->selected, std::nullopt) << "a second tap deselects";

        // A drag over 4 px selects as it starts; a second finger is ignored; the drop moves.
        auto [tx, ty] = Fixture::centre("e4");
        f.touch(1, TouchPhase::Began, ex, ey);
        f.touch(1, TouchPhase::Moved, ex + 3, ey);
        EXPECT_FALSE(f.view->dragging);
        f.touch(1, TouchPhase::Moved, ex, ey - 20);
        EXPECT_TRUE(f.view->dragging);
        EXPECT_EQ(f.view->selected, sq("e2"));
        f.touch(2, TouchPhase::Began, tx, ty);
        f.touch(2, TouchPhase::Ended, tx, ty);
        EXPECT_TRUE(f.view->game.moves.empty()) << "the second finger does nothing";
        f.touch(1, TouchPhase::Ended, tx, ty);
        EXPECT_EQ(f.view->game.moves, (std::vector<std::string>{"e2e4"}));
        EXPECT_FALSE(f.view->dragging);

        // A drag dropped back on its own square moves nothing and keeps the selection.
        f.end_slide();
        auto [bx, by] = Fixture::centre("e7");
        f.touch(3, TouchPhase::Began, bx, by);
        f.touch(3, TouchPhase::Moved, bx + 30, by);
        f.touch(3, TouchPhase::Ended, bx + 1, by);
        EXPECT_EQ(f.view->selected, sq("e7"));
        EXPECT_EQ(f.view->game.moves.size(), 1U);
    });
}

TEST(ChessTaps, CastlingPromotionAndSounds) {
    on_ui([] {
        Fixture f;
        f.play({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
        tap_square(*f.view, sq("e1"));
        tap_square(*f.view, sq("h1"));
        EXPECT_EQ(f.view->selected, sq("h1")) << "the rook's square is no castling target: it selects the rook";
        EXPECT_EQ(f.view->game.moves.size(), 6U);
        EXPECT_TRUE(f.view->game.board.piece_on(sq("e1")) != chessboard::no_piece);
        tap_square(*f.view, sq("e1"));
        tap_square(*f.view, sq("g1"));
        EXPECT_EQ(f.view->game.moves.back(), "e1g1");
        EXPECT_EQ(f.view->anim.rook_from, sq("h1"));
        EXPECT_EQ(f.view->anim.rook_to, sq("f1"));
        EXPECT_EQ(f.sounds.back(), "sounds/shared/pluck.wav");
    });
    on_ui([] {
        Fixture f;
        f.play({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6a7", "b7c6"});
        tap_square(*f.view, sq("a7"));
        tap_square(*f.view, sq("b8"));
        EXPECT_EQ(overlay_of(*f.view), Overlay::Promotion);
        EXPECT_EQ(f.view->promotions.size(), 4U);
        pause_game(*f.view);
        EXPECT_EQ(overlay_of(*f.view), Overlay::Paused);
        EXPECT_FALSE(shows_game_actions(*f.view)) << "no claim, offer or resign while a promotion waits";
        resume(*f.view);
        EXPECT_EQ(overlay_of(*f.view), Overlay::Promotion);
        choose_promotion(*f.view, 2);
        EXPECT_EQ(f.view->game.moves.back(), "a7b8b");
        EXPECT_EQ(overlay_of(*f.view), Overlay::Playing);
        EXPECT_EQ(f.view->anim.kind, std::optional<std::uint8_t>(0)) << "the pawn slides, then becomes the bishop";
        EXPECT_EQ(f.sounds.back(), "sounds/shared/thud.wav");
    });
}

TEST(ChessClaims, ClaimModeNarrowsTheTargetsAndEndsWithoutTheMove) {
    on_ui([] {
        Fixture f;
        f.play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
        EXPECT_TRUE(claim_possible(*f.view));
        pause_game(*f.view);
        claim_draw(*f.view);
        EXPECT_TRUE(f.view->claiming);
        EXPECT_EQ(overlay_of(*f.view), Overlay::Playing);
        tap_square(*f.view, sq("f6"));
        ASSERT_EQ(f.view->targets.size(), 1U) << "only the move that repeats the position";
        EXPECT_EQ(f.view->targets[0].to, sq("g8"));
        std::size_t played = f.view->game.moves.size();
        tap_square(*f.view, sq("g8"));
        ASSERT_TRUE(f.view->game.end);
        EXPECT_EQ(f.view->game.end->reason, Reason::Repetition);
        EXPECT_EQ(f.view->game.moves.size(), played) << "the claimed move is not played";
        EXPECT_EQ(overlay_of(*f.view), Overlay::Result);
    });
}

TEST(ChessResign, AgainstABareKingDraws) {
    on_ui([] {
        Fixture f;
        // White resigns at once: Black can still mate, so Black wins.
        resign_or_agree(*f.view, false);
        ASSERT_TRUE(f.view->game.end);
        EXPECT_EQ(f.view->game.end->winner, std::optional<std::uint64_t>(1));
        EXPECT_EQ(f.sounds.back(), "sounds/shared/success.wav");
    });
    on_ui([] {
        Fixture f;
        // White resigns with Black down to its king: Black cannot mate, so the game is drawn.
        auto bare = Position::from_fen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
        ASSERT_TRUE(bare);
        f.view->game.board = *bare;
        f.view->game.history = {*bare};
        resign_or_agree(*f.view, false);
        ASSERT_TRUE(f.view->game.end);
        EXPECT_EQ(f.view->game.end->winner, std::nullopt) << "Black has only its king: White's resignation draws";
        EXPECT_EQ(f.view->game.end->reason, Reason::Resigned);
        EXPECT_EQ(f.sounds.back(), "sounds/shared/pluck.wav");
    });
}

TEST(ChessClock, PausingIsFreeRapidAddsAndFlagsFall) {
    on_ui([] {
        Fixture f(2, Pace::Blitz);
        f.clock += 10;
        tick_clock(*f.view);
        EXPECT_DOUBLE_EQ(f.view->game.remaining[0], 290);
        pause_game(*f.view);
        f.clock += 60;
        resume(*f.view);
        f.clock += 1;
        tick_clock(*f.view);
        EXPECT_DOUBLE_EQ(f.view->game.remaining[0], 289) << "a minute on the pause card costs nothing";
        f.clock -= 5;
        tick_clock(*f.view);
        EXPECT_DOUBLE_EQ(f.view->game.remaining[0], 289) << "a clock going back charges nothing";
        f.clock += 400;
        EXPECT_TRUE(frame_tick(*f.view));
        ASSERT_TRUE(f.view->game.end);
        EXPECT_EQ(f.view->game.end->reason, Reason::Flag);
        EXPECT_EQ(f.view->game.end->winner, std::optional<std::uint64_t>(1));
        EXPECT_EQ(f.view->game.remaining[0], 0.0) << "the fallen clock is stored as exactly 0";
        EXPECT_EQ(overlay_of(*f.view), Overlay::Result);
    });
    on_ui([] {
        Fixture f(2, Pace::Rapid);
        f.clock += 3;
        make_move(*f.view, Move{sq("e2"), sq("e4")});
        EXPECT_DOUBLE_EQ(f.view->game.remaining[0], 602);
        EXPECT_DOUBLE_EQ(f.view->game.remaining[1], 600);
    });
    on_ui([] {
        Fixture f(2, Pace::Untimed);
        f.clock += 100000;
        tick_clock(*f.view);
        EXPECT_FALSE(f.view->game.end) << "an untimed game never flags";
        EXPECT_FALSE(ticking_needed(*f.view));
    });
}

TEST(ChessKeys, CursorMovesMirroredAndEnterTaps) {
    on_ui([] {
        Fixture f;
        using qel_core::event::Key;
        on_key(*f.view, Key{"Enter"});
        EXPECT_EQ(f.view->selected, sq("e2"));
        on_key(*f.view, Key{"ArrowUp"});
        on_key(*f.view, Key{"ArrowUp"});
        EXPECT_TRUE(f.view->cursor_visible);
        on_key(*f.view, Key{"Enter"});
        EXPECT_EQ(f.view->game.moves, (std::vector<std::string>{"e2e4"}));
        f.view->flip.set(true);
        f.end_slide();
        f.view->cursor = sq("e7");
        on_key(*f.view, Key{"ArrowUp"});
        EXPECT_EQ(f.view->cursor, sq("e6")) << "up goes toward rank 1 on Black's turn of a turning board";
        f.view->cursor = sq("a1");
        on_key(*f.view, Key{"ArrowRight"});
        EXPECT_EQ(f.view->cursor, sq("a1")) << "mirrored left from the a-file leaves the board";
        on_key(*f.view, Key{"Escape"});
        EXPECT_EQ(overlay_of(*f.view), Overlay::Paused);
    });
}

TEST(ChessTexts, StatusLastMoveAndStripClocks) {
    on_ui([] {
        Fixture f(1);
        EXPECT_EQ(plain(status_text(*f.view)), "White to move");
        make_move(*f.view, Move{sq("e2"), sq("e4")});
        EXPECT_EQ(plain(status_text(*f.view)), "Computer is thinking…");
        EXPECT_EQ(plain(last_move_text(*f.view)), "Last move · e4");
        tap_square(*f.view, sq("e7"));
        EXPECT_EQ(f.view->selected, std::nullopt) << "taps wait while the computer thinks";
        f.view->cursor_visible = true;
        f.view->cursor = sq("e4");
        EXPECT_EQ(plain(last_move_text(*f.view)), "e4 · White · Pawn");
        EXPECT_EQ(plain(clock_text_of(65.2)), "1:06");
        EXPECT_EQ(plain(clock_text_of(0.4)), "0:01");
        EXPECT_EQ(plain(clock_text_of(59.0)), "0:59");
        EXPECT_EQ(plain(clock_text_of(-3)), "0:00");
        EXPECT_EQ(plain(clock_text_of(600)), "10:00");
    });
}

TEST(ChessDrawing, StripsSlideAndEmptyCanvas) {
    on_ui([] {
        Fixture f(1, Pace::Blitz);
        PieceImages none;
        canvas::Painter empty;
        draw_board(*f.view, none, f.clock, empty, 60, 40);
        EXPECT_TRUE(empty.commands.empty()) << "no board fits";

        canvas::Painter painter;
        draw_board(*f.view, none, f.clock, painter, 1000, 1000);
        std::vector<std::string> texts;
        for (const auto& command : painter.commands) {
            if (const auto* text = command.get_if<canvas::DrawText>()) texts.push_back(plain(text->text));
        }
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Computer"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "5:00"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "a"), texts.end());
        EXPECT_EQ(f.view->board_size, (std::array<double, 2>{1000, 1000}));
    });
}

// Drawing lays the board out for the size it is handed and writes nothing back; the pointer finds
// its squares on the size the canvas last reported, where drawing at that size put them.
TEST(ChessDrawing, EachSizeDrawsItsOwnBoardWhereThePointerFindsIt) {
    on_ui([] {
        Fixture f;
        PieceImages none;
        auto drawn = [&](double width, double height) {
            canvas::Painter painter;
            draw_board(*f.view, none, f.clock, painter, width, height);
            return painter.commands;
        };
        auto square_fill = [](const std::vector<canvas::DrawCommand>& commands, const BoardGeometry& geometry,
                              Square square) {
            auto [cx, cy] = square_centre(geometry, square);
            double q = geometry.square;
            canvas::Shape cell = canvas::Shape::rect(cx - q / 2, cy - q / 2, q, q);
            return std::any_of(commands.begin(), commands.end(), [&](const canvas::DrawCommand& command) {
                const auto* fill = command.get_if<canvas::Fill>();
                return fill && fill->shape == cell;
            });
        };
        const std::vector<canvas::DrawCommand> large = drawn(1000, 1000);
        const std::vector<canvas::DrawCommand> small = drawn(420, 640);
        EXPECT_EQ(f.view->board_size, (std::array<double, 2>{1000, 1000})) << "drawing recorded no size";
        EXPECT_NE(large, small);
        EXPECT_EQ(drawn(1000, 1000), large) << "drawing at another size left the view as it was";
        for (auto [width, height] : {std::pair{1000.0, 1000.0}, std::pair{420.0, 640.0}}) {
            // As the canvas's resize reports it.
            f.view->board_size = {width, height};
            BoardGeometry geometry = board_geometry(width, height, false);
            EXPECT_TRUE(square_fill(drawn(width, height), geometry, sq("e2"))) << width;
            auto [x, y] = square_centre(geometry, sq("e2"));
            on_board_tap(*f.view, x, y);
            EXPECT_EQ(f.view->selected, std::optional<Square>(sq("e2"))) << width;
            select_square(*f.view, std::nullopt);
        }
    });
}

TEST(ChessHomeTile, SquaresAndKnight) {
    canvas::Painter painter;
    draw_home_tile(painter, 300, 200, std::nullopt);
    ASSERT_EQ(painter.commands.size(), 18U);
    const auto* last = painter.commands.back().get_if<canvas::Fill>();
    ASSERT_NE(last, nullptr);
    canvas::Rect rect = std::get<canvas::Rect>(last->shape.payload);
    EXPECT_NEAR(rect.x + rect.width, 400, 1e-9);
    EXPECT_NEAR(rect.y + rect.height, 200, 1e-9);
    EXPECT_NEAR(rect.width, 66.6667, 1e-3);
    double side = home_knight_side(300, 200);
    EXPECT_DOUBLE_EQ(side, 138);
    EXPECT_DOUBLE_EQ((300 - side) / 2, 81);
    EXPECT_DOUBLE_EQ((200 - side) / 2, 31);
}

TEST(ChessArt, EveryPieceRendersInBothTints) {
    const std::filesystem::path assets = QUINDLE_SHIPPED_ASSETS;
    for (const char* name : {"pawn", "knight", "bishop", "rook", "queen", "king"}) {
        std::ifstream file(assets / "chess" / (std::string(name) + ".svg"), std::ios::binary);
        std::vector<std::uint8_t> svg{std::istreambuf_iterator<char>(file), {}};
        ASSERT_FALSE(svg.empty()) << name;
        for (std::uint32_t tint : kPieceTints) {
            auto png = gamekit::sprites::render_svg(svg, gamekit::sprites::SpriteStyle::Tinted, tint, 64);
            EXPECT_TRUE(png && !png->empty()) << name << " " << std::hex << tint;
        }
    }
}

TEST(ChessCatalog, EveryLocaleHasEveryKey) {
    constexpr std::array<std::string_view, 13> locales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    EXPECT_EQ(qel_localization::check_catalog(catalog(), locales), std::vector<std::string>{});
}

}  // namespace
}  // namespace chess
