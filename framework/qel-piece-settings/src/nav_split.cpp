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

void send_detail_shown(NavSplitState& state, bool shown) {
    send_split_update(state, NavUpdate{NavUpdate::Kind::DetailShown, {}, shown});
}

void pop_split_back_handler(NavSplitState& state) {
    if (!state.scope.back_handlers->empty()) state.scope.back_handlers->pop_back();
}

void push_clears_selection(NavSplitState& state) {
    state.scope.back_handlers->emplace_back(
        [selection = state.selection](std::uint8_t) { selection.set(std::string()); });
}

void push_closes_gate(NavSplitState& state) {
    state.scope.back_handlers->emplace_back([gate = *state.gate](std::uint8_t) { gate.set(false); });
}

// Forgets every back handler, the pages' own included.
void drop_split_back_handlers(NavSplitState& state) {
    state.scope.back_handlers->clear();
    for (NavPageEntry& page : state.pages) page.back_handler = false;
}

// Unmounts the page at `index`; `tell` sends PopPage to the node first.
void unmount_split_page(NavSplitState& state, std::size_t index, bool tell) {
    NavPageEntry gone = std::move(state.pages[index]);
    state.pages.erase(state.pages.begin() + static_cast<std::ptrdiff_t>(index));
    qel_reactive::dispose_owner(gone.owner);
    if (tell) send_split_update(state, NavUpdate{NavUpdate::Kind::PopPage, {}, false});
    if (gone.back_handler) pop_split_back_handler(state);
    state.scope.sizes->borrow_mut()->erase(gone.node);
    if (qel_core::tree::contains(gone.node)) qel_core::tree::remove_from_parent(gone.node);
}

// The title Text of the fixed row with that id; none for a generated row or an unknown id.
std::optional<Text> split_title_of(const NavModel& model, const std::string& id) {
    for (const NavEntry& entry : model.entries) {
        if (const auto* item = std::get_if<NavItem>(&entry); item && item->id == id) return item->title;
    }
    return std::nullopt;
}

// Retitles the page whenever the text changes, for as long as the current owner (the page's) lives.
void follow_split_title(const NavSplitState& state, Text text, std::string shown) {
    auto last = std::make_shared<std::string>(std::move(shown));
    qel_reactive::Effect([text = std::move(text), last, nav = state.scope.nav] {
        std::string now = text_get(text);
        if (*last == now) return;
        *last = now;
        qel_reactive::untrack([&] {
            qel_core::tree::update_props(nav, qel_core::AnyValue(NavUpdate{NavUpdate::Kind::Title, now, false}), true);
        });
    });
}

}  // namespace

bool page_flag_of(NavModel& model, const std::string& id) {
    for (const NavEntry& entry : model.entries) {
        if (const auto* item = std::get_if<NavItem>(&entry)) {
            if (item->page_flag && item->id == id) return true;
            continue;
        }
        const NavGenerator& generator = std::get<NavGenerator>(entry);
        if (!generator) continue;
        const std::vector<NavItem> rows = qel_reactive::untrack([&] { return (*generator)(); });
        if (std::ranges::any_of(rows, [&](const NavItem& row) { return row.page_flag && row.id == id; })) return true;
    }
    return false;
}

namespace {

// The detail side stops showing a page: the selection was cleared.
void hide_detail(NavSplitState& state) {
    if (!state.detail_shown) return;
    state.detail_shown = false;
    send_detail_shown(state, false);
    pop_split_back_handler(state);
}

// A page already built for the destination is shown again.
bool show_built_page(NavSplitState& state, const std::string& id) {
    const auto shown = std::ranges::find(state.pages, id, &NavPageEntry::id);
    if (shown == state.pages.end()) return false;
    NavUpdate update{NavUpdate::Kind::ShowPage, {}, false};
    update.index = static_cast<std::uint64_t>(shown - state.pages.begin());
    send_split_update(state, std::move(update));
    qel_core::tree::relayout();
    state.current = id;
    return true;
}

// How a gated destination is shown: whether it stands in place of the gate page, whether it is
// held back until the gate opens, and the title it is shown under while it is presented.
struct GateStep {
    bool gated = false;
    bool held_back = false;
    std::optional<Text> live_title;
};

GateStep pass_gate(NavSplitState& state, const std::string& id, std::string& title) {
    GateStep step;
    if (!state.gating) return step;
    // Only mode 1 shows a gated destination in place of the gate page, and only once the binding
    // opens the gate; until then the destination is held back.
    const bool candidate = state.mode == NavMode::Single && state.gate_in_mode_one && state.gate.has_value();
    const bool passes = gate_passes(state, id);
    step.gated = candidate && passes;
    if (step.gated && !state.detail_shown) {
        state.detail_shown = true;
        send_detail_shown(state, true);
        push_clears_selection(state);
    }
    if (candidate && !passes) hide_detail(state);
    if (step.gated && !state.gate->get_untracked()) {
        send_detail_shown(state, true);
        step.held_back = true;
        return step;
    }
    if (passes && state.fixed_title) {
        step.live_title = *state.fixed_title;
        title = text_get_untracked(*step.live_title);
    }
    return step;
}

// Builds the destination's page under its own owner and answers that owner.
qel_reactive::OwnerKey build_destination_page(NavSplitState& state, const std::string& id, NodeId node,
                                              std::optional<Text> live_title, const std::string& title) {
    const qel_reactive::OwnerKey page_owner = qel_reactive::create_child_owner_of(state.page_owner_parent);
    if (state.page_builder) {
        qel_reactive::with_owner(page_owner, [&] { build_in_nav_scope(state.scope, (*state.page_builder)(id), node); });
    } else if (PageBuilder builder = page_for(*state.model, id)) {
        qel_reactive::with_owner(page_owner, [&] { build_in_nav_scope(state.scope, (*builder)(), node); });
    }
    if (live_title) {
        qel_reactive::with_owner(page_owner, [&] { follow_split_title(state, std::move(*live_title), title); });
    }
    return page_owner;
}

}  // namespace

