#include "qel_piece_settings/sidebar.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "qel_core/environment/size_classes.hpp"
#include "qel_core/list/actions.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/layouts.hpp"
#include "qel_piece_settings/nav_gate.hpp"
#include "qel_piece_settings/nav_split.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/tree_piece.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/runtime.hpp"
#include "sidebar_follow.hpp"
#include "sidebar_menu_records.hpp"

namespace qel_pieces::nav {

using qel_core::tree::Support;

namespace {

constexpr std::string_view kItemPrefix = "item:";
constexpr std::string_view kHeaderPrefix = "header:";

// Capability numbers the sidebar asks the backend about.
constexpr std::uint8_t kListDragCapability = 20;
constexpr std::uint8_t kFirstLayoutCapability = 34;

}  // namespace

NavItem NavItem::make(std::string id, Text title) {
    NavItem item;
    item.id = std::move(id);
    item.title = std::move(title);
    return item;
}
NavItem NavItem::with_icon(std::string name) && {
    icon = std::move(name);
    return std::move(*this);
}
NavItem NavItem::with_page(PageBuilder builder) && {
    page = std::move(builder);
    return std::move(*this);
}
NavItem NavItem::with_section(NavSection start) && {
    section = std::move(start);
    return std::move(*this);
}
NavSidebar NavSidebar::row(NavItem item) && {
    entries.emplace_back(std::move(item));
    return std::move(*this);
}

qel_toolkit_gtk::NavToolbarProps convert_nav_toolbar(const NavToolbar& toolbar) {
    qel_toolkit_gtk::NavToolbarProps props;
    for (const toolbar::ToolbarItem& item : toolbar.items) props.item_ids.push_back(item.id);
    props.reports_number = toolbar.on_number.has_value();
    props.reports_submit = toolbar.on_submit != nullptr;
    return props;
}

void mount_nav_toolbar(NavToolbar& toolbar, NodeId nav) {
    if (toolbar.items.empty()) return;
    qel_pieces::toolbar::mount_toolbar(nav, std::exchange(toolbar.items, {}));
}

// --- snapshots -----------------------------------------------------------------------------------

void push_columns(NavColumns& columns, const NavItem& row) {
    columns.ids.push_back(row.id);
    columns.titles.push_back(text_get(row.title));
    columns.icons.push_back(row.icon);
    std::optional<std::string> subtitle;
    if (row.subtitle) {
        std::string text = text_get(*row.subtitle);
        if (!text.empty()) subtitle = std::move(text);
    }
    columns.subtitles.push_back(std::move(subtitle));
    columns.badges.push_back(row.badge);
    columns.badge_tints.push_back(row.badge_tint);
    columns.section_titles.push_back(row.section ? std::optional<std::string>(text_get(row.section->title))
                                                 : std::nullopt);
    columns.section_keys.push_back(row.section ? row.section->key : std::nullopt);
    columns.icon_tints.push_back(row.icon_tint);
    columns.menus.push_back(row.menu);
}

NavColumns nav_group_rows(NavModel& model) {
    NavColumns columns;
    for (const NavEntry& entry : model.entries) {
        if (const auto* fixed = std::get_if<NavItem>(&entry)) {
            push_columns(columns, *fixed);
            continue;
        }
        const NavGenerator& generator = std::get<NavGenerator>(entry);
        if (!generator) continue;
        for (const NavItem& row : (*generator)()) {
            if (row.page) (*model.generated_pages.borrow_mut())[row.id] = row.page;
            push_columns(columns, row);
        }
    }
    return columns;
}

SectionLayout section_layout_from_columns(NavColumns columns) {
    SectionLayout layout;
    layout.ids = std::move(columns.ids);
    for (const auto& title : columns.section_titles) layout.starts_section.push_back(title.has_value());
    layout.section_keys = std::move(columns.section_keys);
    return layout;
}

std::vector<ListRowView> nav_rows_from_model(NavColumns columns) {
    std::vector<ListRowView> rows;
    std::optional<std::string> header;
    for (std::size_t i = 0; i < columns.ids.size(); ++i) {
        if (columns.section_titles.at(i)) {
            ListRowView head;
            head.key = std::string(kHeaderPrefix) + columns.section_keys.at(i).value_or(columns.ids.at(i));
            head.title = *columns.section_titles[i];
            head.section_key = columns.section_keys[i];
            header = head.key;
            rows.push_back(std::move(head));
        }
        ListRowView row;
        row.key = std::string(kItemPrefix) + columns.ids[i];
        row.title = columns.titles.at(i);
        row.menu = columns.menus.at(i);
        row.section_header_key = header;
        row.row_id = std::move(columns.ids[i]);
        row.icon = columns.icons.at(i);
        row.subtitle = columns.subtitles.at(i);
        row.badge = columns.badges.at(i);
        row.icon_tint = columns.icon_tints.at(i);
        row.badge_tint = columns.badge_tints.at(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool nav_rows_equal(const std::vector<ListRowView>& a, const std::vector<ListRowView>& b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const ListRowView& x = a[i];
        const ListRowView& y = b[i];
        // Colours compare as numbers: a NaN component never equals anything.
        if (x.key != y.key || x.section_header_key != y.section_header_key || x.row_id != y.row_id ||
            x.section_key != y.section_key || x.title != y.title || x.icon != y.icon || x.icon_tint != y.icon_tint ||
            x.subtitle != y.subtitle || x.badge != y.badge || x.badge_tint != y.badge_tint || x.menu != y.menu) {
            return false;
        }
    }
    return true;
}

bool row_changed_at(const NavColumns& now, const NavColumns& shown, std::size_t i) {
    return now.titles.at(i) != shown.titles.at(i) || now.icons.at(i) != shown.icons.at(i) ||
           now.icon_tints.at(i) != shown.icon_tints.at(i) || now.subtitles.at(i) != shown.subtitles.at(i) ||
           now.badges.at(i) != shown.badges.at(i) || now.badge_tints.at(i) != shown.badge_tints.at(i);
}

PageBuilder page_for(NavModel& model, const std::string& id) {
    if (auto found = model.fixed_pages.find(id); found != model.fixed_pages.end()) return found->second;
    {
        auto generated = model.generated_pages.borrow();
        if (auto found = generated->find(id); found != generated->end()) return found->second;
    }
    if (!model.fallback_page) return nullptr;
    auto fallback = model.fallback_page;
    return std::make_shared<const std::function<BoxedPiece()>>([fallback, id] { return (*fallback)(id); });
}

std::optional<std::string> destination_of_key(const std::vector<ListRowView>& rows, const std::string& key) {
    for (const ListRowView& row : rows) {
        if (row.key == key) return row.row_id;
    }
    return std::nullopt;
}

// --- layout --------------------------------------------------------------------------------------

namespace {

// The mode a layout the app forces comes to on this backend.
NavMode forced_mode(const LayoutInput& in, NavMode forced) {
    const NavMode side_or_single = in.side_by_side != Support::Native ? NavMode::Single : NavMode::SideBySide;
    switch (forced) {
        case NavMode::SideBySide:
            return side_or_single;
        case NavMode::Single:
            return NavMode::Single;
        case NavMode::Stacked:
            return in.adaptive_modes == Support::NotOffered ? side_or_single : NavMode::Stacked;
        case NavMode::StackedTall:
            break;
    }
    return in.adaptive_modes == Support::NotOffered ? side_or_single : NavMode::StackedTall;
}

// The mode the app's layout preference comes to with the size classes the node has now.
NavMode preferred_mode(const LayoutInput& in, NavLayout layout) {
    const NavMode collapsed = in.collapsing_sidebar == Support::NotOffered ? NavMode::Single : NavMode::Stacked;
    const SizeClass horizontal = in.size_classes.horizontal;
    const SizeClass vertical = in.size_classes.vertical;
    if (layout == NavLayout::Stacked) return NavMode::Stacked;
    if (layout != NavLayout::Adaptive) {
        if (in.side_by_side != Support::Native) return NavMode::Single;
        const bool compact_height =
            vertical == SizeClass::Compact && in.mode_events != Support::NotOffered && horizontal != SizeClass::None;
        return compact_height ? NavMode::Single : NavMode::SideBySide;
    }
    if (in.mode_events == Support::NotOffered) {
        return in.side_by_side == Support::Native ? NavMode::SideBySide : collapsed;
    }
    if (in.side_by_side != Support::Native) return collapsed;
    if (horizontal == SizeClass::None) return NavMode::SideBySide;
    if (vertical == SizeClass::Compact) return collapsed;
    return vertical == SizeClass::Regular ? NavMode::StackedTall : NavMode::SideBySide;
}

}  // namespace

LayoutChoice choose_layout(const LayoutInput& in) {
    // Without adaptive modes an adaptive preference is side by side.
    const NavLayout layout = (in.layout == NavLayout::Adaptive && in.adaptive_modes == Support::NotOffered)
                                 ? NavLayout::SideBySide
                                 : in.layout;
    const NavMode m = in.layout_override ? forced_mode(in, *in.layout_override) : preferred_mode(in, layout);
    // Only a backend that reports its own mode changes starts from another secondary presentation.
    if (in.mode_events != Support::Partly) return {m, m};
    if (!in.layout_override && in.collapsing_sidebar != Support::NotOffered &&
        in.adaptive_modes != Support::NotOffered && layout != NavLayout::SideBySide) {
        return {NavMode::Stacked, NavMode::Stacked};
    }
    if (in.layout_override || in.side_by_side != Support::Native) return {m, m};
    return {m, layout == NavLayout::Stacked ? m : NavMode::SideBySide};
}

NavListChoice choose_list_form(bool has_section_state, const NavReorder& reorder, Support c20) {
    if (has_section_state) return {NavListForm::Tree, false, "nav_sections"};
    if (std::holds_alternative<NavReorderDisabled>(reorder)) return {NavListForm::Menu, false, "nav_menu"};
    if (c20 == Support::Partly) return {NavListForm::List, false, "nav_reorder_list"};
    if (c20 == Support::Native) return {NavListForm::Menu, true, "nav_reorder_list"};
    return {NavListForm::Menu, false, "nav_menu"};
}

// --- the build -----------------------------------------------------------------------------------

namespace {

// Everything the sidebar's effects and handlers share.
struct SidebarShared {
    std::shared_ptr<NavModel> model;
    qel_reactive::Signal<std::string> selection;
    NodeId nav;
    PageSizes sizes = make_page_sizes();
    // The detail pages; what their content sees of the sidebar is its scope, whose flag makes
    // stacks built in a page stand alone while the pages stand beside the list (mode 0) and join
    // the sidebar otherwise.
    NavSplitState split;
    qel_reactive::OwnerKey owner;
    std::optional<NodeId> menu_node;
    std::optional<qel_reactive::Signal<std::vector<ListRowView>>> rows;
    NavReorder reorder = NavReorderDisabled{};
    std::shared_ptr<const std::function<bool(const std::string&)>> menu_predicate;
    RowStatesSource row_states;

    NavColumns snapshot_untracked() {
        return qel_reactive::untrack([&] { return nav_group_rows(*model); });
    }

    // A destination chosen in the list: reported as the route, then written into the selection.
    void choose(const std::string& id, const std::string& title) {
        qel_core::nav::route_changed(id, title);
        selection.set(id);
    }
};

BoxedPiece sidebar_title_cell(const qel_reactive::Signal<ListRowView>& row) {
    return qel_piece_settings::label_from_text(Text::dynamic([row] { return row.get().title; }));
}

NodeId mount_list_form(const std::shared_ptr<SidebarShared>& shared, const NodeId& parent) {
    using Row = ListRowView;
    auto rows = *shared->rows;
    structure::List<Row, std::string> list(
        structure::share<std::vector<Row>()>([rows] { return rows.get(); }),
        structure::share<std::string(const Row&)>([](const Row& row) { return row.key; }),
        structure::share<BoxedPiece(qel_reactive::Signal<Row>, qel_reactive::Signal<std::string>)>(
            [](qel_reactive::Signal<Row> row, qel_reactive::Signal<std::string>) { return sidebar_title_cell(row); }));
    list.sizing = structure::RowSizing::Fixed;
    list.sizing_value = 36;
    // Bumped after every user selection, so the list asks for its selected rows again even when
    // the selection keeps its value (the native list may show another row selected).
    qel_reactive::Trigger chosen = qel_reactive::create_trigger();
    std::weak_ptr<SidebarShared> weak = shared;
    list.on_select = structure::share<void(const std::string&)>([weak, chosen, rows](const std::string& key) {
        chosen.notify();
        auto live = weak.lock();
        if (!live) return;
        std::vector<Row> now = rows.get_untracked();
        for (const Row& row : now) {
            if (row.key != key) continue;
            if (row.row_id) live->choose(*row.row_id, row.title);
            return;
        }
    });
    auto selection = shared->selection;
    list.selected_rows = structure::share<std::vector<std::uint64_t>()>([chosen, rows, selection] {
        chosen.track();
        const std::string selected = selection.get();
        std::vector<Row> now = rows.get();
        if (selected.empty()) return std::vector<std::uint64_t>{};
        for (std::uint64_t i = 0; i < now.size(); ++i) {
            if (now[i].row_id == selected) return std::vector<std::uint64_t>{i};
        }
        return std::vector<std::uint64_t>{};
    });

    const NavReorder& reorder = shared->reorder;
    if (const auto* moves = std::get_if<NavReorderMoves>(&reorder)) {
        CanMove can_move = moves->can_move;
        OnReorder on_reorder = moves->on_reorder;
        list.reorder = structure::ReorderConfig{
            structure::share<void(std::uint64_t, std::uint64_t)>([rows, on_reorder](std::uint64_t a, std::uint64_t b) {
                std::vector<Row> now = rows.get_untracked();
                if (a >= now.size() || b >= now.size() || !now[a].row_id || !now[b].row_id || !on_reorder) return;
                (*on_reorder)(*now[a].row_id, *now[b].row_id);
            }),
            structure::share<structure::ReorderVerdict(std::uint64_t, std::uint64_t)>(
                [rows, can_move](std::uint64_t a, std::uint64_t b) -> structure::ReorderVerdict {
                    std::vector<Row> now = rows.get_untracked();
                    if (a >= now.size() || b >= now.size()) return structure::Deny{};
                    for (std::uint64_t i = std::min(a, b); i <= std::max(a, b); ++i) {
                        if (!now[i].row_id) return structure::Deny{};
                        if (!can_move || (*can_move)(*now[i].row_id) == NavMobility::Fixed) return structure::Deny{};
                    }
                    return structure::Allow{};
                })};
    } else if (const auto* regroup = std::get_if<NavRegroupMoves>(&reorder)) {
        CanMove can_move = regroup->can_move;
        auto on_regroup = regroup->on_regroup;
        list.reorder = structure::ReorderConfig{
            structure::share<void(std::uint64_t, std::uint64_t)>([rows, can_move, on_regroup](std::uint64_t a,
                                                                                              std::uint64_t b) {
                RegroupResult result = regroup_at(section_layout_from_list_rows(rows.get_untracked()), can_move, a, b);
                if (const auto* move = std::get_if<RegroupMove>(&result); move && on_regroup) (*on_regroup)(*move);
            }),
            structure::share<structure::ReorderVerdict(std::uint64_t, std::uint64_t)>(
                [rows, can_move](std::uint64_t a, std::uint64_t b) -> structure::ReorderVerdict {
                    RegroupResult result =
                        regroup_at(section_layout_from_list_rows(rows.get_untracked()), can_move, a, b);
                    if (std::holds_alternative<Refusal>(result)) return structure::Deny{};
                    return structure::Allow{};
                })};
    }
    return structure::mount_list(std::move(list), parent);
}

// The menu's byte: the fixed one at once, a function's answer at once and whenever it changes.
void follow_menu_byte(NodeId menu, const NavSidebar& sidebar) {
    if (!sidebar.menu_byte_fn) {
        if (sidebar.menu_byte) qel_core::tree::update_props(menu, qel_core::AnyValue(*sidebar.menu_byte), false);
        return;
    }
    auto sent = std::make_shared<std::optional<std::uint8_t>>();
    qel_reactive::Effect([menu, sent, byte = sidebar.menu_byte_fn] {
        const std::uint8_t now = (*byte)();
        if (*sent == now) return;
        *sent = now;
        qel_reactive::untrack([&] { qel_core::tree::update_props(menu, qel_core::AnyValue(now), false); });
    });
}

// The menu's state, read without tracking: the fixed value or the function's answer.
bool menu_state_now(const std::variant<bool, std::shared_ptr<const std::function<bool()>>>& state) {
    if (const bool* fixed = std::get_if<bool>(&state)) return *fixed;
    const auto& function = std::get<std::shared_ptr<const std::function<bool()>>>(state);
    return function && qel_reactive::untrack([&] { return (*function)(); });
}

// The menu's own requests from the backend: the app's request runs while the state reads false,
// and the menu is then sent the state; a regroup dropped in the menu goes through the move rules.
void attach_menu_requests(NodeId menu, const std::shared_ptr<SidebarShared>& shared, const NavSidebar& sidebar) {
    if (sidebar.on_menu_request) {
        qel_pieces::attach_handler(menu, [menu, state = sidebar.menu_state,
                                          request = sidebar.on_menu_request](const qel_core::NativeEvent& event) {
            if (event.kind != kMenuRequestEvent) return;
            if (!menu_state_now(state)) (*request)();
            const auto byte = static_cast<std::uint8_t>(menu_state_now(state) ? 1 : 0);
            qel_core::tree::update_props(menu, qel_core::AnyValue(byte), false);
        });
    }
    if (std::holds_alternative<NavRegroupMoves>(shared->reorder)) {
        std::weak_ptr<SidebarShared> weak = shared;
        qel_pieces::attach_handler(menu, [weak](const qel_core::NativeEvent& event) {
            if (event.kind != kMenuRegroupEvent) return;
            const auto* payload = event.as<qel_core::AnyValue>();
            const MenuRegroupWords* words = payload ? payload->get_if<MenuRegroupWords>() : nullptr;
            auto live = weak.lock();
            if (words == nullptr || !live) return;
            const auto& regroup = std::get<NavRegroupMoves>(live->reorder);
            const std::optional<std::uint64_t> landing = (*words)[0] != 0 ? std::optional((*words)[1]) : std::nullopt;
            RegroupResult result = regroup_rows(section_layout_from_columns(live->snapshot_untracked()),
                                                regroup.can_move, (*words)[2], (*words)[3], landing);
            // A refusal and a drop that changes nothing are dropped without a word.
            if (const auto* move = std::get_if<RegroupMove>(&result); move && regroup.on_regroup) {
                (*regroup.on_regroup)(*move);
            }
        });
    }
}

NodeId mount_menu_form(const std::shared_ptr<SidebarShared>& shared, bool reorders, const NodeId& parent,
                       const NavSidebar& sidebar) {
    NodeId menu = qel_core::tree::mount_element(
        parent, "qel.nav_menu",
        qel_core::AnyValue(nav_menu_props(shared->snapshot_untracked(), shared->selection.get_untracked())), {});
    shared->menu_node = menu;
    if (sidebar.on_event) {
        qel_pieces::attach_handler(
            menu, [on_event = sidebar.on_event](const qel_core::NativeEvent& event) { (*on_event)(event); });
    }
    attach_menu_requests(menu, shared, sidebar);
    std::weak_ptr<SidebarShared> weak = shared;
    // The menu reports the chosen destination by its index among the rows.
    qel_pieces::attach_handler(menu, [weak](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::SelectionChanged) return;
        auto live = weak.lock();
        const auto* index = event.as<std::uint64_t>();
        if (!live || index == nullptr) return;
        NavColumns columns = live->snapshot_untracked();
        if (*index < columns.ids.size()) live->choose(columns.ids[*index], columns.titles[*index]);
    });
    if (!reorders) return menu;
    // Drags in the menu are answered by the move rules; an accepted one is handed to the app.
    qel_core::list::set_reorder_handler(
        menu,
        std::make_shared<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t, std::uint64_t)>>(
            [weak](std::uint64_t from, std::uint64_t to) -> std::expected<std::uint64_t, std::string> {
                auto live = weak.lock();
                if (!live) return std::unexpected(std::string("the sidebar is gone"));
                NavColumns columns = live->snapshot_untracked();
                if (const auto* moves = std::get_if<NavReorderMoves>(&live->reorder)) {
                    ReorderResult result = check_reorder(columns.ids, columns.section_titles, moves->can_move,
                                                         moves->on_reorder, from, to);
                    if (const auto* refusal = std::get_if<Refusal>(&result)) {
                        return std::unexpected(refusal->reason);
                    }
                    return std::get<std::uint64_t>(result);
                }
                const auto& regroup = std::get<NavRegroupMoves>(live->reorder);
                RegroupResult result =
                    regroup_at(section_layout_from_columns(std::move(columns)), regroup.can_move, from, to);
                if (const auto* refusal = std::get_if<Refusal>(&result)) return std::unexpected(refusal->reason);
                if (const auto* move = std::get_if<RegroupMove>(&result); move && regroup.on_regroup) {
                    (*regroup.on_regroup)(*move);
                }
                return to;
            }));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [menu] { qel_core::list::remove_reorder_handler(menu); });
    return menu;
}

// The sections as collapsible top-level rows: a section the user collapsed keeps its key in
// `section_state`; every other section starts expanded.
NodeId mount_tree_form(const std::shared_ptr<SidebarShared>& shared, NavSidebar& sidebar, const NodeId& parent) {
    using Row = ListRowView;
    auto rows = *shared->rows;
    auto section_state = *sidebar.section_state;
    qel_reactive::Signal<std::set<std::string>> expanded(std::set<std::string>{});
    auto written = std::make_shared<std::optional<std::set<std::string>>>();
    qel_reactive::Effect([rows, section_state, expanded, written] {
        std::set<std::string> collapsed = section_state.get();
        std::set<std::string> open;
        for (const Row& row : rows.get()) {
            if (row.row_id || !row.key.starts_with(kHeaderPrefix)) continue;
            if (!collapsed.contains(row.key.substr(kHeaderPrefix.size()))) open.insert(row.key);
        }
        if (*written == open) return;
        *written = open;
        qel_reactive::untrack([&] { expanded.set(std::move(open)); });
    });

    structure::TreePiece<Row> tree;
    tree.rows_source = std::make_shared<const std::function<std::vector<Row>()>>([rows] { return rows.get(); });
    tree.row_key =
        std::make_shared<const std::function<std::string(const Row&)>>([](const Row& row) { return row.key; });
    tree.parent_key = std::make_shared<const std::function<std::optional<std::string>(const Row&)>>(
        [](const Row& row) { return row.row_id ? row.section_header_key : std::nullopt; });
    tree.cell_builder = std::make_shared<const std::function<BoxedPiece(const Row&, const std::string&)>>(
        [states = shared->row_states](const Row& row, const std::string&) {
            return two_line_row(qel_reactive::Signal<Row>(row), states);
        });
    tree.options.expanded_keys = expanded;
    tree.options.sections = true;
    auto toggled = sidebar.on_section_toggled;
    tree.options.on_expand = std::make_shared<const std::function<void(const std::string&, bool)>>(
        [section_state, toggled](const std::string& key, bool open) {
            if (!key.starts_with(kHeaderPrefix)) return;
            const std::string section = key.substr(kHeaderPrefix.size());
            std::set<std::string> collapsed = section_state.get_untracked();
            if (open) {
                collapsed.erase(section);
            } else {
                collapsed.insert(section);
            }
            section_state.set(std::move(collapsed));
            if (toggled) (*toggled)(section, open);
        });
    std::weak_ptr<SidebarShared> weak = shared;
    tree.options.on_select = std::make_shared<const std::function<void(const std::vector<std::string>&)>>(
        [weak, rows](const std::vector<std::string>& keys) {
            auto live = weak.lock();
            if (!live) return;
            for (const Row& row : rows.get_untracked()) {
                if (row.row_id && std::ranges::find(keys, row.key) != keys.end()) {
                    live->choose(*row.row_id, row.title);
                    return;
                }
            }
        });
    auto selection = shared->selection;
    tree.options.selected_keys = std::make_shared<const std::function<std::vector<std::string>()>>(
        [selection] { return std::vector<std::string>{std::string(kItemPrefix) + selection.get()}; });
    return structure::mount_tree(std::move(tree), parent);
}

// A flag the backend sends with an event, as a bool or a byte; `fallback` when it sends none.
bool sidebar_event_flag(const qel_core::NativeEvent& event, bool fallback) {
    if (const bool* flag = event.as<bool>()) return *flag;
    if (const auto* byte = event.as<std::uint8_t>()) return *byte != 0;
    return fallback;
}

// What the backend reports on the sidebar's own node: a route to open, a back gesture, and the
// sidebar folding to one column or unfolding.
void attach_sidebar_events(NodeId nav, const NavSidebar& sidebar,
                           std::shared_ptr<std::vector<std::function<void(std::uint8_t)>>> scope_back,
                           std::function<bool(bool)> gate_back) {
    qel_pieces::attach_handler(nav, [back_handlers = sidebar.back_handlers, collapsed = sidebar.collapsed,
                                     on_collapse = sidebar.on_collapse, scope_back = std::move(scope_back),
                                     gate_back = std::move(gate_back)](const qel_core::NativeEvent& event) {
        using qel_core::EventKind;
        switch (event.kind) {
            case EventKind::OpenRoute:
                if (const auto* route = event.as<std::string>()) qel_core::nav::navigate(*route);
                return;
            case EventKind::BackRequested: {
                const bool done = sidebar_event_flag(event, false);
                if (gate_back(done)) return;
                // A page of a stack that joined the sidebar is on top: it goes first.
                if (!scope_back->empty()) {
                    std::function<void(std::uint8_t)> page_back = scope_back->back();
                    page_back(done ? 1 : 0);
                    return;
                }
                const bool folded = collapsed.get_untracked();
                std::function<void(bool)> collapse;
                if (on_collapse) collapse = *on_collapse;
                if (back_handlers) {
                    // A copy: a handler may push or pop handlers while it runs.
                    const qel_piece_settings::BackHandlers handlers = *back_handlers;
                    handlers.back(done, folded, collapse);
                } else if (!done && folded && collapse) {
                    collapse(false);
                }
                return;
            }
            default:
                if (event.kind != kSidebarFlagEvent) return;
                collapsed.set(sidebar_event_flag(event, collapsed.get_untracked()));
                qel_core::tree::relayout();
                return;
        }
    });
}

// The search field of the sidebar's toolbar: its text and a chosen number go to the callbacks the
// toolbar's signals hold now, a submitted text to its submit callback.
void attach_toolbar_events(NodeId nav, const NavToolbar& toolbar) {
    qel_pieces::attach_handler(nav, [on_text = toolbar.on_text, on_number = toolbar.on_number,
                                     on_submit = toolbar.on_submit](const qel_core::NativeEvent& event) {
        if (event.kind == kSearchTextEvent) {
            const auto* text = event.as<std::string>();
            SearchTextCallback callback = on_text.get_untracked();
            if (text && callback) (*callback)(*text);
        } else if (event.kind == kSearchNumberEvent) {
            const auto* number = event.as<std::uint64_t>();
            if (!number || !on_number) return;
            if (SearchNumberCallback callback = on_number->get_untracked()) (*callback)(*number);
        } else if (event.kind == kSearchSubmitEvent) {
            const auto* text = event.as<std::string>();
            if (text && on_submit) (*on_submit)(*text);
        }
    });
}

// Where the backend switches the layout mode itself and reports it, the mode it reports is applied
// in place of one the sidebar would compute from the window's size.
void attach_mode_events(NodeId nav, std::weak_ptr<SidebarShared> weak) {
    qel_pieces::attach_handler(nav, [weak = std::move(weak)](const qel_core::NativeEvent& event) {
        if (event.kind != kNavModeEvent) return;
        std::optional<std::uint8_t> byte;
        if (const auto* mode = event.as<std::uint8_t>()) byte = *mode;
        if (const auto* mode = event.as<std::uint32_t>(); mode && *mode <= 255) byte = static_cast<std::uint8_t>(*mode);
        auto live = weak.lock();
        if (!byte || *byte > static_cast<std::uint8_t>(NavMode::StackedTall) || !live) return;
        qel_reactive::untrack([&] { apply_nav_mode(live->split, static_cast<NavMode>(*byte)); });
        qel_core::tree::relayout();
    });
}

void register_sidebar_stack(const std::shared_ptr<SidebarShared>& shared) {
    std::weak_ptr<SidebarShared> weak = shared;
    auto selection = shared->selection;
    auto find = [weak](const std::string& segment) -> std::optional<std::string> {
        auto live = weak.lock();
        if (!live) return std::nullopt;
        NavColumns columns = live->snapshot_untracked();
        auto found = std::find(columns.ids.begin(), columns.ids.end(), segment);
        if (found == columns.ids.end()) return std::nullopt;
        return *found;
    };
    qel_core::nav::StackSpec spec;
    spec.select = [selection, find](const std::string& segment) {
        if (segment.empty()) {
            selection.set(std::string());
            return true;
        }
        std::optional<std::string> id = find(segment);
        if (id) selection.set(*id);
        return id.has_value();
    };
    spec.back = [selection, weak](bool) {
        if (selection.get_untracked().empty()) return false;
        if (auto live = weak.lock(); live && back_closes_gate_first(live->split)) return true;
        selection.set(std::string());
        return true;
    };
    spec.name = [selection] { return selection.get_untracked(); };
    spec.push = [selection, find](const std::string& segment) {
        std::optional<std::string> id = find(segment);
        if (id) selection.set(*id);
        return id.has_value();
    };
    // Mounted means shown: a route of one segment may name one of its destinations.
    spec.is_active = [] { return true; };
    spec.segments = [selection] {
        std::string selected = selection.get_untracked();
        return selected.empty() ? std::vector<std::string>{} : std::vector<std::string>{selected};
    };
    const std::uint64_t serial = qel_core::nav::register_stack(std::move(spec));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial] { qel_core::nav::unregister_stack(serial); });
}

