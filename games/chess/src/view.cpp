// The chess screen's logic over its shared view: selection, moves, cards, clocks, keys, the board's
// pointer and the texts of the two lines.

#include "chess/view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "brenlow/evaluation.hpp"
#include "chess/art.hpp"
#include "chess/texts.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel/panic.hpp"
#include "chess/catalog_entries.hpp"

namespace chess {

namespace {

bool in_play(Overlay overlay) { return overlay == Overlay::Playing || overlay == Overlay::Promotion; }

bool is_pawn_or_capture(const Position& board, Move move) {
    return board.kind_on(move.from) == chessboard::Pawn || captured_kind(board, move).has_value();
}

// A move that completes a claim: not a pawn move nor a capture, and either the counter is past 98
// or the position after it stood twice before.
bool completes_claim(const Game& game, Move move) { return game.claimable_draw_with(move).has_value(); }

void play(const View& view, std::string_view name) {
    if (view.sounds.get_untracked() && view.sound) view.sound(name);
}

std::optional<Square> piece_square_of_mover(const Position& board, Square square) {
    std::uint8_t piece = board.piece_on(square);
    if (piece == chessboard::no_piece) return std::nullopt;
    if (piece / 6 != board.side_to_move()) return std::nullopt;
    return square;
}

LocalizedText side_text(std::uint64_t side) { return text(side == 0 ? key::chess_white : key::chess_black); }

void end_sound(View& view) {
    const End& end = *view.game.end;
    if (!end.winner) {
        play(view, "sounds/shared/pluck.wav");
    } else if (view.game.players == 1 && *end.winner == 1) {
        play(view, "sounds/shared/letdown.wav");
    } else {
        play(view, "sounds/shared/success.wav");
    }
}

}  // namespace

std::shared_ptr<View> make_view(Game game, Overlay opening, bool in_progress, bool desktop) {
    auto view = std::make_shared<View>();
    view->game = std::move(game);
    view->overlay = qel_reactive::Signal<Overlay>(opening);
    view->players = qel_reactive::Signal<std::uint64_t>(view->game.players);
    view->redraw = qel_reactive::create_trigger();
    view->return_overlay = opening;
    view->in_progress = in_progress;
    view->desktop = desktop;
    view->now = [] { return qel_core::clock_seconds(); };
    view->sound = [](std::string_view name) { gamekit::play_sound_at_volume(true, name, kSoundVolume); };
    view->slides = [] { return !qel_core::reduce_motion_now(); };
    view->last_tick = view->now();
    return view;
}

Overlay overlay_of(const View& view) { return view.overlay.get_untracked(); }

bool computer_to_move(const View& view) { return view.game.players == 1 && view.game.side_to_move() == 1; }

bool claim_possible(const View& view) {
    if (view.game.claimable_draw()) return true;
    for (Move move : legal_moves(view.game.board)) {
        if (completes_claim(view.game, move)) return true;
    }
    return false;
}

bool shows_game_actions(const View& view) { return !computer_to_move(view) && view.promotions.empty(); }

// --- the clock -----------------------------------------------------------------------------------

void tick_clock(View& view) {
    double now = view.now();
    double elapsed = now - view.last_tick;
    view.last_tick = now;
    Game& game = view.game;
    // Only a charged clock of a timed game can fall: an untimed game keeps both clocks at 0.
    if (!in_play(overlay_of(view)) || game.end || game.pace == Pace::Untimed) return;
    double& left = game.remaining[game.side_to_move()];
    left = std::max(left - std::max(elapsed, 0.0), 0.0);
    if (left == 0.0) game.flag_fall();
}

bool ticking_needed(const View& view) {
    return in_play(overlay_of(view)) && (view.anim.kind.has_value() || view.game.pace != Pace::Untimed);
}

bool frame_tick(View& view) {
    if (!ticking_needed(view)) return true;
    auto ceiling = [&] {
        return std::array<double, 2>{std::ceil(view.game.remaining[0]), std::ceil(view.game.remaining[1])};
    };
    std::array<double, 2> before = ceiling();
    tick_clock(view);
    if (view.game.end) {
        finish(view);
        return true;
    }
    if (view.anim.kind) {
        if (view.last_tick - view.anim.started >= kSlideSeconds) view.anim.kind.reset();
        view.redraw.notify();
    } else if (ceiling() != before) {
        view.redraw.notify();
    }
    return !ticking_needed(view);
}

// --- moves and cards -----------------------------------------------------------------------------

void select_square(View& view, std::optional<Square> square) {
    view.selected = square;
    view.targets.clear();
    if (square) {
        for (Move move : legal_moves(view.game.board)) {
            if (move.from != *square) continue;
            if (view.claiming && !completes_claim(view.game, move)) continue;
            view.targets.push_back(move);
        }
    }
    view.redraw.notify();
}

void tap_square(View& view, Square square) {
    if (overlay_of(view) != Overlay::Playing || computer_to_move(view)) return;
    view.cursor = square;
    std::vector<Move> candidates;
    for (Move move : view.targets) {
        if (shown_destination(view.game.board, move) == square) candidates.push_back(move);
    }
    if (candidates.empty()) {
        if (piece_square_of_mover(view.game.board, square) && view.selected != square) {
            select_square(view, square);
        } else {
            select_square(view, std::nullopt);
        }
    } else if (candidates.size() == 1) {
        make_move(view, candidates.front());
    } else {
        view.promotions = std::move(candidates);
        set_overlay(view, Overlay::Promotion);
    }
}

void make_move(View& view, Move move) {
    tick_clock(view);
    if (view.game.end) {
        finish(view);
        return;
    }
    Game& game = view.game;
    const Position& board = game.board;
    if (view.claiming && !is_pawn_or_capture(board, move) && board.is_legal(move)) {
        if (game.claim_draw_with(move)) {
            finish(view);
            return;
        }
    }
    Anim anim;
    std::uint8_t mover = board.kind_on(move.from);
    if (mover == chessboard::no_kind) qel::panic("legal mover");
    anim.captured_kind = captured_kind(board, move);
    anim.captured_square =
        board.piece_on(move.to) != chessboard::no_piece ? move.to : Square((move.from / 8) * 8 + move.to % 8);
    anim.from = move.from;
    anim.to = shown_destination(board, move);
    if (anim.to != move.to) {
        anim.rook_from = move.to;
        anim.rook_to = Square((anim.to / 8) * 8 + (anim.to % 8 == 6 ? 5 : 3));
    }
    bool promotion = move.promotion != chessboard::no_kind;
    if (!game.play(move)) return;
    view.selected.reset();
    view.targets.clear();
    view.promotions.clear();
    view.claiming = false;
    view.declined = false;
    view.cursor = anim.to;
    view.last_tick = view.now();
    anim.started = view.last_tick;
    if (view.slides()) anim.kind = mover;
    view.anim = anim;
    if (!game.end) {
        view.overlay.set(Overlay::Playing);
        view.board_focus.set(true);
        if (game.board.in_check()) {
            play(view, "sounds/shared/hint.wav");
        } else if (anim.captured_kind) {
            play(view, "sounds/shared/thud.wav");
        } else if (anim.rook_from || promotion) {
            play(view, "sounds/shared/pluck.wav");
        } else {
            play(view, "sounds/shared/tap.wav");
        }
    } else {
        finish(view);
    }
    view.move_count.set(view.move_count.get_untracked() + 1);
    view.redraw.notify();
}

void finish(View& view) {
    view.anim.kind.reset();
    if (!view.game.end) qel::panic("finished match");
    view.overlay.set(Overlay::Result);
    view.board_focus.set(false);
    end_sound(view);
    view.redraw.notify();
}

void set_overlay(View& view, Overlay overlay) {
    if (in_play(overlay_of(view))) tick_clock(view);
    view.last_tick = view.now();
    if (view.game.end && in_play(overlay_of(view))) {
        finish(view);
        return;
    }
    view.press.square.reset();
    view.dragging = false;
    view.overlay.set(overlay);
    view.board_focus.set(overlay == Overlay::Playing);
    view.redraw.notify();
}

void open_card(View& view, Overlay overlay) {
    view.return_overlay = overlay_of(view);
    set_overlay(view, overlay);
}

void new_game(View& view, Pace pace) {
    // A count outside 1 and 2 makes a game neither against the computer nor for two.
    std::uint64_t players = std::clamp<std::uint64_t>(view.players.get_untracked(), 1, 2);
    view.game = Game::fresh(players, pace);
    view.in_progress = true;
    view.selected.reset();
    view.targets.clear();
    view.promotions.clear();
    view.claiming = false;
    view.declined = false;
    view.anim.kind.reset();
    view.cursor = 12;
    set_overlay(view, Overlay::Playing);
    view.move_count.set(view.move_count.get_untracked() + 1);
}

void resume(View& view) { set_overlay(view, view.promotions.empty() ? Overlay::Playing : Overlay::Promotion); }

void cancel_setup(View& view) { set_overlay(view, view.game.end ? Overlay::Result : Overlay::Paused); }

void claim_draw(View& view) {
    if (view.game.claim_draw()) {
        finish(view);
        return;
    }
    view.claiming = true;
    select_square(view, std::nullopt);
    resume(view);
}

void offer_draw(View& view) {
    if (view.game.players == 2) {
        set_overlay(view, Overlay::DrawOffer);
        return;
    }
    if (brenlow::evaluate_static(view.game.board) < 100) {
        view.declined = true;
        resume(view);
        return;
    }
    view.game.agree_draw();
    finish(view);
}

void choose_promotion(View& view, std::uint8_t kind) {
    auto chosen = std::find_if(view.promotions.begin(), view.promotions.end(),
                               [kind](Move move) { return move.promotion == kind; });
    if (chosen == view.promotions.end()) return;
    Move move = *chosen;
    // The move is played from the board: the card's own clock step runs in make_move.
    view.overlay.set(Overlay::Playing);
    make_move(view, move);
}

void resign_or_agree(View& view, bool agreement) {
    if (view.game.end) return;
    if (agreement) {
        view.game.agree_draw();
    } else {
        view.game.resign();
    }
    finish(view);
}

void pause_game(View& view) {
    if (!in_play(overlay_of(view))) return;
    if (view.claiming) {
        view.claiming = false;
        select_square(view, std::nullopt);
    }
    set_overlay(view, Overlay::Paused);
}

void on_key(View& view, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released || overlay_of(view) != Overlay::Playing) return;
    const std::string& name = key.name;
    if (name == " " || name == "Space" || name == "space" || name == "Enter" || name == "Return") {
        tap_square(view, view.cursor);
        return;
    }
    if (name == "Escape") {
        pause_game(view);
        return;
    }
    int df = 0;
    int dr = 0;
    if (name == "ArrowLeft")
        df = -1;
    else if (name == "ArrowRight")
        df = 1;
    else if (name == "ArrowUp")
        dr = 1;
    else if (name == "ArrowDown")
        dr = -1;
    else
        return;
    view.cursor_visible = true;
    if (board_flipped(view)) {
        df = -df;
        dr = -dr;
    }
    int file = view.cursor % 8 + df;
    int rank = view.cursor / 8 + dr;
    if (file >= 0 && file < 8 && rank >= 0 && rank < 8) view.cursor = Square(rank * 8 + file);
    view.redraw.notify();
}