void select_destination(NavSplitState& state, const std::string& id) {
    if (state.current == id) return;
    const bool stacked = nav_mode_stacked(state.mode);
    if (!stacked && !state.pages.empty()) {
        unmount_split_page(state, state.pages.size() - 1, true);
        qel_core::tree::relayout();
    }
    state.current.reset();
    state.held_back.reset();
    if (id.empty()) {
        hide_detail(state);
        return;
    }

    const NavColumns columns = qel_reactive::untrack([&] { return nav_group_rows(*state.model); });
    const auto found = std::ranges::find(columns.ids, id);
    if (found == columns.ids.end()) return;
    std::string title = columns.titles[static_cast<std::size_t>(found - columns.ids.begin())];
    if (state.on_select) state.on_select(id);
    if (show_built_page(state, id)) return;

    GateStep gate = pass_gate(state, id, title);
    if (gate.held_back) {
        state.current = id;
        state.held_back = id;
        return;
    }
    if (!gate.live_title) gate.live_title = split_title_of(*state.model, id);

    const bool flag = page_flag_of(*state.model, id);
    const NodeId node =
        mount_nav_page(state.scope.nav, NavPageProps{title, flag, NavColumn::Content}, state.scope.sizes);
    const bool back_handler = !stacked && state.gating;
    if (back_handler && gate.gated) {
        push_closes_gate(state);
    } else if (back_handler) {
        push_clears_selection(state);
    }
    if (!stacked) send_split_update(state, NavUpdate{NavUpdate::Kind::DetailHeader, title, flag});
    const qel_reactive::OwnerKey page_owner =
        build_destination_page(state, id, node, std::move(gate.live_title), title);
    state.pages.push_back(NavPageEntry{id, page_owner, node, back_handler});
    if (stacked) {
        NavUpdate update{NavUpdate::Kind::ShowPage, {}, false};
        update.index = state.pages.size() - 1;
        send_split_update(state, std::move(update));
    }
    qel_core::tree::relayout();
    state.current = id;
}

namespace {

// Into the stacked modes the pages of the recorded path are built again, then the selection's.
void enter_stacked(NavSplitState& state) {
    const std::vector<std::string> path = state.recorded_path;
    for (const std::string& id : path) {
        if (id.empty()) break;
        select_destination(state, id);
    }
    select_destination(state, state.selection.get_untracked());
}

// Out of them the path is recorded and every page but the current one goes.
void leave_stacked(NavSplitState& state) {
    state.recorded_path.clear();
    for (const NavPageEntry& page : state.pages) {
        if (page.id != state.current) state.recorded_path.push_back(page.id);
    }
    for (std::size_t i = state.pages.size(); i-- > 0;) {
        if (state.pages[i].id != state.current) unmount_split_page(state, i, false);
    }
    qel_core::tree::relayout();
}

// Mode 1 with a gate: a listed destination that passes stands in place of the gate page, or is
// held back while the gate is closed.
void present_gated_in_mode_one(NavSplitState& state, bool listed) {
    if (!listed || !gate_passes(state, *state.current)) return;
    if (!state.detail_shown) {
        state.detail_shown = true;
        send_detail_shown(state, true);
    }
    drop_split_back_handlers(state);
    push_clears_selection(state);
    if (state.gate->get_untracked()) {
        push_closes_gate(state);
    } else if (!state.pages.empty()) {
        unmount_split_page(state, state.pages.size() - 1, true);
        state.held_back = state.current;
        qel_core::tree::relayout();
    }
}

// Mode 0 with a gate: the page stands beside the list again.
void gate_beside(NavSplitState& state) {
    state.detail_shown = false;
    if (state.pages.empty() && state.current) {
        const std::string id = *std::exchange(state.current, std::nullopt);
        select_destination(state, id);
    } else if (!state.pages.empty()) {
        drop_split_back_handlers(state);
        push_clears_selection(state);
    }
}

}  // namespace