// The destinations, with the fixed pages taken out of their rows.
void fill_model(NavModel& model, NavSidebar& sidebar) {
    model.fallback_page = sidebar.fallback_page;
    for (auto& entry : sidebar.entries) {
        if (auto* item = std::get_if<NavItem>(&entry)) {
            if (item->page) model.fixed_pages[item->id] = std::exchange(item->page, nullptr);
            model.entries.emplace_back(std::move(*item));
        } else {
            model.entries.emplace_back(std::get<NavGenerator>(std::move(entry)));
        }
    }
}

// What the layout is chosen by: the sidebar's own settings, the backend's answers to the layout
// capabilities and the size classes of the window.
LayoutInput read_layout_input(const NavSidebar& sidebar, NodeId window) {
    LayoutInput input;
    input.layout_override = sidebar.layout_override;
    input.layout = sidebar.layout;
    Support* answers[] = {&input.side_by_side, &input.adaptive_modes, &input.collapsing_sidebar, &input.mode_events,
                          &input.gate_page};
    for (std::uint8_t i = 0; i < 5; ++i) {
        *answers[i] = qel_core::tree::supports(static_cast<std::uint8_t>(kFirstLayoutCapability + i));
    }
    input.size_classes = layout_size_classes(qel_core::ambient::size_classes_untracked(window));
    return input;
}

