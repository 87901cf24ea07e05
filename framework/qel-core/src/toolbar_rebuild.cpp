// The toolbar rebuild: merges each window's scopes into one bar, gives its handles stable values,
// and brings the native bar up to date with the smallest set of edits and item updates.

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "toolbar_part.hpp"

namespace qel_core::toolbar {

namespace {

// Hands out the stable handles of one window during a pass and records what they route to.
class HandleStabiliser {
public:
    HandleStabiliser(ToolbarPart& part, NodeId window) : part_(part), window_(window) {}

    // The stable handle for `key` (created on first need), now routing to `handle`.
    std::uint64_t stabilise(const std::string& key, std::uint64_t handle) {
        std::uint64_t stable = 0;
        {
            auto handles = part_.stable_handles.borrow_mut();
            auto found = handles->find({window_, key});
            if (found != handles->end()) {
                stable = found->second;
            } else {
                stable = menu::next_id();
                handles->emplace(std::make_pair(window_, key), stable);
            }
        }
        (*part_.routes.borrow_mut())[stable] = handle;
        live_.insert(stable);
        return stable;
    }

    void stabilise_menu(std::vector<menu::MenuItem>& entries, const std::string& enclosing) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string key = enclosing + "/" + std::to_string(i);
            if (auto* action = std::get_if<menu::MenuAction>(&entries[i].value)) {
                if (action->command != 0) action->command = stabilise(key, action->command);
            } else if (auto* submenu = std::get_if<menu::MenuSubmenu>(&entries[i].value)) {
                stabilise_menu(submenu->items, key);
            }
        }
    }

    // Drops the route of every stable handle of the window that this pass did not hand out; the
    // handles themselves are kept for the window's life.
    void prune_routes() {
        std::vector<std::uint64_t> stale;
        {
            auto handles = part_.stable_handles.borrow_mut();
            for (auto it = handles->lower_bound({window_, std::string()});
                 it != handles->end() && it->first.first == window_; ++it) {
                if (!live_.contains(it->second)) stale.push_back(it->second);
            }
        }
        auto routes = part_.routes.borrow_mut();
        for (std::uint64_t handle : stale) routes->erase(handle);
    }

private:
    ToolbarPart& part_;
    NodeId window_;
    std::unordered_set<std::uint64_t> live_;
};

// The new indices that keep their place on the native side: the longest run of same-structure
// matches whose old indices strictly increase (patience sorting), in increasing order.
std::vector<bool> kept_indices(const std::vector<std::pair<bool, std::size_t>>& matches) {
    std::vector<std::size_t> tails;  // new indices
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> predecessor(matches.size(), kNone);
    for (std::size_t n = 0; n < matches.size(); ++n) {
        if (!matches[n].first) continue;
        std::size_t v = matches[n].second;
        std::size_t low = 0;
        std::size_t high = tails.size();
        while (low < high) {
            std::size_t mid = low + (high - low) / 2;
            if (matches[tails[mid]].second < v)
                low = mid + 1;
            else
                high = mid;
        }
        if (low > 0) predecessor[n] = tails[low - 1];
        if (low == tails.size())
            tails.push_back(n);
        else
            tails[low] = n;
    }
    std::vector<bool> kept(matches.size(), false);
    if (!tails.empty()) {
        for (std::size_t n = tails.back(); n != kNone; n = predecessor[n]) kept[n] = true;
    }
    return kept;
}

// The updates that bring `old_item` to `item`'s state (both have the same structure).
void collect_updates(const ToolbarItem& item, const ToolbarItem& old_item, std::vector<ToolbarItemUpdate>& updates) {
    auto add = [&](auto change) { updates.push_back(ToolbarItemUpdate{item.id, std::move(change)}); };
    if (const auto* toggle = item.kind.as<ToggleKind>()) {
        const auto* old_toggle = old_item.kind.as<ToggleKind>();
        if (old_toggle != nullptr && toggle->on != old_toggle->on) add(ToolbarItemUpdate::SetOn{toggle->on});
    } else if (const auto* segmented = item.kind.as<SegmentedKind>()) {
        const auto* old_segmented = old_item.kind.as<SegmentedKind>();
        if (old_segmented != nullptr && segmented->selected != old_segmented->selected) {
            add(ToolbarItemUpdate::SetSelected{segmented->selected});
        }
    } else if (const auto* search = item.kind.as<SearchKind>()) {
        if (const auto* old_search = old_item.kind.as<SearchKind>()) {
            if (search->text != old_search->text) add(ToolbarItemUpdate::SetText{search->text});
            if (search->suggestions != old_search->suggestions) {
                add(ToolbarItemUpdate::SetSuggestions{search->suggestions});
            }
            if (search->placeholder != old_search->placeholder) {
                add(ToolbarItemUpdate::SetPlaceholder{search->placeholder});
            }
        }
    }
    if (item.label != old_item.label || item.tooltip != old_item.tooltip) {
        add(ToolbarItemUpdate::SetLabel{item.label, item.tooltip});
    }
    if (item.enabled != old_item.enabled) add(ToolbarItemUpdate::SetEnabled{item.enabled});
}

