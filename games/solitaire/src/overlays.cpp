// The cards shown over the table, one at a time, and what their buttons do.

#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "solitaire/screen.hpp"
#include "solitaire/texts.hpp"
#include "qel_reactive/signal.hpp"
#include "element_ids.hpp"

SOL_ID("sol_pause_menu");
SOL_ID("sol_resume");
SOL_ID("sol_new_game");
SOL_ID("sol_settings");
SOL_ID("sol_instructions");
SOL_ID("sol_quit");
SOL_ID("sol_stuck_card");
SOL_ID("sol_stuck_undo");
SOL_ID("sol_stuck_new");
SOL_ID("sol_draw_picker");
SOL_ID("sol_draw_1");
SOL_ID("sol_draw_3");
SOL_ID("sol_cancel");
SOL_ID("sol_settings_card");
SOL_ID("sol_sounds");
SOL_ID("sol_vibrations");
SOL_ID("sol_winnable");
SOL_ID("sol_reset_stats");
SOL_ID("sol_done");
SOL_ID("sol_win_card");
SOL_ID("sol_final_time");
SOL_ID("sol_final_moves");
SOL_ID("sol_final_score");
SOL_ID("sol_best_time");
SOL_ID("sol_record");
SOL_ID("sol_play_again");
SOL_ID("sol_instructions_card");

namespace solitaire {

namespace cards = gamekit::cards;
using gamekit::board_game::BoardCard;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

namespace {

std::function<void()> open_card(const BoardScreen& screen, Overlay overlay) {
    return [screen, overlay] { set_overlay(screen, overlay); };
}

// Done and Cancel: back to the card this one was opened from, or to the table.
std::function<void()> close_card(const BoardScreen& screen) {
    return [screen] { screen.back(); };
}

BoxedPiece pause_card(const BoardScreen& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("sol"),
        .resume = [screen] { set_overlay(screen, Overlay::None); },
        .new_game = open_card(screen, Overlay::DrawPicker),
        .settings = open_card(screen, Overlay::SettingsCard),
        .instructions = open_card(screen, Overlay::InstructionsCard),
    });
}

BoxedPiece stuck_card(const BoardScreen& screen) {
    cards::ResultCard parts{
        .id = ElementId::from_static("sol_stuck_card"),
        .heading = text("sol_stuck_title"),
        .heading_colour = cards::kText,
        .message = text("sol_stuck_message"),
    };
    parts.buttons.push_back(
        {gamekit::label_gk_undo(), cards::kGreen, ElementId::from_static("sol_stuck_undo"), [screen] {
             set_overlay(screen, Overlay::None);
             Reaction reaction;
             screen.change<Session>([&](Session& session) { reaction = undo_move(session.play); });
             react(screen, std::move(reaction));
         }});
    parts.buttons.push_back({gamekit::label_gk_new_game(), cards::kBlue, ElementId::from_static("sol_stuck_new"),
                             open_card(screen, Overlay::DrawPicker)});
    parts.buttons.push_back(cards::close_game_button(ElementId::from_static("sol_quit")));
    return cards::game_over_card(std::move(parts));
}

BoxedPiece draw_picker(const BoardScreen& screen) {
    const DrawMode current = screen.read<Session>([](const Session& session) { return session.play.table.game.mode; });
    std::vector<cards::DifficultyOption> options;
    options.push_back({.name = text("sol_draw_one"),
                       .detail = text("sol_detail_one"),
                       .id = ElementId::from_static("sol_draw_1"),
                       .choose = [screen] { start_new_game(screen, DrawMode::One); }});
    options.push_back({.name = text("sol_draw_three"),
                       .detail = text("sol_detail_three"),
                       .id = ElementId::from_static("sol_draw_3"),
                       .choose = [screen] { start_new_game(screen, DrawMode::Three); }});
    return cards::difficulty_card({
        .id = ElementId::from_static("sol_draw_picker"),
        .title = text("sol_choose"),
        .options = std::move(options),
        .current = current == DrawMode::One ? 0u : 1u,
        .cancel_id = ElementId::from_static("sol_cancel"),
        .cancel = close_card(screen),
    });
}

BoxedPiece stats_row(const Stats& stats, DrawMode mode) {
    const std::optional<double>& best = stats.best_time[mode];
    return cards::record_row(stats_line(mode, stats.won[mode], stats.played[mode]), std::nullopt,
                             best ? time_text(*best) : "\u2014");
}