// The selection saved under the state key, unless a deep link decides what is shown.
void restore_saved_selection(NavSidebar& sidebar, const NavColumns& first) {
    if (!sidebar.state_key || qel_core::nav::has_initial_deep_link()) return;
    std::optional<std::string> saved = qel_core::nav::load_nav_state(*sidebar.state_key);
    if (saved && (saved->empty() || std::ranges::find(first.ids, *saved) != first.ids.end())) {
        sidebar.selection.set(*saved);
    }
}

// Whether the destination shown first passes the gate.
bool first_gate_outcome(const NavSidebar& sidebar, const LayoutInput& input, const NavColumns& first) {
    if (input.gate_page == Support::NotOffered || !sidebar.gate_predicate) return true;
    std::string asked = sidebar.selection.get_untracked();
    if (asked.empty() && !first.ids.empty()) asked = first.ids.front();
    if (asked.empty()) return true;
    return (*sidebar.gate_predicate)(asked);
}

// A gate page the backend shows as a page of its own frames each destination's page.
void frame_destinations(NavSplitState& split, NavSidebar& sidebar, const std::shared_ptr<NavModel>& model,
                        const NavColumns& first) {
    auto frame = std::make_shared<DestinationFrame>();
    frame->frame_captures = std::move(sidebar.frame_captures);
    frame->fixed_title = sidebar.fixed_title;
    frame->model = model;
    frame->gate_page = sidebar.gate_page;
    frame->scope = split.scope;
    frame->ids = first.ids;
    frame->titles = first.titles;
    frame->mode = split.mode_signal;
    frame->size_classes =
        std::make_shared<const std::function<LayoutSizeClasses()>>([window = qel_core::toolbar::owner_node()] {
            return layout_size_classes(qel_core::ambient::size_classes(window));
        });
    frame->gate_predicate = sidebar.gate_predicate;
    frame->sidebar_width = sidebar.sidebar_width;
    frame->gate = sidebar.gate;
    split.page_builder = std::make_shared<const std::function<BoxedPiece(const std::string&)>>(
        [frame = std::shared_ptr<const DestinationFrame>(std::move(frame))](const std::string& id) {
            return destination_frame(frame, id);
        });
}

