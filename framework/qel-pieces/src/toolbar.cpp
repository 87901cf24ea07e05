// The toolbar piece.

#include "qel_pieces/toolbar.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_pieces::toolbar {

namespace {

namespace core = qel_core::toolbar;
namespace tbr = qel_spec::toolbar;
using core::ToolbarEvent;
using core::ToolbarOwner;
using tbr::ToolbarItemUpdate;

void send(const ToolbarOwner& target, ToolbarItemUpdate update) {
    qel_reactive::untrack([&] { core::update_owned_item(target, update); });
}

core::Handler make_handler(std::function<void(const ToolbarEvent&)> function) {
    return std::make_shared<const std::function<void(const ToolbarEvent&)>>(std::move(function));
}

void run_action(const Action& action) {
    if (action) (*action)();
}

// The effect that keeps one item's state on the native side: each run reads `read` tracked and
// sends `make_update(value)` when the value differs from the last one sent.
template <class T, class Read, class MakeUpdate>
void keep_in_step(ToolbarOwner target, std::optional<T> last, Read read, MakeUpdate make_update) {
    auto cell = std::make_shared<qel::BorrowCell<std::optional<T>>>("qel-pieces: toolbar item value already borrowed",
                                                                    std::move(last));
    qel_reactive::create_render_effect([cell, target, read = std::move(read), make_update = std::move(make_update)] {
        T value = read();
        {
            auto last_sent = cell->borrow_mut();
            if (*last_sent == value) return;
            *last_sent = value;
        }
        send(target, make_update(value));
    });
}

using TitleList = std::vector<std::pair<std::string, std::optional<std::string>>>;
using TitleSources = std::vector<std::pair<std::optional<Text>, std::optional<Text>>>;

TitleList evaluate_titles(const TitleSources& sources, bool tracked) {
    TitleList titles;
    titles.reserve(sources.size());
    for (const auto& [title, tooltip] : sources) {
        std::string label = title ? (tracked ? text_get(*title) : text_get_untracked(*title)) : std::string();
        std::optional<std::string> tip;
        if (tooltip) tip = tracked ? text_get(*tooltip) : text_get_untracked(*tooltip);
        titles.emplace_back(std::move(label), std::move(tip));
    }
    return titles;
}

// What converting an item's kind needs besides the kind: where updates go, which item they
// address and what the item runs when used.
struct ToolbarItemWiring {
    const ToolbarOwner& target;
    const std::string& id;
    const Action& action;
};

void convert_toolbar_kind(ToolbarItemKind::Button& /*kind*/, const ToolbarItemWiring& wiring, ToolbarItemSpec& record) {
    record.kind.value = tbr::ButtonKind{};
    if (wiring.action) record.action = qel_core::menu::register_command(wiring.action);
}

void convert_toolbar_kind(ToolbarItemKind::Segmented& kind, const ToolbarItemWiring& wiring, ToolbarItemSpec& record) {
    tbr::SegmentedKind segmented;
    segmented.segments.reserve(kind.segments.size());
    for (Segment& segment : kind.segments) {
        segmented.segments.push_back(tbr::ToolbarSegment{text_get_untracked(segment.label), std::move(segment.icon)});
    }
    Binding<std::uint64_t> selection = std::move(kind.selection);
    std::uint64_t value = selection.get ? qel_reactive::untrack([&] { return selection.get(); }) : 0;
    std::uint64_t count = segmented.segments.size();
    segmented.selected = count == 0 ? 0 : std::min<std::uint64_t>(value, count - 1);
    std::uint64_t initial = segmented.selected;
    record.kind.value = std::move(segmented);
    record.action = core::register_item(make_handler([selection, action = wiring.action](const ToolbarEvent& event) {
        const auto* selected = std::get_if<ToolbarEvent::Selected>(&event.value);
        if (selected == nullptr) return;
        if (selection.set) selection.set(selected->index);
        run_action(action);
    }));
    if (selection.get) {
        // The unclamped value goes out: the service ignores an index beyond the segments.
        keep_in_step<std::uint64_t>(
            wiring.target, initial, [selection] { return selection.get(); },
            [id = wiring.id](std::uint64_t index) {
                return ToolbarItemUpdate{id, ToolbarItemUpdate::SetSelected{index}};
            });
    }
}

void convert_toolbar_kind(ToolbarItemKind::BoundToggle& kind, const ToolbarItemWiring& wiring,
                          ToolbarItemSpec& record) {
    Binding<bool> on = std::move(kind.on);
    bool initial = on.get ? qel_reactive::untrack([&] { return on.get(); }) : false;
    record.kind.value = tbr::ToggleKind{initial};
    record.action = core::register_item(make_handler([on, action = wiring.action](const ToolbarEvent& event) {
        const auto* toggled = std::get_if<ToolbarEvent::Toggled>(&event.value);
        if (toggled == nullptr) return;
        if (on.set) on.set(toggled->on);
        run_action(action);
    }));
    if (on.get) {
        keep_in_step<bool>(
            wiring.target, initial, [on] { return on.get(); },
            [id = wiring.id](bool value) {
                return ToolbarItemUpdate{id, ToolbarItemUpdate::SetOn{value}};
            });
    }
}

void convert_toolbar_kind(ToolbarItemKind::Toggle& kind, const ToolbarItemWiring& wiring, ToolbarItemSpec& record) {
    auto is_on = kind.is_on;
    auto read = [is_on] { return is_on ? (*is_on)() : false; };
    bool initial = qel_reactive::untrack(read);
    record.kind.value = tbr::ToggleKind{initial};
    record.action = core::register_item(
        make_handler([read, action = wiring.action, id = wiring.id, target = wiring.target](const ToolbarEvent& event) {
            const auto* toggled = std::get_if<ToolbarEvent::Toggled>(&event.value);
            if (toggled == nullptr) return;
            if (toggled->on != qel_reactive::untrack(read)) run_action(action);
            // The control shows the app's state whatever the action did.
            send(target, ToolbarItemUpdate{id, ToolbarItemUpdate::SetOn{qel_reactive::untrack(read)}});
        }));
    keep_in_step<bool>(wiring.target, initial, read, [id = wiring.id](bool value) {
        return ToolbarItemUpdate{id, ToolbarItemUpdate::SetOn{value}};
    });
}

void convert_toolbar_kind(ToolbarItemKind::Menu& kind, const ToolbarItemWiring& wiring, ToolbarItemSpec& record) {
    // The service releases only the item's own command when the item leaves; the entries'
    // commands go with the owner of this conversion, so a list rebuilt many times does not pile
    // up commands nobody can reach any more.
    record.kind.value = tbr::MenuKind{menus::convert_entries(std::move(kind.entries), menus::RegistrationMode::Owned)};
    if (wiring.action) record.action = qel_core::menu::register_command(wiring.action);
}

void convert_toolbar_kind(ToolbarItemKind::Label& /*kind*/, const ToolbarItemWiring& /*wiring*/,
                          ToolbarItemSpec& record) {
    record.kind.value = tbr::TextKind{};
}

void convert_toolbar_kind(ToolbarItemKind::Separator& /*kind*/, const ToolbarItemWiring& /*wiring*/,
                          ToolbarItemSpec& record) {
    record.kind.value = tbr::SeparatorKind{};
}

// The enabled state as it is now, and, when it is computed, an effect that sends every change.
void convert_toolbar_enabled(const Source<bool>& enabled, const ToolbarItemWiring& wiring, ToolbarItemSpec& record) {
    if (const Source<bool>::Function* function = enabled.function()) {
        record.enabled = enabled.get_untracked();
        // No last value: the first run sends the value.
        keep_in_step<bool>(
            wiring.target, std::nullopt, [function = *function] { return (*function)(); },
            [id = wiring.id](bool value) {
                return ToolbarItemUpdate{id, ToolbarItemUpdate::SetEnabled{value}};
            });
    } else {
        record.enabled = enabled.get_untracked();
    }
}

core::ScopeId mount_fixed(std::vector<ToolbarItem> items, const ToolbarOwner& target,
                          core::ToolbarPlacement scope_placement, core::Predicate visibility) {
    TitleSources sources;
    bool dynamic = false;
    sources.reserve(items.size());
    for (const ToolbarItem& item : items) {
        dynamic = dynamic || (item.title && item.title->is_dynamic()) || (item.tooltip && item.tooltip->is_dynamic());
        sources.emplace_back(item.title ? std::optional<Text>(text_clone(*item.title)) : std::nullopt,
                             item.tooltip ? std::optional<Text>(text_clone(*item.tooltip)) : std::nullopt);
    }
    std::vector<ToolbarItemSpec> records = convert_items(std::move(items), target, scope_placement);
    core::ScopeId scope = core::install_scope(target, std::move(records), std::move(visibility));
    if (!dynamic) return scope;

    auto last = std::make_shared<qel::BorrowCell<TitleList>>("qel-pieces: toolbar titles already borrowed",
                                                             evaluate_titles(sources, false));
    qel_reactive::create_render_effect([sources = std::move(sources), last, scope] {
        TitleList now = evaluate_titles(sources, true);
        {
            auto sent = last->borrow_mut();
            if (*sent == now) return;
            *sent = now;
        }
        qel_reactive::untrack([&] { core::relabel_items(scope, now); });
    });
    return scope;
}

core::ScopeId mount_dynamic(ItemsFunction function, const ToolbarOwner& target, core::ToolbarPlacement scope_placement,
                            core::Predicate visibility) {
    core::ScopeId scope = core::install_scope(target, {}, std::move(visibility));
    auto owner_cell = std::make_shared<qel::BorrowCell<std::optional<qel_reactive::OwnerKey>>>(
        "qel-pieces: toolbar items owner already borrowed");
    qel_reactive::OwnerKey items_owner = qel_reactive::create_child_owner();
    qel_reactive::with_owner(items_owner, [&] {
        qel_reactive::Effect rebuild([function, target, scope_placement, owner_cell, items_owner, scope] {
            // Item texts are read untracked; the locale makes the list follow a change of language.
            qel_localization::locale_signal().get();
            qel_reactive::OwnerKey run_owner = qel_reactive::create_child_owner_of(items_owner);
            std::vector<ToolbarItemSpec> records = qel_reactive::with_owner(run_owner, [&] {
                std::vector<ToolbarItem> items = function ? (*function)() : std::vector<ToolbarItem>{};
                return convert_items(std::move(items), target, scope_placement);
            });
            std::optional<qel_reactive::OwnerKey> previous = std::exchange(*owner_cell->borrow_mut(), run_owner);
            if (previous) qel_reactive::dispose_owner(*previous);
            qel_reactive::untrack([&] { core::replace_items(scope, std::move(records)); });
        });
    });
    return scope;
}

}  // namespace