void apply_nav_mode(NavSplitState& state, NavMode mode) {
    const NavMode old = state.mode;
    state.mode = mode;
    if (state.scope.flag) *state.scope.flag = mode == NavMode::SideBySide;
    state.mode_signal.set(mode);
    const bool was_stacked = nav_mode_stacked(old);
    const bool now_stacked = nav_mode_stacked(mode);
    if (!was_stacked && now_stacked) {
        enter_stacked(state);
    } else if (was_stacked && !now_stacked) {
        leave_stacked(state);
    }
    if (mode == NavMode::Single && !state.gating) return;
    const NavColumns columns = qel_reactive::untrack([&] { return nav_group_rows(*state.model); });
    if (state.selection.get_untracked().empty() && !columns.ids.empty()) state.selection.set(columns.ids.front());
    const bool listed = state.current && std::ranges::find(columns.ids, *state.current) != columns.ids.end();
    if (state.gating && listed && state.on_select) state.on_select(*state.current);
    if (!state.gate_in_mode_one || !state.gate) return;
    if (mode == NavMode::Single) {
        present_gated_in_mode_one(state, listed);
    } else if (mode == NavMode::SideBySide) {
        gate_beside(state);
    }
}

void drop_destination_page(NavSplitState& state, const std::string& id) {
    const auto found = std::ranges::find(state.pages, id, &NavPageEntry::id);
    if (found == state.pages.end()) return;
    unmount_split_page(state, static_cast<std::size_t>(found - state.pages.begin()), true);
    if (state.current == id) state.current.reset();
    qel_core::tree::relayout();
}

bool gate_passes(const NavSplitState& state, const std::string& id) {
    return !state.gate_predicate || (*state.gate_predicate)(id);
}

void refresh_gate_outcome(NavSplitState& state, const std::string& id) {
    if (!state.gating) return;
    const bool answer = gate_passes(state, id);
    if (answer == state.outcome) return;
    state.outcome = answer;
    if (state.passes) state.passes->set(answer);
    send_split_update(state, NavUpdate{NavUpdate::Kind::SidebarShown, {}, answer});
    qel_core::tree::relayout();
}

bool back_closes_gate_first(NavSplitState& state) {
    if (!state.gate || !state.has_gate_page || !state.gate->get_untracked()) return false;
    const std::string selected = state.selection.get_untracked();
    if (selected.empty() || !gate_passes(state, selected)) return false;
    const bool open_beside = state.mode == NavMode::SideBySide;
    const bool open_in_place = state.mode == NavMode::Single && state.gate_in_mode_one && state.detail_shown;
    if (!open_beside && !open_in_place) return false;
    state.gate->set(false);
    return true;
}

bool busy_back_closes_gate(NavSplitState& state, bool done) {
    if (done || !state.busy || state.scope.back_handlers->size() > 1 || !state.gate) return false;
    state.gate->set(false);
    return true;
}

void create_gate_effects(const std::shared_ptr<NavSplitState>& state) {
    if (!state->gate) return;
    std::weak_ptr<NavSplitState> weak = state;
    auto seen = std::make_shared<std::optional<bool>>();
    qel_reactive::Effect([weak, gate = *state->gate, seen] {
        const bool open = gate.get();
        if (*seen == open) return;
        *seen = open;
        auto live = weak.lock();
        if (!live || !live->gate_in_mode_one || live->mode != NavMode::Single || !live->detail_shown) return;
        qel_reactive::untrack([&] {
            if (open) {
                if (!live->pages.empty() || !live->held_back) return;
                const std::string id = *std::exchange(live->held_back, std::nullopt);
                live->current.reset();
                select_destination(*live, id);
            } else if (!live->pages.empty()) {
                unmount_split_page(*live, live->pages.size() - 1, true);
                // Opening the gate again builds the page again.
                live->held_back = live->current;
                qel_core::tree::relayout();
            }
        });
    });

    // A gate page shown with each gated page: busy while such a page is open beside the list.
    if (state->gating || !state->has_gate_page) return;
    auto computed = std::make_shared<std::optional<bool>>();
    qel_reactive::Effect(
        [weak, gate = *state->gate, selection = state->selection, mode = state->mode_signal, computed] {
            const std::string selected = selection.get();
            const bool open = gate.get();
            const NavMode now = mode.get();
            auto live = weak.lock();
            if (!live) return;
            const bool busy = open && now == NavMode::SideBySide && !selected.empty() &&
                              qel_reactive::untrack([&] { return gate_passes(*live, selected); });
            if (*computed == busy) return;
            *computed = busy;
            qel_reactive::untrack([&] {
                if (busy == live->busy) return;
                live->busy = busy;
                nav_busy_change(live->scope, busy);
            });
        });
}

}  // namespace qel_pieces::nav
