// The page's own cards (pause, new game, result; the kit shows the settings and instructions with
// the page's ids), and what their buttons do.

#include "pipes/screen.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "pipes/texts.hpp"
#include "qel_pieces/picker.hpp"
#include "element_ids.hpp"

GAMEKIT_DECLARE_HELP_CARD_IDS(PP_ID, "pp");
PP_ID("pp_restart");
PP_ID("pp_new_card");
PP_ID("pp_size");
PP_ID("pp_start");
PP_ID("pp_cancel");
PP_ID("pp_result");
PP_ID("pp_final_moves");
PP_ID("pp_best");
PP_ID("pp_result_quit");

namespace pipes {

namespace cards = gamekit::cards;
namespace chrome = gamekit::chrome;
using gamekit::board_game::BoardScreen;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using Rgba = qel_pieces::canvas::Rgba;

namespace {

constexpr Rgba kOrange{0.7, 0.4, 0.1, 1.0};
constexpr double kSpacing = 12;

std::function<void()> open_card(const BoardScreen& screen, Overlay overlay) {
    return [screen, overlay] { open_overlay(screen, overlay); };
}

std::function<void()> close_card(const BoardScreen& screen) {
    return [screen] { close_overlay(screen); };
}

BoxedPiece pause_card(const BoardScreen& screen, const ControlsPtr& controls) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_paused(), cards::kText));
    rows.push_back(chrome::card_button(gamekit::label_gk_resume(), cards::kGreen, ElementId::from_static("pp_resume"),
                                       [screen] { resume(screen); }));
    rows.push_back(chrome::card_button(gamekit::label_gk_new_game(), cards::kBlue,
                                       ElementId::from_static("pp_new_game"), open_card(screen, Overlay::NewGame)));
    rows.push_back(chrome::card_button(text("pp_restart"), kOrange, ElementId::from_static("pp_restart"),
                                       [screen, controls] { restart(screen, *controls); }));
    rows.push_back(chrome::card_button(gamekit::label_gk_settings(), cards::kSlate,
                                       ElementId::from_static("pp_settings"),
                                       open_card(screen, Overlay::SettingsCard)));
    rows.push_back(chrome::card_button(gamekit::label_gk_instructions(), cards::kViolet,
                                       ElementId::from_static("pp_instructions"),
                                       open_card(screen, Overlay::Instructions)));
    rows.push_back(chrome::close_game_button(cards::kRed, ElementId::from_static("pp_quit")));
    return chrome::card(std::move(rows), kSpacing, ElementId::from_static("pp_pause_menu"));
}

// The three sizes as a row of linked toggle buttons bound to `size_choice`: choosing one changes
// only the size of the next new game.
BoxedPiece size_picker(const Controls& controls) {
    qel_pieces::inputs::PickerOptions options;
    options.emplace_back(5, qel_pieces::text_from_localized(text("pp_small")));
    options.emplace_back(7, qel_pieces::text_from_localized(text("pp_medium")));
    options.emplace_back(9, qel_pieces::text_from_localized(text("pp_large")));
    qel_pieces::inputs::Picker picker;
    picker.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    picker.selection = controls.size_choice;
    picker.style = qel_pieces::inputs::PickerStyle::Linked;
    BoxedPiece control = qel_pieces::make_piece([picker = std::move(picker)](const NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
    return Decorated(std::move(control))
        .accessibility_label(text("pp_size"))
        .element_id(ElementId::from_static("pp_size"))
        .boxed();
}

BoxedPiece new_game_card(const BoardScreen& screen, const ControlsPtr& controls) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_new_game(), cards::kText));
    rows.push_back(
        gamekit::decorate::label(text("pp_size"), {.kind = qel_spec::TextStyleKind::Body, .colour = kSoftWhite}));
    rows.push_back(size_picker(*controls));
    rows.push_back(chrome::card_button(text("pp_start"), cards::kGreen, ElementId::from_static("pp_start"),
                                       [screen, controls] { new_game(screen, *controls); }));
    rows.push_back(chrome::card_button(gamekit::label_gk_cancel(), cards::kSlate, ElementId::from_static("pp_cancel"),
                                       close_card(screen)));
    return chrome::card(std::move(rows), kSpacing, ElementId::from_static("pp_new_card"));
}

// The figures are read once, when the card is built.
BoxedPiece result_card(const BoardScreen& screen) {
    auto [moves, best] = screen.read<ScreenState>([](const ScreenState& state) {
        return std::pair(state.play.board.moves, state.records.best_for(state.play.board.size));
    });
    cards::ResultCard parts{
        .id = ElementId::from_static("pp_result"),
        .heading = text("pp_solved"),
        .heading_colour = cards::kGold,
        .spacing = kSpacing,
    };
    parts.results.push_back(
        {text("pp_moves"), std::to_string(moves), cards::kText, ElementId::from_static("pp_final_moves")});
    parts.results.push_back({text("pp_best"), best_text(best), kTurquoise, ElementId::from_static("pp_best")});
    parts.buttons.push_back({gamekit::label_gk_new_game(), cards::kGreen, ElementId::from_static("pp_play_again"),
                             open_card(screen, Overlay::NewGame)});
    cards::Button quit = cards::close_game_button(ElementId::from_static("pp_result_quit"));
    quit.fill = cards::kSlate;
    parts.buttons.push_back(std::move(quit));
    return cards::won_card(std::move(parts));
}

}  // namespace

std::optional<BoxedPiece> overlay_card(const BoardScreen& screen, const ControlsPtr& controls, Overlay overlay) {
    switch (overlay) {
        case Overlay::Paused:
            return pause_card(screen, controls);
        case Overlay::NewGame:
            return new_game_card(screen, controls);
        case Overlay::Result:
            return result_card(screen);
        case Overlay::SettingsCard:
        case Overlay::Instructions:
        case Overlay::None:
            break;
    }
    return std::nullopt;
}

}  // namespace pipes