// The detail pages' state: the mode the layout chose, and the gate.
void set_up_split(SidebarShared& shared, NavSidebar& sidebar, const LayoutInput& input, const LayoutChoice& layout,
                  bool gating, const std::shared_ptr<bool>& side_by_side) {
    NavSplitState& split = shared.split;
    split.model = shared.model;
    split.selection = shared.selection;
    split.page_owner_parent = shared.owner;
    split.scope = NavScope{shared.nav, shared.sizes, std::make_shared<std::vector<std::function<void(std::uint8_t)>>>(),
                           side_by_side, std::make_shared<std::uint64_t>(0)};
    split.mode = layout.mode;
    split.mode_signal = qel_reactive::Signal<NavMode>(layout.mode);
    split.gating = gating;
    split.gate_in_mode_one = gating && input.gate_page == Support::Partly;
    split.has_gate_page = sidebar.gate_page != nullptr;
    split.gate = sidebar.gate;
    split.gate_predicate = sidebar.gate_predicate;
    split.fixed_title = sidebar.fixed_title;
}

// The list and tree forms read the rows through a signal that changes only when a row shows
// something else.
void follow_rows_signal(SidebarShared& shared, const NavColumns& first) {
    shared.rows = qel_reactive::Signal<std::vector<ListRowView>>(nav_rows_from_model(first));
    auto cache = std::make_shared<std::optional<std::vector<ListRowView>>>();
    std::weak_ptr<NavModel> weak_model = shared.model;
    qel_reactive::Effect([weak_model, rows = *shared.rows, cache] {
        auto model_now = weak_model.lock();
        if (!model_now) return;
        std::vector<ListRowView> next = nav_rows_from_model(nav_group_rows(*model_now));
        if (*cache && (*cache)->size() == next.size() && nav_rows_equal(**cache, next, next.size())) return;
        qel_reactive::untrack([&] { rows.set(next); });
        *cache = std::move(next);
    });
}

