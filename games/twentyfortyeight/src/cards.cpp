// The six cards shown over the board, one at a time, and what their buttons do.

#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/inputs.hpp"
#include "twentyfortyeight/screen.hpp"
#include "twentyfortyeight/texts.hpp"
#include "element_ids.hpp"
#include "twentyfortyeight/catalog_entries.hpp"

TF_ID("tf_pause_menu");
TF_ID("tf_resume");
TF_ID("tf_new_game");
TF_ID("tf_settings");
TF_ID("tf_instructions");
TF_ID("tf_quit");
TF_ID("tf_won");
TF_ID("tf_won_score");
TF_ID("tf_keep_going");
TF_ID("tf_game_over");
TF_ID("tf_final_score");
TF_ID("tf_play_again");
TF_ID("tf_new_high_score");
TF_ID("tf_difficulty_picker");
TF_ID("tf_diff_easy");
TF_ID("tf_diff_normal");
TF_ID("tf_diff_hard");
TF_ID("tf_cancel");
TF_ID("tf_settings_card");
TF_ID("tf_sounds");
TF_ID("tf_vibrations");
TF_ID("tf_reset_high_score");
TF_ID("tf_done");
TF_ID("tf_instructions_card");
TF_ID("tf_help_done");

namespace twentyfortyeight {

namespace chrome = gamekit::chrome;
namespace containers = qel_pieces::containers;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using ScreenRef = std::shared_ptr<Screen>;
using gamekit::Rgba;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};
constexpr Rgba kGreen{0.3, 0.7, 0.4, 1.0};
constexpr Rgba kBlue{0.3, 0.55, 0.95, 1.0};
constexpr Rgba kSlate{0.3, 0.4, 0.6, 1.0};
constexpr Rgba kViolet{0.4, 0.4, 0.7, 1.0};
constexpr Rgba kRed{0.85, 0.3, 0.3, 1.0};

struct DifficultyOption {
    Difficulty difficulty;
    Rgba colour;
    std::string_view id;
};
constexpr std::array<DifficultyOption, 3> kDifficultyOptions = {{
    {Difficulty::Easy, {0.35, 0.75, 0.45, 1.0}, "tf_diff_easy"},
    {Difficulty::Normal, {0.3, 0.6, 0.95, 1.0}, "tf_diff_normal"},
    {Difficulty::Hard, {0.9, 0.35, 0.3, 1.0}, "tf_diff_hard"},
}};

ElementId id_of(std::string_view id) { return ElementId::from_static(id); }

std::function<void()> go_to(const ScreenRef& screen, Dialog dialog) {
    return [screen, dialog] { show_dialog(*screen, dialog); };
}

// Done and Cancel: back to the card this one was opened from, or to the board.
std::function<void()> go_back(const ScreenRef& screen) {
    return [screen] { dialog_back(*screen); };
}

std::function<void()> to_board(const ScreenRef& screen) {
    return [screen] { close_dialogs(*screen); };
}

std::string number_text(std::int64_t value) { return std::to_string(value); }

BoxedPiece pause_card(const ScreenRef& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_paused(), kWhite));
    rows.push_back(chrome::card_button(gamekit::label_gk_resume(), kGreen, id_of("tf_resume"), to_board(screen)));
    rows.push_back(chrome::card_button(gamekit::label_gk_new_game(), kBlue, id_of("tf_new_game"),
                                       go_to(screen, Dialog::DifficultyPicker)));
    rows.push_back(chrome::card_button(gamekit::label_gk_settings(), kSlate, id_of("tf_settings"),
                                       go_to(screen, Dialog::Settings)));
    rows.push_back(chrome::card_button(gamekit::label_gk_instructions(), kViolet, id_of("tf_instructions"),
                                       go_to(screen, Dialog::Help)));
    rows.push_back(chrome::close_game_button(kRed, id_of("tf_quit")));
    return chrome::card(std::move(rows), 14, id_of("tf_pause_menu"));
}

BoxedPiece won_card(const ScreenRef& screen) {
    std::int64_t score = screen->game.borrow()->score;
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text(key::tf_won_title), kGold));
    rows.push_back(Decorated(gamekit::decorate::label(text(key::tf_won_message),
                                                      {.kind = qel_spec::TextStyleKind::Body,
                                                       .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                       .colour = {1, 1, 1, 0.85},
                                                       .wrap = true}))
                       .expand(Axis::Width)
                       .max_width(260)
                       .boxed());
    rows.push_back(chrome::result_value(gamekit::label_gk_score(), number_text(score), kWhite, id_of("tf_won_score")));
    rows.push_back(chrome::card_button(text(key::tf_keep_going), kGreen, id_of("tf_keep_going"), to_board(screen)));
    rows.push_back(chrome::card_button(gamekit::label_gk_new_game(), kBlue, id_of("tf_new_game"),
                                       go_to(screen, Dialog::DifficultyPicker)));
    return chrome::card(std::move(rows), 14, id_of("tf_won"));
}

