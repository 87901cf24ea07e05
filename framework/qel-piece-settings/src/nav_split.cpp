#include "qel_piece_settings/nav_split.hpp"

#include <algorithm>
#include <utility>

#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/nav.hpp"

namespace qel_pieces::nav {

namespace {

void send_split_update(NavSplitState& state, NavUpdate update) {
    qel_core::tree::update_props(state.scope.nav, qel_core::AnyValue(std::move(update)), true);
}

// Unmounts the page at `index`; `tell` sends PopPage to the node first.
void unmount_split_page(NavSplitState& state, std::size_t index, bool tell) {
    NavPageEntry gone = std::move(state.pages[index]);
    state.pages.erase(state.pages.begin() + static_cast<std::ptrdiff_t>(index));
    qel_reactive::dispose_owner(gone.owner);
    if (tell) send_split_update(state, NavUpdate{NavUpdate::Kind::PopPage, {}, false});
    state.scope.sizes->borrow_mut()->erase(gone.node);
    if (qel_core::tree::contains(gone.node)) qel_core::tree::remove_from_parent(gone.node);
}

}  // namespace

bool nav_mode_stacked(std::uint8_t mode) { return mode == 2 || mode == 3; }

void select_destination(NavSplitState& state, const std::string& id) {
    if (state.current == id) return;
    const bool stacked = nav_mode_stacked(state.mode);
    if (!stacked && !state.pages.empty()) {
        unmount_split_page(state, state.pages.size() - 1, true);
        qel_core::tree::relayout();
    }
    state.current.reset();
    if (id.empty()) return;

    const NavColumns columns = qel_reactive::untrack([&] { return nav_group_rows(*state.model); });
    const auto found = std::ranges::find(columns.ids, id);
    if (found == columns.ids.end()) return;
    const std::string& title = columns.titles[static_cast<std::size_t>(found - columns.ids.begin())];
    if (state.on_select) state.on_select(id);

    const auto shown = std::ranges::find(state.pages, id, &NavPageEntry::id);
    if (shown != state.pages.end()) {
        NavUpdate update{NavUpdate::Kind::ShowPage, {}, false};
        update.index = static_cast<std::uint64_t>(shown - state.pages.begin());
        send_split_update(state, std::move(update));
        qel_core::tree::relayout();
        state.current = id;
        return;
    }

    const NodeId node = mount_nav_page(state.scope.nav, NavPageProps{title, 0, 2}, state.scope.sizes);
    if (!stacked) send_split_update(state, NavUpdate{NavUpdate::Kind::DetailHeader, title, false});
    const qel_reactive::OwnerKey page_owner = qel_reactive::create_child_owner_of(state.page_owner_parent);
    if (state.page_builder) {
        qel_reactive::with_owner(page_owner, [&] { build_in_nav_scope(state.scope, (*state.page_builder)(id), node); });
    } else if (PageBuilder builder = page_for(*state.model, id)) {
        qel_reactive::with_owner(page_owner, [&] { build_in_nav_scope(state.scope, (*builder)(), node); });
    }
    state.pages.push_back(NavPageEntry{id, page_owner, node});
    if (stacked) {
        NavUpdate update{NavUpdate::Kind::ShowPage, {}, false};
        update.index = state.pages.size() - 1;
        send_split_update(state, std::move(update));
    }
    qel_core::tree::relayout();
    state.current = id;
}

void apply_nav_mode(NavSplitState& state, std::uint8_t mode) {
    const std::uint8_t old = state.mode;
    state.mode = mode;
    if (state.scope.flag) *state.scope.flag = mode == 0;
    state.mode_signal.set(mode);
    const bool was_stacked = nav_mode_stacked(old);
    const bool now_stacked = nav_mode_stacked(mode);
    if (!was_stacked && now_stacked) {
        const std::vector<std::string> path = state.recorded_path;
        for (const std::string& id : path) {
            if (id.empty()) break;
            select_destination(state, id);
        }
        select_destination(state, state.selection.get_untracked());
    } else if (was_stacked && !now_stacked) {
        state.recorded_path.clear();
        for (const NavPageEntry& page : state.pages) {
            if (page.id != state.current) state.recorded_path.push_back(page.id);
        }
        for (std::size_t i = state.pages.size(); i-- > 0;) {
            if (state.pages[i].id != state.current) unmount_split_page(state, i, false);
        }
        qel_core::tree::relayout();
    }
    if (mode == 1) return;
    if (state.selection.get_untracked().empty()) {
        const NavColumns columns = qel_reactive::untrack([&] { return nav_group_rows(*state.model); });
        if (!columns.ids.empty()) state.selection.set(columns.ids.front());
    }
}

void drop_destination_page(NavSplitState& state, const std::string& id) {
    const auto found = std::ranges::find(state.pages, id, &NavPageEntry::id);
    if (found == state.pages.end()) return;
    unmount_split_page(state, static_cast<std::size_t>(found - state.pages.begin()), true);
    if (state.current == id) state.current.reset();
    qel_core::tree::relayout();
}

}  // namespace qel_pieces::nav
