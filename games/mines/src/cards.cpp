// The six cards shown over the board, one at a time, and what their buttons do.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "mines/documents.hpp"
#include "mines/screen.hpp"
#include "mines/texts.hpp"
#include "qel_core/present/present.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"

MI_ID("mi_pause_menu");
MI_ID("mi_resume");
MI_ID("mi_new_game");
MI_ID("mi_settings");
MI_ID("mi_instructions");
MI_ID("mi_quit");
MI_ID("mi_picker");
MI_ID("mi_diff_easy");
MI_ID("mi_diff_medium");
MI_ID("mi_diff_hard");
MI_ID("mi_cancel");
MI_ID("mi_won_card");
MI_ID("mi_lost_card");
MI_ID("mi_final_time");
MI_ID("mi_best");
MI_ID("mi_new_best");
MI_ID("mi_play_again");
MI_ID("mi_try_again");
MI_ID("mi_end_new_game");
MI_ID("mi_end_quit");
MI_ID("mi_settings_card");
MI_ID("mi_sounds");
MI_ID("mi_vibrations");
MI_ID("mi_flag_setting");
MI_ID("mi_reset_records");
MI_ID("mi_done");
MI_ID("mi_instructions_card");
MI_ID("mi_help_done");

namespace mines {

namespace chrome = gamekit::chrome;
namespace containers = qel_pieces::containers;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using GamePtr = std::shared_ptr<Game>;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kDimmed{1, 1, 1, 0.55};
constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};
constexpr Rgba kGreen{0.3, 0.7, 0.4, 1.0};
constexpr Rgba kBlue{0.3, 0.55, 0.95, 1.0};
constexpr Rgba kSlate{0.3, 0.4, 0.6, 1.0};
constexpr Rgba kViolet{0.4, 0.4, 0.7, 1.0};
constexpr Rgba kRed{0.85, 0.3, 0.3, 1.0};
constexpr Rgba kBoomRed{0.93, 0.31, 0.34, 1.0};

struct Option {
    Difficulty difficulty;
    Rgba colour;
    std::string_view id;
};
constexpr std::array<Option, 3> kOptions = {{
    {Difficulty::Easy, {0.3, 0.7, 0.4, 1.0}, "mi_diff_easy"},
    {Difficulty::Medium, {0.3, 0.55, 0.95, 1.0}, "mi_diff_medium"},
    {Difficulty::Hard, {0.85, 0.3, 0.3, 1.0}, "mi_diff_hard"},
}};

ElementId id_of(std::string_view id) { return ElementId::from_static(id); }

std::function<void()> open_card(const GamePtr& game, Overlay overlay) {
    return [game, overlay] {
        game->overlay.open(overlay);
        repaint(*game);
    };
}

// Done and Cancel: back to the card this one was opened from, or to the board.
std::function<void()> close_card(const GamePtr& game) {
    return [game] {
        game->overlay.back();
        if (!game->overlay.showing()) game->board_focus.set(true);
        repaint(*game);
    };
}

std::string resolved_once(const LocalizedText& text) {
    return qel_reactive::untrack([&] { return qel_localization_ui::resolve(text); });
}

qel_core::present::Future<> reset_confirmation() {
    namespace present = qel_core::present;
    present::Alert alert;
    alert.title = resolved_once(text("mi_reset_records_title"));
    alert.message = resolved_once(text("mi_reset_records_message"));
    // Reset first, then Cancel, which is also the answer when the alert is closed.
    alert.buttons = {
        {resolved_once(gamekit::label_gk_reset_confirm()), present::ButtonRole::Destructive},
        {resolved_once(gamekit::label_gk_cancel()), present::ButtonRole::Cancel},
    };
    present::PresentationSpec spec{std::move(alert)};
    present::PresentationState shown = present::begin(std::move(spec));
    present::Response answer = co_await shown;
    if (answer.chosen_button() == std::optional<std::uint64_t>(0)) reset_records();
}

