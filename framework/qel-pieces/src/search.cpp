// The search piece.

#include "qel_pieces/search.hpp"

#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/toolbar/items.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_pieces::nav {

namespace {

namespace core = qel_core::toolbar;
namespace tbr = qel_spec::toolbar;
using core::ToolbarEvent;
using tbr::ToolbarItemUpdate;

// Capabilities the backend reports for a search field in the window toolbar.
constexpr std::uint8_t kToolbarSearchCapability = 57;
constexpr std::uint8_t kToolbarSearchPreferredCapability = 58;
constexpr qel_core::tree::Support kNotOffered = qel_core::tree::Support::NotOffered;

constexpr tbr::ToolbarPlacement kSearchScopeStyle = tbr::ToolbarPlacement::AfterDefault;
constexpr tbr::ToolbarPlacement kSearchPlacement = tbr::ToolbarPlacement::Trailing;

SearchLocation resolve_location(SearchLocation requested) {
    switch (requested) {
        case SearchLocation::Automatic:
            if (qel_core::supports(kToolbarSearchCapability) == kNotOffered) return SearchLocation::InTree;
            if (qel_core::supports(kToolbarSearchPreferredCapability) == kNotOffered) return SearchLocation::InTree;
            return SearchLocation::Toolbar;
        case SearchLocation::Toolbar:
            if (qel_core::supports(kToolbarSearchPreferredCapability) == kNotOffered) return SearchLocation::InTree;
            return SearchLocation::Toolbar;
        default:
            // Any other value asks for the tree, which every backend can show.
            return SearchLocation::InTree;
    }
}

// What the field shows now, shared by the toolbar item's callback and the effects.
struct FieldState {
    // The last text shown by the field: typed by the user or sent to it. Text the binding settles
    // on that equals it is not sent back.
    qel::BorrowCell<std::string> text{"qel-pieces: search text already borrowed"};
    // The suggestions last sent (or given at mounting).
    qel::BorrowCell<std::vector<std::string>> suggestions{"qel-pieces: search suggestions already borrowed"};
};

tbr::ToolbarItem search_item(std::string placeholder, std::string text, std::vector<std::string> suggestions,
                             std::uint64_t handler) {
    tbr::ToolbarItem item;
    item.id = kSearchItemId;
    item.label = placeholder;
    item.kind.value = tbr::SearchKind{std::move(text), std::move(placeholder), std::move(suggestions)};
    item.action = handler;
    item.enabled = true;
    item.scope_style = kSearchScopeStyle;
    item.placement = kSearchPlacement;
    return item;
}

}  // namespace

SearchProps search_props(const Search& search) {
    return qel_reactive::untrack([&] {
        SearchProps props;
        props.text = search.query.get ? search.query.get() : std::string();
        props.placeholder = search.placeholder ? text_get(*search.placeholder) : std::string();
        props.scopes.reserve(search.scopes.size());
        for (const Text& scope : search.scopes) props.scopes.push_back(text_get(scope));
        if (search.suggestions) props.suggestions = (*search.suggestions)(props.text);
        props.scope = search.scope ? search.scope->get() : 0;
        props.location = resolve_location(search.location);
        return props;
    });
}

qel_reactive::NodeKey search(Search search, NodeId field, std::optional<NodeId> toolbar_target,
                             const SearchProps& props) {
    auto state = std::make_shared<FieldState>();
    *state->text.borrow_mut() = props.text;
    *state->suggestions.borrow_mut() = props.suggestions;
    const bool in_toolbar = props.location == SearchLocation::Toolbar;
    const core::ToolbarOwner owner = toolbar::toolbar_owner(toolbar_target);
    Binding<std::string> query = search.query;

    if (in_toolbar) {
        std::uint64_t handler = core::register_item(std::make_shared<const std::function<void(const ToolbarEvent&)>>(
            [state, query, on_submit = search.on_submit](const ToolbarEvent& event) {
                if (const auto* changed = std::get_if<ToolbarEvent::TextChanged>(&event.value)) {
                    // Stored first, so the text effect that the write triggers sends nothing back.
                    *state->text.borrow_mut() = changed->text;
                    if (query.set) query.set(changed->text);
                } else if (const auto* submitted = std::get_if<ToolbarEvent::Submitted>(&event.value)) {
                    if (on_submit) (*on_submit)(submitted->text);
                }
            }));
        std::vector<tbr::ToolbarItem> items;
        items.push_back(search_item(props.placeholder, props.text, props.suggestions, handler));
        core::ScopeId scope = core::install_scope(owner, std::move(items), nullptr);

        if (search.placeholder && search.placeholder->is_dynamic()) {
            auto last = std::make_shared<std::string>(props.placeholder);
            qel_reactive::create_render_effect(
                [placeholder = text_clone(*search.placeholder), last, state, scope, handler] {
                    std::string now = text_get(placeholder);
                    if (now == *last) return;
                    *last = now;
                    // Rebuilt with what the field shows now, so only the placeholder changes.
                    std::string text = *state->text.borrow_mut();
                    std::vector<std::string> suggestions = *state->suggestions.borrow_mut();
                    std::vector<tbr::ToolbarItem> items;
                    items.push_back(search_item(std::move(now), std::move(text), std::move(suggestions), handler));
                    qel_reactive::untrack([&] { core::replace_items(scope, std::move(items)); });
                });
        }
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [scope] { core::remove_scope(scope); });
    } else {
        qel_core::register_search_field(field);
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [field] { qel_core::unregister_search_field(field); });
    }

    auto last_text = std::make_shared<std::string>(props.text);
    qel_reactive::NodeKey last_effect =
        qel_reactive::create_render_effect([query, last_text, state, in_toolbar, owner, field] {
            std::string text = query.get ? query.get() : std::string();
            if (text == *last_text) return;
            *last_text = text;
            {
                auto shown = state->text.borrow_mut();
                if (*shown == text) return;
                *shown = text;
            }
            qel_reactive::untrack([&] {
                if (in_toolbar) {
                    core::update_owned_item(owner, ToolbarItemUpdate{kSearchItemId, ToolbarItemUpdate::SetText{text}});
                } else {
                    send_update(field, qel_core::AnyValue(SearchUpdate{SearchUpdate::SetText{text}}), false);
                }
            });
        });

    if (search.scope) {
        auto last_scope = std::make_shared<std::uint64_t>(props.scope);
        last_effect = qel_reactive::create_render_effect([source = *search.scope, last_scope, field] {
            std::uint64_t scope = source.get();
            if (scope == *last_scope) return;
            *last_scope = scope;
            qel_reactive::untrack(
                [&] { send_update(field, qel_core::AnyValue(SearchUpdate{SearchUpdate::SetScope{scope}}), false); });
        });
    }

    if (search.suggestions) {
        last_effect = qel_reactive::create_render_effect([query, suggest = search.suggestions, state, in_toolbar, owner,
                                                          field] {
            std::string text = query.get ? query.get() : std::string();
            std::vector<std::string> suggestions = (*suggest)(text);
            {
                auto last = state->suggestions.borrow_mut();
                if (*last == suggestions) return;
                *last = suggestions;
            }
            qel_reactive::untrack([&] {
                if (in_toolbar) {
                    core::update_owned_item(
                        owner,
                        ToolbarItemUpdate{kSearchItemId, ToolbarItemUpdate::SetSuggestions{std::move(suggestions)}});
                } else {
                    send_update(field,
                                qel_core::AnyValue(SearchUpdate{SearchUpdate::SetSuggestions{std::move(suggestions)}}),
                                false);
                }
            });
        });
    }
    return last_effect;
}

}  // namespace qel_pieces::nav