// --- the board's pointer -------------------------------------------------------------------------

std::optional<Square> input_square(const View& view, double x, double y) {
    if (overlay_of(view) != Overlay::Playing || computer_to_move(view)) return std::nullopt;
    if (view.flip.get_untracked() && view.anim.kind) return std::nullopt;
    BoardGeometry geometry = board_geometry(view.board_size[0], view.board_size[1], board_flipped(view));
    return hit_square(geometry, x, y);
}

void on_board_touches(View& view, const std::vector<qel_core::event::TouchPoint>& points) {
    using qel_core::event::TouchPhase;
    for (const auto& point : points) {
        std::optional<Square> square = input_square(view, point.x, point.y);
        if (point.phase == TouchPhase::Began && square && !view.press.square) {
            view.cursor_visible = false;
            view.press = Press{point.id, square, point.x, point.y};
            continue;
        }
        if (!view.press.square || view.press.pointer != point.id) continue;
        Square pressed = *view.press.square;
        bool movable = piece_square_of_mover(view.game.board, pressed).has_value();
        switch (point.phase) {
            case TouchPhase::Moved:
                if (std::hypot(point.x - view.press.x, point.y - view.press.y) > 4.0 && movable) {
                    if (view.selected != pressed) select_square(view, pressed);
                    view.dragging = true;
                    view.pointer = {point.x, point.y};
                    view.redraw.notify();
                }
                break;
            case TouchPhase::Ended: {
                bool dragged = view.dragging;
                view.press.square.reset();
                view.dragging = false;
                if (square) {
                    if (*square != pressed) {
                        if (!dragged && movable && view.selected != pressed) select_square(view, pressed);
                        tap_square(view, *square);
                    } else if (!dragged) {
                        tap_square(view, *square);
                    }
                }
                view.redraw.notify();
                break;
            }
            case TouchPhase::Cancelled:
                view.press.square.reset();
                view.dragging = false;
                view.redraw.notify();
                break;
            default:
                break;
        }
    }
}