ToolbarOwner toolbar_owner(std::optional<NodeId> target) {
    if (target) return ToolbarOwner{1, *target};
    return ToolbarOwner{0, core::current_scope()};
}

ToolbarItemSpec convert_item(ToolbarItem item, const ToolbarOwner& target, core::ToolbarPlacement scope_placement) {
    ToolbarItemSpec record;
    record.label = item.title ? text_get_untracked(*item.title) : std::string();
    if (item.tooltip) record.tooltip = text_get_untracked(*item.tooltip);
    record.icon = std::move(item.icon);
    record.scope_style = scope_placement;
    record.placement = item.placement;
    const std::string id = item.id;
    Action action = item.action;

    const ToolbarItemWiring wiring{target, id, action};
    std::visit([&](auto& kind) { convert_toolbar_kind(kind, wiring, record); }, item.kind.value);
    convert_toolbar_enabled(item.enabled, wiring, record);
    record.id = std::move(item.id);
    return record;
}

std::vector<ToolbarItemSpec> convert_items(std::vector<ToolbarItem> items, const ToolbarOwner& target,
                                           core::ToolbarPlacement scope_placement) {
    std::vector<ToolbarItemSpec> records;
    records.reserve(items.size());
    for (ToolbarItem& item : items) records.push_back(convert_item(std::move(item), target, scope_placement));
    return records;
}