// The element that shows the destinations, in the form chosen for them.
NodeId mount_destinations(const std::shared_ptr<SidebarShared>& shared, NavSidebar& sidebar,
                          const NavListChoice& choice, const NodeId& list_parent) {
    NodeId list;
    if (choice.form == NavListForm::List) {
        list = mount_list_form(shared, list_parent);
    } else if (choice.form == NavListForm::Tree) {
        list = mount_tree_form(shared, sidebar, list_parent);
    } else {
        list = mount_menu_form(shared, choice.menu_reorders, list_parent, sidebar);
        follow_menu_byte(list, sidebar);
    }
    qel_core::tree::set_element_id(list, choice.element_id);
    return list;
}

// The selection: the page beside the sidebar follows it, and the menu shows it.
void follow_selection(const std::shared_ptr<SidebarShared>& shared) {
    auto handled = std::make_shared<std::optional<std::string>>();
    qel_reactive::Effect([shared, handled] {
        std::string selected = shared->selection.get();
        if (*handled == selected) return;
        *handled = selected;
        qel_reactive::untrack([&] {
            select_destination(shared->split, selected);
            if (shared->menu_node) {
                qel_core::tree::update_props(
                    *shared->menu_node,
                    qel_core::AnyValue(nav_menu_select_update(shared->snapshot_untracked(), selected)), true);
            }
        });
    });
}