void on_board_tap(View& view, double x, double y) {
    std::optional<Square> square = input_square(view, x, y);
    if (!square) return;
    view.cursor_visible = false;
    tap_square(view, *square);
}

// --- texts ---------------------------------------------------------------------------------------

std::string square_name(Square square) { return std::string{char('a' + square % 8), char('1' + square / 8)}; }

std::string outcome_text(const End& end) {
    if (end.winner) {
        return resolve_owned(text(key::chess_wins).arg("side", resolve_owned(side_text(*end.winner))));
    }
    return resolve_owned(gamekit::label_party_draw());
}

std::string status_text(const View& view) {
    view.redraw.track();
    const Game& game = view.game;
    if (game.end) return outcome_text(*game.end);
    if (view.claiming) return resolve_owned(text(key::chess_intended));
    if (view.declined) return resolve_owned(text(key::chess_declined));
    std::string side = resolve_owned(side_text(game.side_to_move()));
    if (game.board.in_check()) return resolve_owned(text(key::chess_check).arg("side", side));
    if (computer_to_move(view)) return resolve_owned(text(key::chess_thinking));
    return resolve_owned(text(key::chess_turn).arg("side", side));
}

std::string cursor_text(const View& view) {
    view.redraw.track();
    static constexpr std::array<std::string_view, 6> kinds = {key::chess_pawn, key::chess_knight, key::chess_bishop,
                                                              key::chess_rook, key::chess_queen,  key::chess_king};
    std::uint8_t piece = view.game.board.piece_on(view.cursor);
    std::string occupant;
    if (piece == chessboard::no_piece) {
        occupant = resolve_owned(text(key::chess_empty));
    } else {
        occupant =
            resolve_owned(piece_text(resolve_owned(text(kinds[piece % 6])), resolve_owned(side_text(piece / 6))));
    }
    return resolve_owned(square_text(occupant, square_name(view.cursor)));
}

std::string last_move_text(const View& view) {
    view.redraw.track();
    if (view.cursor_visible) return cursor_text(view);
    if (view.game.last_san.empty()) return {};
    return resolve_owned(text(key::chess_last).arg("notation", view.game.last_san));
}

}  // namespace chess