// The merged bar of one window: the items of its active scopes in scope order, sorted by
// placement, the first of each id kept, handles stabilised. Nullopt when the window has neither a
// scope nor a bar any more (it was forgotten during this pass).
std::optional<std::vector<ToolbarItem>> merge_window(ToolbarPart& part, NodeId window) {
    std::vector<std::pair<std::uint64_t, std::vector<ToolbarItem>>> contributing;
    bool has_scope = false;
    {
        auto scopes = part.scopes.borrow_mut();
        for (const auto& [id, scope] : *scopes) {
            if (scope.window != window) continue;
            has_scope = true;
            if (scope.active && !qel_reactive::untrack([&] { return (*scope.active)(); })) continue;
            contributing.emplace_back(scope.order, scope.items);
        }
    }
    if (!has_scope) {
        auto bars = part.window_bars.borrow_mut();
        if (std::none_of(bars->begin(), bars->end(), [&](const auto& bar) { return bar.first == window; })) {
            return std::nullopt;
        }
    }
    std::stable_sort(contributing.begin(), contributing.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<ToolbarItem> merged;
    for (auto& [order, items] : contributing) {
        for (ToolbarItem& item : items) merged.push_back(std::move(item));
    }
    std::stable_sort(merged.begin(), merged.end(), [](const ToolbarItem& a, const ToolbarItem& b) {
        return placement_rank(a.placement) < placement_rank(b.placement);
    });

    std::unordered_set<std::string> seen;
    std::vector<ToolbarItem> unique;
    unique.reserve(merged.size());
    for (ToolbarItem& item : merged) {
        if (!seen.insert(item.id).second) {
            QEL_LOG_WARN("qel_core::toolbar",
                         "toolbar item id {} appears twice in one window's bar; only the first is shown "
                         "(docs/toolbars.md: ids are unique within a bar)",
                         qel::quoted(item.id));
            continue;
        }
        unique.push_back(std::move(item));
    }

    HandleStabiliser stabiliser(part, window);
    for (ToolbarItem& item : unique) {
        if (item.action != 0) item.action = stabiliser.stabilise(item.id, item.action);
        if (auto* menu_kind = item.kind.as<qel_core::toolbar::MenuKind>()) {
            stabiliser.stabilise_menu(menu_kind->items, item.id);
        }
    }
    stabiliser.prune_routes();
    return unique;
}

void window_step(ToolbarPart& part, NodeId window) {
    std::optional<std::vector<ToolbarItem>> merged = merge_window(part, window);
    if (!merged) return;
    {
        auto bars = part.window_bars.borrow_mut();
        auto entry = std::find_if(bars->begin(), bars->end(), [&](const auto& bar) { return bar.first == window; });
        if (entry != bars->end())
            entry->second = *merged;
        else
            bars->emplace_back(window, *merged);
    }
    std::vector<ToolbarItem> old_items;
    {
        auto sent = part.sent_bars.borrow_mut();
        auto found = sent->find(window);
        if (found != sent->end()) old_items = found->second;
    }

    std::vector<std::pair<bool, std::size_t>> matches = match_items(*merged, old_items);
    std::vector<bool> kept = kept_indices(matches);
    std::vector<bool> old_kept(old_items.size(), false);
    for (std::size_t n = 0; n < matches.size(); ++n) {
        if (kept[n]) old_kept[matches[n].second] = true;
    }
    std::vector<ToolbarOp> ops;
    for (std::size_t j = 0; j < old_items.size(); ++j) {
        if (!old_kept[j]) ops.push_back(ToolbarOp{ToolbarOp::Remove{old_items[j]}});
    }
    std::vector<ToolbarItemUpdate> updates;
    for (std::size_t n = 0; n < merged->size(); ++n) {
        const ToolbarItem& item = (*merged)[n];
        if (kept[n])
            collect_updates(item, old_items[matches[n].second], updates);
        else
            ops.push_back(ToolbarOp{ToolbarOp::Insert{item, n}});
    }

    if (!ops.empty()) {
        if (!tree::set_header_items(window, std::move(ops))) return;  // no native bar: diff again next pass
    } else if (updates.empty()) {
        return;
    }
    for (ToolbarItemUpdate& update : updates) tree::update_toolbar(window, std::move(update));
    (*part.sent_bars.borrow_mut())[window] = std::move(*merged);
}

// Every window with a scope or a bar, ordered by node index, then version.
std::vector<NodeId> windows_to_rebuild(ToolbarPart& part) {
    std::vector<NodeId> windows;
    {
        auto scopes = part.scopes.borrow_mut();
        for (const auto& [id, scope] : *scopes) windows.push_back(scope.window);
    }
    {
        auto bars = part.window_bars.borrow_mut();
        for (const auto& [window, items] : *bars) windows.push_back(window);
    }
    auto key = [](NodeId id) { return std::make_pair(id.index, id.version); };
    std::sort(windows.begin(), windows.end(), [&](NodeId a, NodeId b) { return key(a) < key(b); });
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    return windows;
}

}  // namespace

std::vector<std::pair<bool, std::size_t>> match_items(const std::vector<ToolbarItem>& new_items,
                                                      const std::vector<ToolbarItem>& old_items) {
    std::vector<std::pair<bool, std::size_t>> matches;
    matches.reserve(new_items.size());
    for (const ToolbarItem& item : new_items) {
        auto found = std::find_if(old_items.begin(), old_items.end(),
                                  [&](const ToolbarItem& old_item) { return old_item.id == item.id; });
        if (found == old_items.end()) {
            matches.emplace_back(false, old_items.size());
        } else {
            matches.emplace_back(same_structure(item, *found), static_cast<std::size_t>(found - old_items.begin()));
        }
    }
    return matches;
}

void rebuild() {
    ToolbarPart& part = toolbar_part();
    if (part.rebuilding) {
        part.rebuild_again = true;  // folded into the running rebuild
        return;
    }
    part.rebuilding = true;
    // A failure that unwinds out of a pass must not leave the flag set, or no later rebuild would
    // ever run again on this thread.
    struct Finish {
        ToolbarPart& part;
        ~Finish() {
            part.rebuilding = false;
            part.rebuild_again = false;
        }
    } finish{part};
    do {
        part.rebuild_again = false;
        part.dirty = false;
        for (NodeId window : windows_to_rebuild(part)) window_step(part, window);
    } while (part.rebuild_again);
}

}  // namespace qel_core::toolbar
