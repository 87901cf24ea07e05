// The nine cards over the board, one per overlay but Playing, with their controls.

#include <utility>
#include <vector>

#include "chess/screen.hpp"
#include "chess/texts.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"
#include "chess/catalog_entries.hpp"

CHESS_ID("chess_menu");
CHESS_ID("chess_help_done");
CHESS_ID("chess_untimed");
CHESS_ID("chess_blitz");
CHESS_ID("chess_rapid");
CHESS_ID("chess_help");
CHESS_ID("chess_cancel");
CHESS_ID("chess_quit");
CHESS_ID("chess_resume");
CHESS_ID("chess_claim");
CHESS_ID("chess_offer");
CHESS_ID("chess_resign");
CHESS_ID("chess_opponent");
CHESS_ID("chess_settings");
CHESS_ID("chess_new");
CHESS_ID("chess_confirm");
CHESS_ID("chess_flip_board");
CHESS_ID("chess_done");
CHESS_ID("chess_queen");
CHESS_ID("chess_rook");
CHESS_ID("chess_bishop");
CHESS_ID("chess_knight");
CHESS_ID("chess_again");

namespace chess {

namespace chrome = gamekit::chrome;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;
using ViewPtr = std::shared_ptr<View>;

namespace {

constexpr gamekit::Rgba kHeading{218 / 255.0, 188 / 255.0, 125 / 255.0, 1.0};
constexpr gamekit::Rgba kPrimary{54 / 255.0, 105 / 255.0, 88 / 255.0, 1.0};
constexpr gamekit::Rgba kSecondary{0.3, 0.4, 0.6, 1.0};
constexpr gamekit::Rgba kWhitePill{238 / 255.0, 229 / 255.0, 207 / 255.0, 1.0};
constexpr gamekit::Rgba kBlackPill{60 / 255.0, 70 / 255.0, 86 / 255.0, 1.0};

BoxedPiece card_action(LocalizedText label, gamekit::Rgba fill, ElementId element, std::function<void()> action) {
    return chrome::card_button(std::move(label), fill, std::move(element),
                               [action = std::move(action)] { qel_reactive::untrack(action); });
}

BoxedPiece chess_card(std::vector<BoxedPiece> rows) {
    return chrome::card(std::move(rows), 9, ElementId::from_static("chess_menu"));
}

BoxedPiece close_game() { return chrome::close_game_button(kSecondary, ElementId::from_static("chess_quit")); }

BoxedPiece opponent_picker(const ViewPtr& view) {
    qel_reactive::Signal<std::optional<std::uint64_t>> selection(
        std::optional<std::uint64_t>(view->players.get_untracked() == 2 ? 1 : 0));
    qel_reactive::Effect apply([selection, players = view->players] {
        std::optional<std::uint64_t> chosen = selection.get();
        if (chosen) qel_reactive::untrack([&] { players.set(*chosen == 1 ? 2 : 1); });
    });
    qel_pieces::inputs::PickerOptions options;
    options.emplace_back(0, qel_pieces::text_from_localized(gamekit::label_party_computer()));
    options.emplace_back(1, qel_pieces::text_from_localized(gamekit::label_gk_two_players()));
    qel_pieces::inputs::Picker picker;
    picker.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    picker.selection = selection;
    picker.style = qel_pieces::inputs::PickerStyle::Linked;
    BoxedPiece control = qel_pieces::make_piece([picker = std::move(picker)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
    return Decorated(std::move(control)).element_id(ElementId::from_static("chess_opponent")).boxed();
}

BoxedPiece setup_card(const ViewPtr& view) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text(key::chess_setup), kHeading));
    if (view->desktop) rows.push_back(opponent_picker(view));
    rows.push_back(card_action(text(key::chess_untimed), kPrimary, ElementId::from_static("chess_untimed"),
                               [view] { new_game(*view, Pace::Untimed); }));
    rows.push_back(card_action(text(key::chess_blitz), kPrimary, ElementId::from_static("chess_blitz"),
                               [view] { new_game(*view, Pace::Blitz); }));
    rows.push_back(card_action(text(key::chess_rapid), kPrimary, ElementId::from_static("chess_rapid"),
                               [view] { new_game(*view, Pace::Rapid); }));
    rows.push_back(card_action(gamekit::label_gk_instructions(), kSecondary, ElementId::from_static("chess_help"),
                               [view] { open_card(*view, Overlay::Help); }));
    if (view->in_progress) {
        rows.push_back(card_action(gamekit::label_gk_cancel(), kSecondary, ElementId::from_static("chess_cancel"),
                                   [view] { cancel_setup(*view); }));
    } else {
        rows.push_back(close_game());
    }
    return chess_card(std::move(rows));
}

BoxedPiece pause_card(const ViewPtr& view) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_paused(), kHeading));
    rows.push_back(card_action(gamekit::label_gk_resume(), kPrimary, ElementId::from_static("chess_resume"),
                               [view] { resume(*view); }));
    if (shows_game_actions(*view)) {
        if (claim_possible(*view)) {
            rows.push_back(card_action(text(key::chess_claim), kPrimary, ElementId::from_static("chess_claim"),
                                       [view] { claim_draw(*view); }));
        }
        if (view->game.moves.size() > 1) {
            rows.push_back(card_action(text(key::chess_offer), kSecondary, ElementId::from_static("chess_offer"),
                                       [view] { offer_draw(*view); }));
        }
        rows.push_back(card_action(text(key::chess_resign), kSecondary, ElementId::from_static("chess_resign"),
                                   [view] { open_card(*view, Overlay::ResignConfirm); }));
    }
    rows.push_back(card_action(gamekit::label_gk_settings(), kSecondary, ElementId::from_static("chess_settings"),
                               [view] { open_card(*view, Overlay::Settings); }));
    rows.push_back(card_action(gamekit::label_gk_instructions(), kSecondary, ElementId::from_static("chess_help"),
                               [view] { open_card(*view, Overlay::Help); }));
    rows.push_back(card_action(gamekit::label_gk_new_game(), kSecondary, ElementId::from_static("chess_new"),
                               [view] { open_card(*view, Overlay::Setup); }));
    rows.push_back(close_game());
    return chess_card(std::move(rows));
}

