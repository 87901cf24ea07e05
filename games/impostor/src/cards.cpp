// The cards over the round: pause, help and settings.

#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/texts.hpp"
#include "impostor/documents.hpp"
#include "impostor/draw.hpp"
#include "impostor/screen.hpp"
#include "impostor/texts.hpp"
#include "impostor/words.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/signal.hpp"
#include "ids.hpp"

IMPOSTOR_ID("impostor_help_done");
IMPOSTOR_ID("impostor_resume");
IMPOSTOR_ID("impostor_restart");
IMPOSTOR_ID("impostor_settings");
IMPOSTOR_ID("impostor_help");
IMPOSTOR_ID("impostor_settings_done");

namespace impostor {

namespace {

namespace chrome = gamekit::chrome;
namespace cards = gamekit::cards;
namespace leaves = qel_pieces::leaves;
namespace structure = qel_pieces::structure;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using qel_pieces::containers::Axis::Vertical;
using Choice = qel_reactive::Signal<std::optional<std::uint64_t>>;

constexpr std::array<const char*, 6> kLanguageNames = {
    "impostor_deck_english", "impostor_deck_spanish", "impostor_deck_french",
    "impostor_deck_german",  "impostor_deck_italian", "impostor_deck_portuguese",
};

qel_pieces::Text localized_text(LocalizedText text) { return qel_pieces::text_from_localized(std::move(text)); }

qel_pieces::Text count_text(std::uint64_t n) {
    return localized_text(
        qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", static_cast<std::int64_t>(n)));
}

BoxedPiece toggle(qel_reactive::Signal<bool> value) {
    return qel_pieces::make_piece(
        [value](const qel_core::NodeId& parent) { return leaves::mount_toggle(leaves::Toggle{value}, parent); });
}

BoxedPiece picker(qel_pieces::inputs::PickerOptions options, Choice chosen) {
    qel_pieces::inputs::Picker piece{"", qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options)),
                                     chosen, true, qel_pieces::inputs::PickerStyle::DropDown};
    return qel_pieces::make_piece([piece = std::move(piece)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(piece), parent);
    });
}

// A region built again, in a fresh scope, whenever `key` reads another value.
BoxedPiece keyed_column(std::function<std::uint8_t()> key, std::function<BoxedPiece(std::uint8_t)> build) {
    return qel_pieces::make_piece([key = std::move(key), build = std::move(build)](const qel_core::NodeId& parent) {
        qel_pieces::containers::StackOptions options;
        options.axis = Vertical;
        options.alignment = CrossAlignment::Center;
        qel_core::NodeId holder = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            qel_pieces::containers::stack_layout(options), {}, false);
        structure::KeyedRegion keyed;
        keyed.conditional.condition = structure::shared_fn([] { return true; });
        keyed.conditional.then_branch = structure::shared_fn([] { return qel_pieces::ChildBuilder(); });
        keyed.key = structure::shared_fn([key]() -> std::optional<std::uint8_t> { return key(); });
        keyed.builder = std::make_shared<const std::function<qel_pieces::ChildBuilder(std::uint8_t)>>(
            [build](std::uint8_t value) { return qel_pieces::ChildBuilder(build(value)); });
        structure::mount_keyed(std::move(keyed), holder);
        return holder;
    });
}

void store_settings(const ScreenState& state) {
    Settings copy = *state.settings.borrow();
    gamekit::store(kSettingsKey, copy);
}

BoxedPiece category_row(const StatePtr& state, const Category& category) {
    std::uint64_t id = category.id;
    const auto& enabled = state->settings.borrow()->enabled;
    qel_reactive::Signal<bool> on(std::find(enabled.begin(), enabled.end(), id) != enabled.end());
    qel_reactive::Effect keep([state, on, id] {
        bool wanted = on.get();
        qel_reactive::untrack([&] {
            bool kept = switch_category(state->settings.borrow_mut()->enabled, id, wanted);
            // The last enabled category stays on: the switch goes back.
            if (!kept) on.set(true);
            store_settings(*state);
        });
    });
    return chrome::setting_row(text("impostor_content", "text", category.title), toggle(on));
}

BoxedPiece category_list(const StatePtr& state, std::uint64_t language) {
    std::vector<BoxedPiece> rows;
    for (const Category& category : load_word_list(language)) rows.push_back(category_row(state, category));
    return gamekit::decorate::stack(Vertical, 8, CrossAlignment::Center, std::move(rows));
}

BoxedPiece name_row(const StatePtr& state, std::uint64_t player) {
    std::string initial;
    {
        auto match = state->match.borrow();
        if (player < match->names.size()) initial = match->names[player];
    }
    qel_reactive::Signal<std::string> typed(initial);
    qel_reactive::Effect write([state, typed, player] {
        std::string name = typed.get();
        qel_reactive::untrack([&] {
            {
                auto match = state->match.borrow_mut();
                if (player >= match->names.size()) return;
                match->names[player] = std::move(name);
            }
            state->revision.notify();
        });
    });
    leaves::TextField field{typed};
    field.placeholder = localized_text(numbered_player(player));
    field.max_length = kLongestName;
    BoxedPiece control = qel_pieces::make_piece([field = std::move(field)](const qel_core::NodeId& parent) mutable {
        return leaves::mount_text_field(std::move(field), parent);
    });
    return chrome::setting_row(numbered_player(player), Decorated(std::move(control)).frame(150, std::nullopt).boxed());
}

