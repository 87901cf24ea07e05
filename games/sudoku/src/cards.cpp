// The five cards shown over the board, one at a time, the give-up alert, and what their buttons do.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"
#include "sudoku/draw.hpp"
#include "sudoku/screen.hpp"
#include "sudoku/texts.hpp"
#include "element_ids.hpp"
#include "pieces.hpp"

GAMEKIT_DECLARE_CARD_IDS(SU_ID, "su");
SU_ID("su_give_up");
SU_ID("su_solved");
SU_ID("su_solved_time");
SU_ID("su_best");
SU_ID("su_new_best");
SU_ID("su_difficulty_picker");
SU_ID("su_diff_easy");
SU_ID("su_diff_medium");
SU_ID("su_diff_hard");
SU_ID("su_diff_expert");
SU_ID("su_cancel");
SU_ID("su_default_difficulty");
SU_ID("su_digit_font");
SU_ID("su_digit_font_sample");
SU_KEYED_ID("su_best_time");
SU_ID("su_puzzles_solved");
SU_ID("su_reset_records");

namespace sudoku {

namespace cards = gamekit::cards;
namespace canvas = qel_pieces::canvas;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;

namespace {

std::function<void()> opens(const ScreenPtr& screen, Phase phase) {
    return [screen, phase] { open_card(*screen, phase); };
}

std::function<void()> closes(const ScreenPtr& screen) {
    return [screen] { close_card(*screen); };
}

BoxedPiece pause_card(const ScreenPtr& screen) {
    bool in_progress = [&] {
        auto game = screen->game.borrow();
        return !game->complete && !game->given_up;
    }();
    cards::PauseCard parts{
        .ids = GAMEKIT_PAUSE_IDS("su"),
        .resume = [screen] { resume(*screen); },
        .new_game = opens(screen, Phase::ChoosingDifficulty),
        .settings = opens(screen, Phase::EditingSettings),
        .instructions = opens(screen, Phase::ReadingHelp),
    };
    // A finished game has nothing left to give up.
    if (in_progress) {
        parts.extra.push_back({.title = text("su_give_up"),
                               .fill = Rgba{0.7, 0.4, 0.1, 1.0},
                               .id = ElementId::from_static("su_give_up"),
                               .action = [screen] { confirm_give_up(screen); }});
    }
    return cards::pause_card(std::move(parts));
}

// Stars over the title, the time, the best line (or its empty place) and the two buttons.
BoxedPiece result_card(const ScreenPtr& screen) {
    using gamekit::decorate::label;
    using qel_pieces::leaves::TextAlignment;
    using qel_spec::TextStyleKind;
    auto game = screen->game.borrow();
    std::vector<BoxedPiece> rows;
    rows.push_back(label(text("su_stars"), {.kind = TextStyleKind::Title, .alignment = TextAlignment::Center}));
    rows.push_back(gamekit::chrome::heading(text("su_solved_title"), cards::kGold));

    std::vector<BoxedPiece> time;
    time.push_back(label(text("su_time"),
                         {.kind = TextStyleKind::Label, .alignment = TextAlignment::Center, .colour = cards::kDimmed}));
    time.push_back(gamekit::decorate::text_label(qel_pieces::Text(time_text(whole_seconds(game->elapsed_secs))),
                                                 {.kind = TextStyleKind::Subheading,
                                                  .weight = canvas::FontWeight::Bold,
                                                  .alignment = TextAlignment::Center,
                                                  .colour = {0.65, 0.85, 1.0, 1.0}}));
    rows.push_back(Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 2,
                                                      qel_core::layout::CrossAlignment::Center, std::move(time)))
                       .element_id(ElementId::from_static("su_solved_time"))
                       .boxed());

    // The best line wraps rather than lose its end in a long language.
    const std::uint64_t best = game->best[index_of(game->difficulty)];
    if (game->new_best) {
        rows.push_back(Decorated(label(text("su_new_best"), {.kind = TextStyleKind::Subheading,
                                                             .weight = canvas::FontWeight::Bold,
                                                             .alignment = TextAlignment::Center,
                                                             .colour = cards::kGold,
                                                             .wrap = true}))
                           .element_id(ElementId::from_static("su_new_best"))
                           .boxed());
    } else if (best != 0) {
        rows.push_back(
            Decorated(label(text("su_best").arg("time", time_text(best)), {.kind = TextStyleKind::Small,
                                                                           .alignment = TextAlignment::Center,
                                                                           .colour = cards::kDimmed,
                                                                           .wrap = true}))
                .element_id(ElementId::from_static("su_best"))
                .boxed());
    } else {
        rows.push_back(gamekit::decorate::empty_node());
    }