BoxedPiece help_card(const ViewPtr& view) {
    Overlay back = view->return_overlay;
    return chrome::instructions_card(title(), {{chrome::Paragraph::Kind::Body, text(key::chess_help)}},
                                     ElementId::from_static("chess_help_done"),
                                     [view, back] { qel_reactive::untrack([&] { set_overlay(*view, back); }); });
}

BoxedPiece settings_card(const ViewPtr& view) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), kHeading));
    rows.push_back(gamekit::cards::switch_row(gamekit::label_gk_sounds(), view->sounds, {}));
    rows.push_back(gamekit::cards::switch_row(gamekit::label_gk_vibrations(), view->vibrations, {}));
    if (view->game.players == 2) {
        rows.push_back(
            gamekit::cards::switch_row(text(key::chess_flip), view->flip, ElementId::from_static("chess_flip_board")));
    }
    rows.push_back(card_action(gamekit::label_gk_done(), kPrimary, ElementId::from_static("chess_done"),
                               [view] { set_overlay(*view, Overlay::Paused); }));
    return chess_card(std::move(rows));
}

BoxedPiece promotion_card(const ViewPtr& view) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text(key::chess_promotion), kHeading));
    struct Choice {
        std::string_view key;
        ElementId element;
        std::uint8_t kind;
    };
    for (Choice choice : {Choice{key::chess_queen, ElementId::from_static("chess_queen"), 4},
                          Choice{key::chess_rook, ElementId::from_static("chess_rook"), 3},
                          Choice{key::chess_bishop, ElementId::from_static("chess_bishop"), 2},
                          Choice{key::chess_knight, ElementId::from_static("chess_knight"), 1}}) {
        rows.push_back(card_action(text(choice.key), kPrimary, choice.element,
                                   [view, kind = choice.kind] { choose_promotion(*view, kind); }));
    }
    return chess_card(std::move(rows));
}

std::string_view reason_key(Reason reason) {
    switch (reason) {
        case Reason::Mate:
            return key::chess_mate;
        case Reason::Stalemate:
            return key::chess_stalemate;
        case Reason::Dead:
            return key::chess_dead;
        case Reason::Repetition:
            return key::chess_three;
        case Reason::Fifty:
            return key::chess_fifty;
        case Reason::Fivefold:
            return key::chess_five;
        case Reason::SeventyFive:
            return key::chess_seventyfive;
        case Reason::Flag:
            return key::chess_flag;
        case Reason::Resigned:
            return key::chess_resigned;
        case Reason::Agreement:
            return key::chess_agreed;
    }
    return key::chess_mate;
}

BoxedPiece result_card(const ViewPtr& view) {
    std::vector<BoxedPiece> rows;
    // Shown only after the end was recorded.
    End end = view->game.end.value_or(End{});
    std::optional<gamekit::Rgba> pill;
    if (end.winner) pill = *end.winner == 0 ? kWhitePill : kBlackPill;
    std::string outcome = outcome_text(end);
    rows.push_back(gamekit::multiplayer::status_pill(
        end.winner ? text(key::chess_wins)
                         .arg("side", resolve_owned(text(*end.winner == 0 ? key::chess_white : key::chess_black)))
                   : gamekit::label_party_draw(),
        pill));
    gamekit::decorate::LabelLook look;
    look.colour = {1, 1, 1, 0.85};
    look.alignment = qel_pieces::leaves::TextAlignment::Center;
    rows.push_back(gamekit::decorate::label(text(reason_key(end.reason)), look));
    rows.push_back(card_action(gamekit::label_gk_play_again(), kPrimary, ElementId::from_static("chess_again"),
                               [view] { open_card(*view, Overlay::Setup); }));
    rows.push_back(close_game());
    return chess_card(std::move(rows));
}

BoxedPiece confirm_card(const ViewPtr& view, bool agreement) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text(agreement ? key::chess_offer_question : key::chess_resign), kHeading));
    rows.push_back(card_action(text(agreement ? key::chess_accept : key::chess_resign), kPrimary,
                               ElementId::from_static("chess_confirm"),
                               [view, agreement] { resign_or_agree(*view, agreement); }));
    rows.push_back(card_action(agreement ? text(key::chess_decline) : gamekit::label_gk_cancel(), kSecondary,
                               ElementId::from_static("chess_cancel"), [view] { resume(*view); }));
    return chess_card(std::move(rows));
}

}  // namespace

std::optional<BoxedPiece> overlay_card(const ViewPtr& view, Overlay overlay) {
    return qel_reactive::untrack([&]() -> std::optional<BoxedPiece> {
        switch (overlay) {
            case Overlay::Setup:
                return setup_card(view);
            case Overlay::Paused:
                return pause_card(view);
            case Overlay::Help:
                return help_card(view);
            case Overlay::Settings:
                return settings_card(view);
            case Overlay::Promotion:
                return promotion_card(view);
            case Overlay::Result:
                return result_card(view);
            case Overlay::DrawOffer:
                return confirm_card(view, true);
            case Overlay::ResignConfirm:
                return confirm_card(view, false);
            case Overlay::Playing:
                break;
        }
        return std::nullopt;
    });
}

}  // namespace chess