BoxedPiece name_list(const StatePtr& state, std::uint64_t players) {
    std::vector<BoxedPiece> rows;
    for (std::uint64_t i = 0; i < players; ++i) rows.push_back(name_row(state, i));
    return gamekit::decorate::stack(Vertical, 8, CrossAlignment::Center, std::move(rows));
}

BoxedPiece pause_card(const StatePtr& state) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_paused(), kWhite));
    rows.push_back(card_button(localized_text(gamekit::label_gk_resume()), cards::kGreen,
                               ElementId::from_static("impostor_resume"), [state] { show_card(*state, Card::None); }));
    rows.push_back(card_button(localized_text(text("impostor_next")), cards::kBlue,
                               ElementId::from_static("impostor_restart"), [state] { next_round(*state); }));
    rows.push_back(card_button(localized_text(gamekit::label_gk_settings()), cards::kSlate,
                               ElementId::from_static("impostor_settings"),
                               [state] { show_card(*state, Card::Settings); }));
    rows.push_back(card_button(localized_text(gamekit::label_gk_instructions()), cards::kViolet,
                               ElementId::from_static("impostor_help"), [state] { show_card(*state, Card::Help); }));
    rows.push_back(chrome::close_game_button(cards::kRed, ElementId::from_static("impostor_quit")));
    return chrome::card(std::move(rows), 12, ElementId{});
}

BoxedPiece help_card(const StatePtr& state) {
    return chrome::instructions_card(title(), {{chrome::Paragraph::Kind::Body, text("impostor_rules")}},
                                     ElementId::from_static("impostor_help_done"),
                                     [state] { qel_reactive::untrack([&] { show_card(*state, Card::None); }); });
}

BoxedPiece settings_card(const StatePtr& state) {
    Settings current = *state->settings.borrow();
    Choice roles(std::optional<std::uint64_t>(current.roles));
    qel_reactive::Signal<bool> hint(current.hint);
    Choice language(std::optional<std::uint64_t>(current.language));
    Choice players(std::optional<std::uint64_t>(state->match.borrow()->count));

    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), kWhite));
    rows.push_back(chrome::setting_row(gamekit::label_gk_sounds(), toggle(state->sounds)));
    rows.push_back(chrome::setting_row(gamekit::label_gk_vibrations(), toggle(state->vibrations)));
    rows.push_back(
        chrome::setting_row(text("impostor_roles"), picker({{1, count_text(1)}, {2, count_text(2)}}, roles)));
    rows.push_back(chrome::setting_row(text("impostor_hint"), toggle(hint)));
    qel_pieces::inputs::PickerOptions languages;
    for (std::uint64_t i = 0; i < kLanguageNames.size(); ++i) {
        languages.emplace_back(i, localized_text(text(kLanguageNames[i])));
    }
    rows.push_back(chrome::setting_row(text("impostor_language"), picker(std::move(languages), language)));
    // Stored at once and after every change of the three.
    qel_reactive::Effect keep([state, roles, hint, language] {
        std::uint64_t chosen_roles = roles.get().value_or(1);
        bool chosen_hint = hint.get();
        std::uint64_t chosen_language = language.get().value_or(0);
        qel_reactive::untrack([&] {
            {
                auto settings = state->settings.borrow_mut();
                settings->roles = std::clamp<std::uint64_t>(chosen_roles, 1, 2);
                settings->hint = chosen_hint;
                settings->language = std::min(chosen_language, kLastLanguage);
            }
            store_settings(*state);
        });
    });
    rows.push_back(chrome::section_label(text("impostor_categories")));
    rows.push_back(keyed_column(
        [language] { return static_cast<std::uint8_t>(std::min(language.get().value_or(0), kLastLanguage)); },
        [state](std::uint8_t chosen) { return category_list(state, chosen); }));

    qel_pieces::inputs::PickerOptions counts;
    for (std::uint64_t n = kMinPlayers; n <= kMaxPlayers; ++n) counts.emplace_back(n, count_text(n));
    rows.push_back(chrome::setting_row(gamekit::label_home_players_label(), picker(std::move(counts), players)));
    qel_reactive::Effect resize([state, players] {
        std::optional<std::uint64_t> chosen = players.get();
        qel_reactive::untrack([&] {
            if (!chosen || *chosen == state->match.borrow()->count) return;
            set_player_count(*state, *chosen);
            state->selected.set(std::nullopt);
        });
    });
    rows.push_back(keyed_column(
        [players] {
            return static_cast<std::uint8_t>(std::clamp(players.get().value_or(kMinPlayers), kMinPlayers, kMaxPlayers));
        },
        [state](std::uint8_t count) { return name_list(state, count); }));
    rows.push_back(card_button(localized_text(gamekit::label_gk_done()), cards::kGreen,
                               ElementId::from_static("impostor_settings_done"),
                               [state] { show_card(*state, Card::Pause); }));
    return chrome::card(std::move(rows), 12, ElementId{});
}

}  // namespace

BoxedPiece card_view(const StatePtr& state, Card card) {
    switch (card) {
        case Card::Help:
            return help_card(state);
        case Card::Settings:
            return settings_card(state);
        case Card::None:
        case Card::Pause:
            break;
    }
    return pause_card(state);
}

}  // namespace impostor