    rows.push_back(cards::button({gamekit::label_gk_play_again(), cards::kBlue, ElementId::from_static("su_play_again"),
                                  opens(screen, Phase::ChoosingDifficulty)}));
    rows.push_back(cards::button(cards::close_game_button(ElementId::from_static("su_quit"))));
    return gamekit::chrome::card(std::move(rows), 14, ElementId::from_static("su_solved"));
}

BoxedPiece difficulty_card(const ScreenPtr& screen) {
    const std::array<ElementId, 4> ids = {
        ElementId::from_static("su_diff_easy"), ElementId::from_static("su_diff_medium"),
        ElementId::from_static("su_diff_hard"), ElementId::from_static("su_diff_expert")};
    Difficulty current = screen->game.borrow()->difficulty;
    std::vector<cards::DifficultyOption> options;
    for (Difficulty difficulty : kDifficulties) {
        options.push_back({.name = difficulty_label(difficulty),
                           .detail = difficulty_detail(difficulty),
                           .colour = difficulty_colour(difficulty),
                           .id = ids[index_of(difficulty)],
                           .choose = [screen, difficulty] { on_new_game(*screen, difficulty); }});
    }
    return cards::difficulty_card({
        .id = ElementId::from_static("su_difficulty_picker"),
        .options = std::move(options),
        .current = index_of(current),
        .cancel_id = ElementId::from_static("su_cancel"),
        .cancel = closes(screen),
    });
}

// A picker over `labels` bound both ways to `value`.
template <class T>
BoxedPiece picker(std::vector<qel_pieces::Text> labels, qel_reactive::Signal<T> value, ElementId id) {
    qel_pieces::inputs::PickerOptions options;
    for (std::size_t i = 0; i < labels.size(); ++i) options.emplace_back(i, std::move(labels[i]));
    BoxedPiece control = qel_pieces::make_piece([options = std::move(options), value](const NodeId& parent) mutable {
        qel_reactive::Signal<std::optional<std::uint64_t>> selection(
            std::optional<std::uint64_t>(static_cast<std::uint64_t>(value.get_untracked())));
        qel_reactive::Effect([selection, value] {
            std::optional<std::uint64_t> chosen = selection.get();
            if (chosen && static_cast<std::uint64_t>(value.get_untracked()) != *chosen) {
                qel_reactive::untrack([&] { value.set(static_cast<T>(*chosen)); });
            }
        });
        qel_reactive::Effect([selection, value] {
            auto current = static_cast<std::uint64_t>(value.get());
            if (selection.get_untracked() != std::optional(current)) selection.set(current);
        });
        return qel_pieces::inputs::mount_picker(
            {.title = {},
             .options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options)),
             .selection = selection},
            parent);
    });
    return Decorated(std::move(control)).element_id(std::move(id)).boxed();
}

BoxedPiece value_label(std::function<std::string()> read, std::optional<ElementId> id = std::nullopt) {
    BoxedPiece label = gamekit::decorate::text_label(qel_pieces::Text::dynamic(std::move(read)),
                                                     {.kind = qel_spec::TextStyleKind::Body, .colour = cards::kDimmed});
    if (!id) return label;
    return Decorated(std::move(label)).element_id(std::move(*id)).boxed();
}

// The caption of a picker row, in the settings rows' look, wrapping: a long language's caption takes
// a second line rather than losing its end beside the picker.
BoxedPiece picker_caption(qel_localization_ui::LocalizedText caption) {
    return Decorated(gamekit::decorate::label(
                         std::move(caption),
                         {.kind = qel_spec::TextStyleKind::Body, .colour = {1, 1, 1, 0.85}, .wrap = true}))
        .expand(Axis::Width)
        .boxed();
}

// A settings row of the caption and the picker after it, at most 300 wide.
BoxedPiece picker_row(qel_localization_ui::LocalizedText caption, BoxedPiece picker,
                      qel_pieces::containers::Axis axis) {
    std::vector<BoxedPiece> children;
    // A drop-down shows only its chosen option: a screen reader names it by its caption.
    children.push_back(picker_caption(caption));
    children.push_back(Decorated(std::move(picker)).accessibility_label(std::move(caption)).boxed());
    const bool below = axis == qel_pieces::containers::Axis::Vertical;
    return Decorated(gamekit::decorate::stack(
                         axis, below ? 6 : 8,
                         below ? qel_core::layout::CrossAlignment::Start : qel_core::layout::CrossAlignment::Center,
                         std::move(children)))
        .expand(Axis::Width)
        .max_width(300)
        .boxed();
}