// After the rows changed: pages of destinations that left go, and so does a selection that is
// neither listed nor kept by the menu predicate; outside mode 1 the first row is then selected.
void repair_after_row_change(SidebarShared& live, const std::vector<std::string>& ids) {
    std::string selected = live.selection.get();
    const bool listed = std::ranges::find(ids, selected) != ids.end();
    const bool retained = !selected.empty() && !listed && live.menu_predicate && (*live.menu_predicate)(selected);
    std::vector<std::string> gone;
    for (const NavPageEntry& page : live.split.pages) {
        if (std::ranges::find(ids, page.id) == ids.end() && !(retained && page.id == selected)) {
            gone.push_back(page.id);
        }
    }
    for (const std::string& id : gone) drop_destination_page(live.split, id);
    if (!selected.empty() && !listed && !retained) {
        selected.clear();
        live.selection.set(selected);
    }
    if (live.split.mode != NavMode::Single && !ids.empty() && selected.empty()) live.selection.set(ids.front());
}

// The menu is told the new rows: only the rows that show something else when the rows, their
// sections and menus are the same ones.
void tell_menu_rows(SidebarShared& live, const NavColumns& columns, const std::optional<NavColumns>& last) {
    if (!live.menu_node || !last) return;
    std::optional<std::vector<std::size_t>> changed;
    if (last->ids == columns.ids && last->section_titles == columns.section_titles && last->menus == columns.menus) {
        changed.emplace();
        for (std::size_t i = 0; i < columns.ids.size(); ++i) {
            if (row_changed_at(columns, *last, i)) changed->push_back(i);
        }
    }
    qel_core::tree::update_props(
        *live.menu_node, qel_core::AnyValue(nav_menu_rows_update(columns, live.selection.get(), std::move(changed))),
        true);
}

