// The cards over the pages: the pause menu, the settings (with the round length, tilting and the
// records) and the instructions.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charades/documents.hpp"
#include "charades/screen.hpp"
#include "charades/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/texts.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/picker.hpp"

CH_ID("ch_pause_menu");
CH_ID("ch_resume");
CH_ID("ch_end_round");
CH_ID("ch_pause_settings");
CH_ID("ch_pause_instructions");
CH_ID("ch_quit");
CH_ID("ch_settings_card");
CH_ID("ch_sounds");
CH_ID("ch_vibrations");
CH_ID("ch_round_length");
CH_ID("ch_tilt");
CH_ID("ch_rounds_played");
CH_ID("ch_reset_records");
CH_ID("ch_done");
CH_ID("ch_instructions_card");
CH_ID("ch_help_done");

namespace charades {

namespace {

namespace cards = gamekit::cards;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using qel_spec::TextStyleKind;
using ScreenPtr = std::shared_ptr<Screen>;
using gamekit::Rgba;

constexpr std::array<std::uint32_t, 4> kRoundLengths = {30, 60, 90, 120};

BoxedPiece menu_button(LocalizedText title, Rgba colour, ElementId id, std::function<void()> action) {
    return chrome::card_button(std::move(title), colour, std::move(id), std::move(action));
}

BoxedPiece pause_menu(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_paused(), Rgba{1, 1, 1, 1}));
    rows.push_back(menu_button(gamekit::label_gk_resume(), Rgba{0.3, 0.7, 0.4, 1.0},
                               ElementId::from_static("ch_resume"), [screen] { screen->set_overlay(Overlay::None); }));
    rows.push_back(menu_button(text("ch_end_round"), Rgba{0.7, 0.4, 0.1, 1.0}, ElementId::from_static("ch_end_round"),
                               [screen] { screen->end_round(); }));
    rows.push_back(menu_button(gamekit::label_gk_settings(), Rgba{0.3, 0.4, 0.6, 1.0},
                               ElementId::from_static("ch_pause_settings"),
                               [screen] { screen->open_card(Overlay::SettingsCard); }));
    rows.push_back(menu_button(gamekit::label_gk_instructions(), Rgba{0.4, 0.4, 0.7, 1.0},
                               ElementId::from_static("ch_pause_instructions"),
                               [screen] { screen->open_card(Overlay::InstructionsCard); }));
    rows.push_back(chrome::close_game_button(cards::kRed, ElementId::from_static("ch_quit")));
    return chrome::card(std::move(rows), 14, ElementId::from_static("ch_pause_menu"));
}