BoxedPiece pause_card(const GamePtr& game) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_paused(), kWhite));
    rows.push_back(chrome::card_button(gamekit::label_gk_resume(), kGreen, id_of("mi_resume"), [game] {
        game->overlay.close();
        game->board_focus.set(true);
        repaint(*game);
    }));
    rows.push_back(chrome::card_button(gamekit::label_gk_new_game(), kBlue, id_of("mi_new_game"),
                                       open_card(game, Overlay::Picker)));
    rows.push_back(chrome::card_button(gamekit::label_gk_settings(), kSlate, id_of("mi_settings"),
                                       open_card(game, Overlay::Settings)));
    rows.push_back(chrome::card_button(gamekit::label_gk_instructions(), kViolet, id_of("mi_instructions"),
                                       open_card(game, Overlay::Help)));
    rows.push_back(chrome::close_game_button(kRed, id_of("mi_quit")));
    return chrome::card(std::move(rows), 14, id_of("mi_pause_menu"));
}

BoxedPiece picker_row(const GamePtr& game, const Option& option, Difficulty current, bool landscape) {
    std::vector<BoxedPiece> words;
    words.push_back(gamekit::decorate::label(difficulty_name(option.difficulty),
                                             {.kind = qel_spec::TextStyleKind::Emphasis, .colour = kWhite}));
    words.push_back(gamekit::decorate::label(board_detail(board_size(option.difficulty, landscape)),
                                             {.kind = qel_spec::TextStyleKind::Label, .colour = kDimmed}));
    std::vector<BoxedPiece> parts;
    parts.push_back(
        Decorated(gamekit::decorate::stack(containers::Axis::Vertical, 4, CrossAlignment::Start, std::move(words)))
            .expand(Axis::Width)
            .boxed());
    if (option.difficulty == current) parts.push_back(chrome::check_mark(option.colour));
    Rgba fill = option.colour;
    fill.alpha = 0.18;
    Difficulty chosen = option.difficulty;
    return Decorated(
               gamekit::decorate::stack(containers::Axis::Horizontal, 8, CrossAlignment::Center, std::move(parts)))
        .padding(14, 14, 14, 14)
        .background(fill)
        .rounded_corners(14)
        .expand(Axis::Width)
        .max_width(300)
        .tap_action(gamekit::hook_of([game, chosen] { replay(*game, chosen); }))
        .accessibility_label(difficulty_name(option.difficulty))
        .element_id(id_of(option.id))
        .boxed();
}

BoxedPiece picker(const GamePtr& game) {
    auto [current, landscape] = [&] {
        auto play = game->play.borrow();
        return std::pair(play->difficulty, is_landscape(play->area_width, play->area_height));
    }();
    std::vector<BoxedPiece> options;
    for (const Option& option : kOptions) options.push_back(picker_row(game, option, current, landscape));
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text("mi_choose"), kWhite));
    rows.push_back(
        gamekit::decorate::stack(containers::Axis::Vertical, 12, CrossAlignment::Center, std::move(options)));
    rows.push_back(chrome::card_button(gamekit::label_gk_cancel(), std::nullopt, id_of("mi_cancel"), close_card(game)));
    return chrome::card(std::move(rows), 16, id_of("mi_picker"));
}

BoxedPiece switch_of(qel_reactive::Signal<bool> value, std::string_view id) {
    qel_pieces::leaves::Toggle toggle{std::move(value)};
    BoxedPiece piece = qel_pieces::make_piece([toggle = std::move(toggle)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::leaves::mount_toggle(std::move(toggle), parent);
    });
    return Decorated(std::move(piece)).element_id(id_of(id)).boxed();
}

BoxedPiece record_row(const Records& records, Difficulty difficulty) {
    std::vector<BoxedPiece> words;
    words.push_back(gamekit::decorate::label(difficulty_name(difficulty),
                                             {.kind = qel_spec::TextStyleKind::Body, .colour = {1, 1, 1, 0.85}}));
    words.push_back(gamekit::decorate::label(record_line(records.won[difficulty], records.played[difficulty]),
                                             {.kind = qel_spec::TextStyleKind::Label, .colour = kDimmed}));
    std::vector<BoxedPiece> parts;
    parts.push_back(
        Decorated(gamekit::decorate::stack(containers::Axis::Vertical, 2, CrossAlignment::Start, std::move(words)))
            .expand(Axis::Width)
            .boxed());
    const std::optional<double>& best = records.best[difficulty];
    parts.push_back(gamekit::decorate::text_label(qel_pieces::Text(best ? time_text(*best) : "\u2014"),
                                                  {.kind = qel_spec::TextStyleKind::Body, .colour = kDimmed}));
    return Decorated(
               gamekit::decorate::stack(containers::Axis::Horizontal, 8, CrossAlignment::Center, std::move(parts)))
        .expand(Axis::Width)
        .max_width(300)
        .boxed();
}