BoxedPiece settings_card(const BoardScreen& screen) {
    const Stats stats = screen.read<Session>([](const Session& session) { return session.play.stats; });
    // The switch lives as long as the card; each flip reaches the table and the stored settings.
    qel_reactive::Signal<bool> winnable(screen.read<Session>([](const Session& session) { return session.winnable; }));
    gamekit::screen::store_on_change({winnable}, [screen, winnable] {
        const bool on = winnable.get_untracked();
        const bool changed = screen.read<Session>([on](const Session& session) { return session.winnable != on; });
        if (!changed) return;
        screen.change<Session>([on](Session& session) { session.winnable = on; });
        screen.store_settings();
    });
    std::vector<BoxedPiece> rows;
    rows.push_back(cards::switch_row(text("sol_winnable"), winnable, ElementId::from_static("sol_winnable")));
    rows.push_back(
        Decorated(gamekit::decorate::label(text("sol_winnable_detail"),
                                           {.kind = qel_spec::TextStyleKind::Label, .colour = cards::kDimmed}))
            .expand(Axis::Width)
            .max_width(300)
            .boxed());
    rows.push_back(gamekit::chrome::section_label(text("sol_statistics")));
    rows.push_back(stats_row(stats, DrawMode::One));
    rows.push_back(stats_row(stats, DrawMode::Three));
    rows.push_back(cards::reset_button(text("sol_reset_stats"), ElementId::from_static("sol_reset_stats"),
                                       {.title = text("sol_reset_stats_title"),
                                        .message = text("sol_reset_stats_message"),
                                        .reset = [] { reset_records(); }}));
    return cards::settings_card({
        .id = ElementId::from_static("sol_settings_card"),
        .section = title(),
        .sounds = screen.sounds(),
        .sounds_id = ElementId::from_static("sol_sounds"),
        .vibrations = screen.vibrations(),
        .vibrations_id = ElementId::from_static("sol_vibrations"),
        .extra_rows = std::move(rows),
        .done_id = ElementId::from_static("sol_done"),
        .done = close_card(screen),
    });
}

BoxedPiece help_card(const BoardScreen& screen) {
    using Kind = gamekit::chrome::Paragraph::Kind;
    // Done goes back to the pause menu only from a game under way; over a fresh deal or a won game
    // there is nothing to resume, so it goes straight to the table.
    const bool under_way = screen.read<Session>([](const Session& session) {
        const Game& game = session.play.table.game;
        return game.moves > 0 && !game.won;
    });
    return cards::instructions_card({
        .id = ElementId::from_static("sol_instructions_card"),
        .title = title(),
        .paragraphs = {{Kind::Body, text("sol_help_intro")},
                       {Kind::Heading, text("sol_help_play")},
                       {Kind::Body, text("sol_help_play_1")},
                       {Kind::Body, text("sol_help_play_2")},
                       {Kind::Body, text("sol_help_play_3")},
                       {Kind::Body, text("sol_help_play_4")},
                       {Kind::Heading, text("sol_help_score")},
                       {Kind::Body, text("sol_help_score_1")},
                       {Kind::Body, text("sol_help_score_2")},
                       {Kind::Heading, text("sol_help_winnable")},
                       {Kind::Body, text("sol_help_winnable_1")},
                       {Kind::Heading, text("sol_help_keys")},
                       {Kind::Body, text("sol_help_keys_1")}},
        .done_id = ElementId::from_static("sol_help_done"),
        .done = [screen, under_way] { screen.show(under_way ? card_of(Overlay::PauseMenu) : BoardCard::None); },
    });
}

BoxedPiece win_card(const BoardScreen& screen, const Play& play) {
    const Game& game = play.table.game;
    const DrawMode mode = game.mode;
    const std::optional<double> best = play.stats.best_time[mode];
    cards::ResultCard parts{
        .id = ElementId::from_static("sol_win_card"),
        .heading = text("sol_you_win"),
        .heading_colour = cards::kGold,
        .subtitle = text(mode == DrawMode::One ? "sol_draw_one" : "sol_draw_three"),
        .message = record_text(play.stats.won[mode], play.stats.played[mode], play.stats.streak),
        .message_id = ElementId::from_static("sol_record"),
    };
    parts.results.push_back(
        {text("sol_time"), time_text(game.elapsed), cards::kText, ElementId::from_static("sol_final_time")});
    parts.results.push_back(
        {text("sol_moves"), std::to_string(game.moves), cards::kText, ElementId::from_static("sol_final_moves")});
    parts.results.push_back({gamekit::label_gk_score(), std::to_string(game.score), cards::kGold,
                             ElementId::from_static("sol_final_score")});
    parts.results.push_back({text("sol_best_time"), time_text(best ? *best : game.elapsed), cards::kText,
                             ElementId::from_static("sol_best_time")});
    if (play.new_best_time) parts.record = cards::Record{.text = text("sol_new_best_time")};
    parts.buttons.push_back({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("sol_play_again"),
                             open_card(screen, Overlay::DrawPicker)});
    parts.buttons.push_back(cards::close_game_button(ElementId::from_static("sol_quit")));
    return cards::won_card(std::move(parts));
}

BoxedPiece win_card(const BoardScreen& screen) {
    return screen.read<Session>([&](const Session& session) { return win_card(screen, session.play); });
}

}  // namespace

std::optional<BoxedPiece> card_for(const BoardScreen& screen, Overlay overlay) {
    switch (overlay) {
        case Overlay::PauseMenu:
            return pause_card(screen);
        case Overlay::WinCard:
            return win_card(screen);
        case Overlay::StuckCard:
            return stuck_card(screen);
        case Overlay::DrawPicker:
            return draw_picker(screen);
        case Overlay::SettingsCard:
            return settings_card(screen);
        case Overlay::InstructionsCard:
            return help_card(screen);
        case Overlay::None:
            break;
    }
    return std::nullopt;
}

}  // namespace solitaire