// The round length on a picker of 30, 60, 90 and 120 seconds; a stored length that is none of them
// shows no choice until one is picked.
BoxedPiece round_length_row(const ScreenPtr& screen) {
    std::uint32_t current = screen->round_secs.get_untracked();
    std::optional<std::uint64_t> shown;
    if (std::find(kRoundLengths.begin(), kRoundLengths.end(), current) != kRoundLengths.end()) shown = current;
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen(shown);
    qel_reactive::Effect follow([screen, chosen] {
        std::optional<std::uint64_t> value = chosen.get();
        qel_reactive::untrack([&] {
            if (value && *value <= kRoundLengths.back()) screen->round_secs.set(static_cast<std::uint32_t>(*value));
        });
    });
    qel_pieces::inputs::PickerOptions options;
    for (std::uint32_t seconds_value : kRoundLengths) {
        options.emplace_back(seconds_value, qel_pieces::text_from_localized(seconds(seconds_value)));
    }
    qel_pieces::inputs::Picker picker;
    picker.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    picker.selection = chosen;
    BoxedPiece control = qel_pieces::make_piece([picker = std::move(picker)](const NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
    return chrome::setting_row(
        text("ch_round_length"),
        Decorated(std::move(control)).element_id(ElementId::from_static("ch_round_length")).boxed());
}

BoxedPiece tilt_row(const ScreenPtr& screen, bool sensor) {
    qel_pieces::leaves::Toggle toggle{screen->tilt, qel_pieces::Source<bool>(sensor)};
    BoxedPiece control = qel_pieces::make_piece([toggle = std::move(toggle)](const NodeId& parent) mutable {
        return qel_pieces::leaves::mount_toggle(std::move(toggle), parent);
    });
    // Named by its row's text, which assistive technology does not read with the switch.
    return chrome::setting_row(text("ch_tilt"), Decorated(std::move(control))
                                                    .accessibility_label(text("ch_tilt"))
                                                    .element_id(ElementId::from_static("ch_tilt"))
                                                    .boxed());
}

BoxedPiece settings_card(const ScreenPtr& screen) {
    const bool sensor = screen->play.borrow()->motion_available;
    // The count follows the records: Reset Records below shows 0 here at once, with the card open.
    qel_pieces::Text played = qel_pieces::Text::dynamic([screen] {
        screen->changed.track();
        return std::to_string(screen->play.borrow()->records.rounds_played());
    });
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), Rgba{1, 1, 1, 1}));
    rows.push_back(chrome::section_label(title()));
    rows.push_back(cards::switch_row(gamekit::label_gk_sounds(), screen->sounds, ElementId::from_static("ch_sounds")));
    rows.push_back(
        cards::switch_row(gamekit::label_gk_vibrations(), screen->vibrations, ElementId::from_static("ch_vibrations")));
    rows.push_back(round_length_row(screen));
    rows.push_back(tilt_row(screen, sensor));
    rows.push_back(
        Decorated(gamekit::decorate::label(text(sensor ? "ch_tilt_detail" : "ch_tilt_missing"),
                                           {.kind = TextStyleKind::Detail, .colour = {1, 1, 1, 0.55}, .wrap = true}))
            .expand(Axis::Width)
            .max_width(300)
            .boxed());
    rows.push_back(chrome::section_label(text("ch_records")));
    rows.push_back(
        chrome::setting_row(text("ch_rounds_played"),
                            Decorated(gamekit::decorate::text_label(
                                          std::move(played), {.kind = TextStyleKind::Body, .colour = {1, 1, 1, 0.55}}))
                                .element_id(ElementId::from_static("ch_rounds_played"))
                                .boxed()));
    rows.push_back(cards::reset_button(
        text("ch_reset_records"), ElementId::from_static("ch_reset_records"),
        {.title = text("ch_reset_records_title"), .message = text("ch_reset_records_message"), .reset = [] {
             gamekit::remove_save(kRecordsKey);
             gamekit::notify_reset(kRecordsKey);
         }}));
    rows.push_back(chrome::card_button(gamekit::label_gk_done(), std::nullopt, ElementId::from_static("ch_done"),
                                       [screen] { screen->close_card(); }));
    return chrome::card(std::move(rows), 12, ElementId::from_static("ch_settings_card"));
}

BoxedPiece help_card(const ScreenPtr& screen) {
    using Kind = chrome::Paragraph::Kind;
    std::vector<chrome::Paragraph> paragraphs = {
        {Kind::Body, text("ch_help_intro")},      {Kind::Heading, text("ch_help_play")},
        {Kind::Body, text("ch_help_play_1")},     {Kind::Body, text("ch_help_play_2")},
        {Kind::Body, text("ch_help_play_3")},     {Kind::Body, text("ch_help_play_4")},
        {Kind::Heading, text("ch_help_buttons")}, {Kind::Body, text("ch_help_buttons_1")},
    };
    return cards::instructions_card({.id = ElementId::from_static("ch_instructions_card"),
                                     .title = title(),
                                     .paragraphs = std::move(paragraphs),
                                     .done_id = ElementId::from_static("ch_help_done"),
                                     .done = [screen] { screen->close_card(); }});
}

}  // namespace

std::optional<BoxedPiece> overlay_card(const ScreenPtr& screen, Overlay value) {
    switch (value) {
        case Overlay::PauseMenu:
            return pause_menu(screen);
        case Overlay::SettingsCard:
            return settings_card(screen);
        case Overlay::InstructionsCard:
            return help_card(screen);
        case Overlay::None:
            break;
    }
    return std::nullopt;
}

}  // namespace charades