BoxedPiece settings_card(const GamePtr& game) {
    Records records = game->play.borrow()->records;
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), kWhite));
    rows.push_back(chrome::setting_row(gamekit::label_gk_sounds(), switch_of(game->sounds, "mi_sounds")));
    rows.push_back(chrome::setting_row(gamekit::label_gk_vibrations(), switch_of(game->vibrations, "mi_vibrations")));
    rows.push_back(chrome::setting_row(text("mi_flag_mode"), switch_of(game->flag_mode, "mi_flag_setting")));
    rows.push_back(chrome::section_label(text("mi_records")));
    for (Difficulty difficulty : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard})
        rows.push_back(record_row(records, difficulty));
    rows.push_back(chrome::card_button(text("mi_reset_records"), kRed, id_of("mi_reset_records"),
                                       [] { qel_core::present::spawn(reset_confirmation()); }));
    rows.push_back(chrome::card_button(gamekit::label_gk_done(), std::nullopt, id_of("mi_done"), close_card(game)));
    return chrome::card(std::move(rows), 12, id_of("mi_settings_card"));
}

BoxedPiece help_card(const GamePtr& game) {
    using Kind = chrome::Paragraph::Kind;
    std::vector<chrome::Paragraph> entries = {
        {Kind::Body, text("mi_help_intro")},   {Kind::Heading, text("mi_help_play")},
        {Kind::Body, text("mi_help_play_1")},  {Kind::Body, text("mi_help_play_2")},
        {Kind::Body, text("mi_help_play_3")},  {Kind::Body, text("mi_help_play_4")},
        {Kind::Heading, text("mi_help_keys")}, {Kind::Body, text("mi_help_keys_1")},
    };
    BoxedPiece card = chrome::instructions_card(title(), std::move(entries), id_of("mi_help_done"), close_card(game));
    return Decorated(std::move(card)).element_id(id_of("mi_instructions_card")).boxed();
}

BoxedPiece end_card(const GamePtr& game, bool won) {
    auto play = game->play.borrow();
    const Difficulty difficulty = play->difficulty;
    const std::optional<double> best = play->records.best[difficulty];
    const bool new_best = play->new_best;
    const double elapsed = play->board.elapsed;
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text(won ? "mi_swept" : "mi_boom"), won ? kGold : kBoomRed));
    rows.push_back(gamekit::decorate::label(difficulty_name(difficulty),
                                            {.kind = qel_spec::TextStyleKind::Subheading, .colour = kDimmed}));
    rows.push_back(
        chrome::result_value(text("mi_time"), time_text(elapsed), won ? kGold : kWhite, id_of("mi_final_time")));
    if (best) rows.push_back(chrome::result_value(text("mi_best_time"), time_text(*best), kWhite, id_of("mi_best")));
    if (new_best) {
        rows.push_back(
            Decorated(gamekit::decorate::label(text("mi_new_best"), {.kind = qel_spec::TextStyleKind::Subheading,
                                                                     .weight = qel_draw::canvas::FontWeight::Bold,
                                                                     .colour = kGold}))
                .element_id(id_of("mi_new_best"))
                .boxed());
    }
    rows.push_back(chrome::card_button(won ? gamekit::label_gk_play_again() : text("mi_try_again"), kGreen,
                                       id_of(won ? "mi_play_again" : "mi_try_again"),
                                       [game, difficulty] { replay(*game, difficulty); }));
    rows.push_back(chrome::card_button(gamekit::label_gk_new_game(), kBlue, id_of("mi_end_new_game"),
                                       open_card(game, Overlay::Picker)));
    rows.push_back(chrome::close_game_button(kRed, id_of("mi_end_quit")));
    return chrome::card(std::move(rows), 12, id_of(won ? "mi_won_card" : "mi_lost_card"));
}

}  // namespace

std::optional<BoxedPiece> card_for(const GamePtr& game, Overlay overlay) {
    switch (overlay) {
        case Overlay::Pause:
            return pause_card(game);
        case Overlay::Picker:
            return picker(game);
        case Overlay::Won:
            return end_card(game, true);
        case Overlay::Lost:
            return end_card(game, false);
        case Overlay::Settings:
            return settings_card(game);
        case Overlay::Help:
            return help_card(game);
        case Overlay::None:
            break;
    }
    return std::nullopt;
}

}  // namespace mines