BoxedPiece game_over_card(const ScreenRef& screen) {
    auto [score, best] = [&] {
        auto game = screen->game.borrow();
        return std::pair(game->score, game->best);
    }();
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_game_over(), kWhite));
    rows.push_back(chrome::result_value(gamekit::label_gk_score(), number_text(score), kGold, id_of("tf_final_score")));
    rows.push_back(chrome::result_value(gamekit::label_gk_best(), number_text(best), kWhite, id_of("tf_best")));
    // The game that just ended reached or set the best score; an empty game never counts.
    if (score > 0 && score >= best) {
        rows.push_back(Decorated(gamekit::decorate::label(gamekit::label_gk_new_high_score(),
                                                          {.kind = qel_spec::TextStyleKind::Subheading,
                                                           .weight = qel_draw::canvas::FontWeight::Bold,
                                                           .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                           .colour = kGold}))
                           .element_id(id_of("tf_new_high_score"))
                           .boxed());
    }
    rows.push_back(chrome::card_button(gamekit::label_gk_play_again(), kBlue, id_of("tf_play_again"),
                                       go_to(screen, Dialog::DifficultyPicker)));
    rows.push_back(chrome::close_game_button(kRed, id_of("tf_quit")));
    return chrome::card(std::move(rows), 14, id_of("tf_game_over"));
}

BoxedPiece difficulty_row(const ScreenRef& screen, const DifficultyOption& option, Difficulty current) {
    std::vector<BoxedPiece> words;
    words.push_back(gamekit::decorate::label(difficulty_name(option.difficulty),
                                             {.kind = qel_spec::TextStyleKind::Emphasis, .colour = kWhite}));
    words.push_back(
        gamekit::decorate::label(difficulty_detail(option.difficulty),
                                 {.kind = qel_spec::TextStyleKind::Label, .colour = {1, 1, 1, 0.55}, .wrap = true}));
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
        .tap_action(std::make_shared<const std::function<void()>>([screen, chosen] { new_game(*screen, chosen); }))
        .accessibility_label(difficulty_name(option.difficulty))
        .element_id(id_of(option.id))
        .boxed();
}

BoxedPiece difficulty_card(const ScreenRef& screen) {
    Difficulty current = screen->game.borrow()->difficulty;
    std::vector<BoxedPiece> options;
    for (const DifficultyOption& option : kDifficultyOptions)
        options.push_back(difficulty_row(screen, option, current));
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text(key::tf_choose_difficulty), kWhite));
    rows.push_back(
        gamekit::decorate::stack(containers::Axis::Vertical, 12, CrossAlignment::Center, std::move(options)));
    rows.push_back(chrome::card_button(gamekit::label_gk_cancel(), std::nullopt, id_of("tf_cancel"), go_back(screen)));
    return chrome::card(std::move(rows), 16, id_of("tf_difficulty_picker"));
}

BoxedPiece switch_of(qel_reactive::Signal<bool> value, std::string_view id) {
    qel_pieces::leaves::Toggle toggle{std::move(value)};
    BoxedPiece piece = qel_pieces::make_piece([toggle = std::move(toggle)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::leaves::mount_toggle(std::move(toggle), parent);
    });
    return Decorated(std::move(piece)).element_id(id_of(id)).boxed();
}

BoxedPiece settings_card(const ScreenRef& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), kWhite));
    rows.push_back(chrome::section_label(title()));
    rows.push_back(chrome::setting_row(gamekit::label_gk_sounds(), switch_of(screen->feedback.sounds, "tf_sounds")));
    rows.push_back(
        chrome::setting_row(gamekit::label_gk_vibrations(), switch_of(screen->feedback.vibrations, "tf_vibrations")));
    rows.push_back(chrome::section_label(gamekit::label_gk_data()));
    rows.push_back(chrome::card_button(gamekit::label_gk_reset_high_score(), kRed, id_of("tf_reset_high_score"),
                                       [] { qel_core::present::spawn(confirm_reset_high_score()); }));
    rows.push_back(chrome::card_button(gamekit::label_gk_done(), std::nullopt, id_of("tf_done"), go_back(screen)));
    return chrome::card(std::move(rows), 12, id_of("tf_settings_card"));
}

BoxedPiece help_card(const ScreenRef& screen) {
    using Kind = chrome::Paragraph::Kind;
    std::vector<chrome::Paragraph> entries = {
        {Kind::Body, text(key::tf_help_intro)},  {Kind::Heading, text(key::tf_help_play)},
        {Kind::Body, text(key::tf_help_play_1)}, {Kind::Body, text(key::tf_help_play_2)},
        {Kind::Body, text(key::tf_help_play_3)}, {Kind::Heading, text(key::tf_help_goal)},
        {Kind::Body, text(key::tf_help_goal_1)}, {Kind::Heading, gamekit::label_gk_game_over_heading()},
        {Kind::Body, text(key::tf_help_over_1)}, {Kind::Heading, text(key::tf_help_tips)},
        {Kind::Body, text(key::tf_help_tips_1)}, {Kind::Body, text(key::tf_help_tips_2)},
        {Kind::Body, text(key::tf_help_tips_3)},
    };
    BoxedPiece card = chrome::instructions_card(title(), std::move(entries), id_of("tf_help_done"), go_back(screen));
    return Decorated(std::move(card)).element_id(id_of("tf_instructions_card")).boxed();
}

}  // namespace

std::optional<BoxedPiece> card_for(const ScreenRef& screen, Dialog dialog) {
    switch (dialog) {
        case Dialog::Pause:
            return pause_card(screen);
        case Dialog::Won:
            return won_card(screen);
        case Dialog::GameOver:
            return game_over_card(screen);
        case Dialog::DifficultyPicker:
            return difficulty_card(screen);
        case Dialog::Settings:
            return settings_card(screen);
        case Dialog::Help:
            return help_card(screen);
        case Dialog::None:
            break;
    }
    return std::nullopt;
}

}  // namespace twentyfortyeight