// Row changes: the selection and the shown page are repaired, and the menu is told.
void follow_row_changes(const std::weak_ptr<SidebarShared>& weak, const qel_reactive::Signal<std::uint64_t>& revision) {
    auto last_columns = std::make_shared<std::optional<NavColumns>>();
    qel_reactive::Effect([weak, last_columns, revision] {
        auto live = weak.lock();
        if (!live) return;
        NavColumns columns = nav_group_rows(*live->model);
        if (*last_columns == columns) return;
        qel_reactive::untrack([&] {
            repair_after_row_change(*live, columns.ids);
            tell_menu_rows(*live, columns, *last_columns);
            revision.set(revision.get_untracked() + 1);
        });
        *last_columns = std::move(columns);
    });
}

// The selection is saved under the state key each time it changes.
void save_selection(const NavSidebar& sidebar) {
    if (!sidebar.state_key) return;
    auto handed = std::make_shared<std::optional<std::string>>();
    qel_reactive::Effect([selection = sidebar.selection, handed, key = *sidebar.state_key] {
        std::string selected = selection.get();
        if (*handed == selected) return;
        *handed = selected;
        qel_reactive::untrack([&] { qel_core::nav::save_nav_state(key, selected); });
    });
}

}  // namespace

NodeId build_nav_sidebar(NavSidebar sidebar, const NodeId& parent) {
    auto shared = std::make_shared<SidebarShared>();
    shared->owner = qel_reactive::current_owner();
    shared->selection = sidebar.selection;
    shared->reorder = sidebar.reorder;
    shared->menu_predicate = sidebar.menu_predicate;
    shared->row_states = sidebar.row_states;
    // Bumped by the rows follower each time it sends the rows; the row states are sent after it.
    qel_reactive::Signal<std::uint64_t> revision(std::uint64_t{0});
    shared->model = std::make_shared<NavModel>();
    fill_model(*shared->model, sidebar);

    const NodeId window = qel_core::toolbar::owner_node();
    const LayoutInput layout_input = read_layout_input(sidebar, window);
    const LayoutChoice layout = choose_layout(layout_input);

    const std::string title = text_get_untracked(sidebar.title);
    NavColumns first = shared->snapshot_untracked();
    // A gate page that is not a page of its own goes with each gated destination's page.
    const bool gating =
        layout_input.gate_page != Support::NotOffered && sidebar.gate_page && layout.secondary != NavMode::Stacked;
    restore_saved_selection(sidebar, first);
    const bool outcome = first_gate_outcome(sidebar, layout_input, first);

    // The pages stand beside the list while the mode is side by side; the flag follows the mode.
    auto side_by_side = std::make_shared<bool>(layout.mode == NavMode::SideBySide);
    auto column_cell = std::make_shared<std::optional<NodeId>>();
    qel_toolkit_gtk::NavSidebarRecord record;
    record.sidebar_width = sidebar.sidebar_width;
    record.title = title;
    record.header = sidebar.header;
    if (sidebar.toolbar) record.toolbar = convert_nav_toolbar(*sidebar.toolbar);
    record.automatic = !sidebar.layout_override;
    record.props_flag = sidebar.props_flag && sidebar.layout != NavLayout::Stacked;
    record.passes = outcome;
    record.secondary = static_cast<std::uint8_t>(layout.secondary);
    const NodeId nav = qel_core::tree::mount_element_with_layout(
        parent, "qel.nav", qel_core::AnyValue(sidebar_nav_props(std::move(record))),
        std::make_shared<qel_piece_settings::SettingsNavSplitLayout>(shared->sizes, side_by_side, column_cell), {},
        false);
    shared->nav = nav;
    // The backend's sidebar layout opens its list column at a width of its own: bring it to ours.
    qel_core::tree::update_props(nav, qel_core::AnyValue(sidebar_width_update(sidebar.sidebar_width)), false);
    set_up_split(*shared, sidebar, layout_input, layout, gating, side_by_side);
    NavSplitState& split = shared->split;
    split.outcome = outcome;
    if (sidebar.gate_page && !gating) frame_destinations(split, sidebar, shared->model, first);
    const NodeId column = mount_nav_page(nav, NavPageProps{title, false, NavColumn::Sidebar}, shared->sizes);
    *column_cell = column;
    std::weak_ptr<SidebarShared> weak_split = shared;
    if (sidebar.on_event) {
        qel_pieces::attach_handler(
            nav, [on_event = sidebar.on_event](const qel_core::NativeEvent& event) { (*on_event)(event); });
    }
    if (sidebar.toolbar) {
        mount_nav_toolbar(*sidebar.toolbar, nav);
        attach_toolbar_events(nav, *sidebar.toolbar);
    }
    attach_sidebar_events(nav, sidebar, split.scope.back_handlers, [weak_split](bool done) {
        auto live = weak_split.lock();
        return live && busy_back_closes_gate(live->split, done);
    });

    const NavListChoice choice = choose_list_form(sidebar.section_state.has_value(), sidebar.reorder,
                                                  qel_core::tree::supports(kListDragCapability));
    if (choice.form != NavListForm::Menu) follow_rows_signal(*shared, first);
    const SidebarColumn sidebar_column = mount_sidebar_column(column, sidebar.sidebar_header, sidebar.sidebar_footer);
    (void)mount_destinations(shared, sidebar, choice, sidebar_column.list_parent);
    if (sidebar_column.finish) sidebar_column.finish();

    if (gating) {
        split.passes = qel_reactive::Signal<bool>(outcome);
        mount_gate_page(split.scope, title, sidebar.gate_page, *split.passes, split.mode_signal, sidebar.gate);
        split.on_select = [weak_split](const std::string& id) {
            if (auto live = weak_split.lock()) refresh_gate_outcome(live->split, id);
        };
    }

    follow_selection(shared);
    create_gate_effects(std::shared_ptr<NavSplitState>(shared, &shared->split));
    std::weak_ptr<SidebarShared> weak = shared;
    follow_row_changes(weak, revision);

    if (shared->menu_node) {
        std::weak_ptr<SidebarShared> weak_ids = shared;
        follow_row_states(*shared->menu_node, sidebar.row_states, revision, [weak_ids] {
            auto live = weak_ids.lock();
            return live ? live->snapshot_untracked().ids : std::vector<std::string>{};
        });
    }
    // Only where the backend leaves the mode to the piece and nothing fixed it; a backend that
    // switches the mode itself reports it instead.
    if (layout_input.mode_events == Support::Partly) {
        attach_mode_events(nav, weak);
    } else if (layout_input.mode_events == Support::Native && !sidebar.layout_override &&
               layout_input.side_by_side == Support::Native) {
        follow_layout_mode(layout_input, window, nav, layout.mode, [weak](NavMode mode) {
            auto live = weak.lock();
            if (!live) return;
            // The detail pages change form with the mode: stacked pages are recorded or replayed.
            qel_reactive::untrack([&] { apply_nav_mode(live->split, mode); });
        });
    }

    if (sidebar.navigation) register_sidebar_stack(shared);
    save_selection(sidebar);
    return nav;
}

}  // namespace qel_pieces::nav