BoxedPiece settings_card(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    std::vector<qel_pieces::Text> levels;
    for (Difficulty difficulty : kDifficulties)
        levels.push_back(qel_pieces::text_from_localized(difficulty_label(difficulty)));
    rows.push_back(
        picker_row(text("su_default_difficulty"),
                   picker(std::move(levels), screen->difficulty, ElementId::from_static("su_default_difficulty")),
                   qel_pieces::containers::Axis::Horizontal));
    // The font names make a picker about 225 wide, which leaves no row of 300 room for a caption
    // beside it in any language: the caption goes above it.
    std::vector<qel_pieces::Text> fonts;
    for (DigitFont font : kDigitFonts) fonts.push_back(qel_pieces::Text(std::string(digit_font_family(font))));
    rows.push_back(picker_row(text("su_digit_font"),
                              picker(std::move(fonts), settings_signal(), ElementId::from_static("su_digit_font")),
                              qel_pieces::containers::Axis::Vertical));
    rows.push_back(Decorated(gamekit::decorate::canvas_of(
                                 [font = settings_signal()](canvas::Painter& painter, double w, double h) {
                                     draw_font_sample(painter, font.get(), w, h);
                                 }))
                       .frame(std::nullopt, 44)
                       .expand(Axis::Width)
                       .max_width(300)
                       .element_id(ElementId::from_static("su_digit_font_sample"))
                       .boxed());
    rows.push_back(gamekit::chrome::section_label(text("su_records")));
    for (Difficulty difficulty : kDifficulties) {
        rows.push_back(gamekit::chrome::setting_row(
            difficulty_label(difficulty), value_label(
                                              [screen, difficulty] {
                                                  screen->board_changed.track();
                                                  std::uint64_t best =
                                                      screen->game.borrow()->best[index_of(difficulty)];
                                                  return best == 0 ? std::string("\u2014") : time_text(best);
                                              },
                                              ElementId("su_best_time:" + std::to_string(index_of(difficulty))))));
    }
    rows.push_back(gamekit::chrome::setting_row(text("su_puzzles_solved"),
                                                value_label(
                                                    [screen] {
                                                        screen->board_changed.track();
                                                        return std::to_string(screen->game.borrow()->solved);
                                                    },
                                                    ElementId::from_static("su_puzzles_solved"))));
    rows.push_back(gamekit::chrome::section_label(gamekit::label_gk_data()));
    rows.push_back(cards::button(
        {text("su_reset_records"), cards::kRed, ElementId::from_static("su_reset_records"), [] {
             cards::confirm_reset({.title = text("su_reset_title"), .message = text("su_reset_message"), .reset = [] {
                                       (void)reset_records();
                                   }});
         }}));
    return cards::settings_card({
        .id = ElementId::from_static("su_settings_card"),
        .section = title(),
        .sounds = screen->sounds,
        .sounds_id = ElementId::from_static("su_sounds"),
        .vibrations = screen->vibrations,
        .vibrations_id = ElementId::from_static("su_vibrations"),
        .extra_rows = std::move(rows),
        .done_id = ElementId::from_static("su_done"),
        .done = closes(screen),
    });
}

BoxedPiece help_card(const ScreenPtr& screen) {
    using Kind = gamekit::chrome::Paragraph::Kind;
    std::vector<gamekit::chrome::Paragraph> paragraphs;
    auto body = [&](const char* key) { paragraphs.push_back({Kind::Body, text(key)}); };
    auto heading = [&](const char* key) { paragraphs.push_back({Kind::Heading, text(key)}); };
    body("su_help_intro");
    heading("su_help_play");
    for (const char* key : {"su_help_play_1", "su_help_play_2", "su_help_play_3", "su_help_play_4", "su_help_play_5"})
        body(key);
    heading("su_help_checkpoint");
    body("su_help_checkpoint_1");
    body("su_help_checkpoint_2");
    heading("su_help_undo");
    body("su_help_undo_1");
    body("su_help_undo_2");
    heading("su_help_win");
    for (const char* key : {"su_help_win_1", "su_help_win_2", "su_help_win_3", "su_help_win_4"}) body(key);
    return cards::instructions_card({
        .id = ElementId::from_static("su_instructions_card"),
        .title = title(),
        .paragraphs = std::move(paragraphs),
        .done_id = ElementId::from_static("su_help_done"),
        .done = closes(screen),
    });
}

}  // namespace

void confirm_give_up(const ScreenPtr& screen) {
    cards::confirm_reset({.title = text("su_give_up_title"),
                          .message = text("su_give_up_message"),
                          .confirm = text("su_give_up_confirm"),
                          .reset = [screen] { on_give_up(*screen); }});
}

std::optional<BoxedPiece> card_for(const ScreenPtr& screen, Phase phase) {
    switch (phase) {
        case Phase::Paused:
            return pause_card(screen);
        case Phase::Finished:
            return result_card(screen);
        case Phase::ChoosingDifficulty:
            return difficulty_card(screen);
        case Phase::EditingSettings:
            return settings_card(screen);
        case Phase::ReadingHelp:
            return help_card(screen);
        case Phase::Playing:
            break;
    }
    return std::nullopt;
}

}  // namespace sudoku