void mount_toolbar(std::optional<NodeId> target, ToolbarItems items) {
    core::Predicate visibility = core::scope_predicate();
    core::ToolbarPlacement scope_placement = core::scope_style();
    ToolbarOwner owner = toolbar_owner(target);

    core::ScopeId scope = 0;
    if (auto* fixed = std::get_if<std::vector<ToolbarItem>>(&items.value)) {
        scope = mount_fixed(std::move(*fixed), owner, scope_placement, visibility);
    } else {
        scope = mount_dynamic(std::move(std::get<ItemsFunction>(items.value)), owner, scope_placement, visibility);
    }

    if (visibility) {
        // The bar is recomputed whenever what the predicate reads changes.
        qel_reactive::Effect recompute([visibility] {
            (*visibility)();
            qel_reactive::untrack([] { core::mark_dirty(); });
        });
    }
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [scope] { core::remove_scope(scope); });
}

ToolbarItem button(std::string id, Text title) {
    ToolbarItem item(std::move(id), ToolbarItemKind::Button{});
    item.title = std::move(title);
    return item;
}

}  // namespace qel_pieces::toolbar

namespace qel_pieces {

toolbar::ToolbarItem sidebar_toggle_button(NodeId node) {
    toolbar::ToolbarItem item("qel::sidebar_toggle", toolbar::ToolbarItemKind::Button{});
    item.title = Text(qel_reactive::untrack([] { return qel_localization::tr("qel_toggle_sidebar"); }));
    item.icon = toolbar::Icon::of_symbol(qel_spec::Symbol::Sidebar);
    item.placement = qel_core::toolbar::ToolbarPlacement::Leading;
    item.action = std::make_shared<const std::function<void()>>([node] { qel_core::toolbar::toggle_sidebar(node); });
    return item;
}

std::vector<toolbar::ToolbarItem> one_item_vec(toolbar::ToolbarItem item) {
    std::vector<toolbar::ToolbarItem> items;
    items.push_back(std::move(item));
    return items;
}

}  // namespace qel_pieces
