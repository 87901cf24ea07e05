#pragma once
// The navigation sidebar: a column of destinations, grouped in sections, beside the page of the
// selected one. The sidebar keeps no rows of its own: every time it needs them it takes a snapshot
// of its model (fixed rows and generators), resolving every text, so an effect that takes one
// follows every text and generator it read. The rows are shown as a navigation menu element, as a
// list piece whose drags are checked by the move rules, or as a tree with collapsible sections.

#include "qel_piece_settings/nav_rules.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_piece_settings/list_piece.hpp"
#include "qel_piece_settings/sidebar_regions.hpp"
#include "qel_piece_settings/view_events.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/text.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_spec/color.hpp"
#include "qel_toolkit_gtk/navigation.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace qel_pieces::nav {

using PageBuilder = std::shared_ptr<const std::function<BoxedPiece()>>;

struct NavSection {
    std::optional<std::string> key;
    Text title;
};

struct NavItem {
    std::string id;
    Text title;
    std::optional<std::string> icon;
    std::optional<qel_spec::Rgba> icon_tint;
    std::optional<Text> subtitle;
    std::optional<std::string> badge;
    std::optional<qel_spec::Rgba> badge_tint;
    std::optional<NavSection> section;
    std::vector<qel_core::menu::MenuItem> menu;
    PageBuilder page;
    bool page_flag = false;

    static NavItem make(std::string id, Text title);
    NavItem with_icon(std::string name) &&;
    NavItem with_page(PageBuilder builder) &&;
    NavItem with_section(NavSection start) &&;
};

using NavGenerator = std::shared_ptr<const std::function<std::vector<NavItem>()>>;
// A fixed row (its page builder moved to the model's fixed pages) or a generator.
using NavEntry = std::variant<NavItem, NavGenerator>;

struct NavModel {
    std::map<std::string, PageBuilder> fixed_pages;
    std::vector<NavEntry> entries;
    qel::BorrowCell<std::map<std::string, PageBuilder>> generated_pages{
        "qel-pieces: generated sidebar pages already borrowed"};
    std::shared_ptr<const std::function<BoxedPiece(const std::string&)>> fallback_page;
};

// One snapshot of the rows as parallel columns, all texts resolved.
struct NavColumns {
    std::vector<std::string> ids;
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> icons;
    std::vector<std::optional<std::string>> subtitles;
    std::vector<std::optional<std::string>> badges;
    std::vector<std::optional<qel_spec::Rgba>> badge_tints;
    std::vector<std::optional<std::string>> section_titles;
    std::vector<std::optional<std::string>> section_keys;
    std::vector<std::optional<qel_spec::Rgba>> icon_tints;
    std::vector<std::vector<qel_core::menu::MenuItem>> menus;
    friend bool operator==(const NavColumns&, const NavColumns&) = default;
};

// Takes a snapshot (tracked by whatever observer runs); registers the pages of generated rows.
NavColumns nav_group_rows(NavModel& model);
void push_columns(NavColumns& columns, const NavItem& row);
SectionLayout section_layout_from_columns(NavColumns columns);
std::vector<ListRowView> nav_rows_from_model(NavColumns columns);
bool nav_rows_equal(const std::vector<ListRowView>& a, const std::vector<ListRowView>& b, std::size_t n);
// Whether row `index` shows another title, icon, icon tint, subtitle, badge or badge tint.
bool row_changed_at(const NavColumns& now, const NavColumns& shown, std::size_t index);
// The builder of a destination's page: its fixed page, a generated row's page, else the fallback.
PageBuilder page_for(NavModel& model, const std::string& id);
// Whether the row with that id (a fixed row, else a generated one; generators run untracked) has
// its page flag set.
bool page_flag_of(NavModel& model, const std::string& id);

// --- layout ------------------------------------------------------------------------------------

struct LayoutInput {
    std::optional<NavMode> layout_override;
    NavLayout layout = NavLayout::SideBySide;
    // Backend answers to the five layout capabilities (34 to 38), in order: the sidebar beside
    // its pages, the adaptive modes, a sidebar that collapses over its page, mode changes the
    // backend reports itself, and the gate page.
    qel_core::tree::Support side_by_side = qel_core::tree::Support::Native;
    qel_core::tree::Support adaptive_modes = qel_core::tree::Support::Native;
    qel_core::tree::Support collapsing_sidebar = qel_core::tree::Support::NotOffered;
    qel_core::tree::Support mode_events = qel_core::tree::Support::NotOffered;
    qel_core::tree::Support gate_page = qel_core::tree::Support::Native;
    // Size classes of the toolbar owner node.
    LayoutSizeClasses size_classes;
};
struct LayoutChoice {
    NavMode mode = NavMode::SideBySide;
    // The secondary presentation of the nav props.
    NavMode secondary = NavMode::SideBySide;
    friend bool operator==(const LayoutChoice&, const LayoutChoice&) = default;
};
LayoutChoice choose_layout(const LayoutInput& input);

// --- the piece -----------------------------------------------------------------------------------

struct NavReorderMoves {
    CanMove can_move;
    OnReorder on_reorder;
};
struct NavRegroupMoves {
    CanMove can_move;
    std::shared_ptr<const std::function<void(const RegroupMove&)>> on_regroup;
};
struct NavReorderDisabled {};
using NavReorder = std::variant<NavReorderMoves, NavRegroupMoves, NavReorderDisabled>;

// Which element shows the destinations.
enum class NavListForm : std::uint8_t { Menu = 0, List = 1, Tree = 2 };
struct NavListChoice {
    NavListForm form = NavListForm::Menu;
    // Whether the menu form keeps the reorder configuration.
    bool menu_reorders = false;
    std::string element_id;
    friend bool operator==(const NavListChoice&, const NavListChoice&) = default;
};
// By the section state, the reorder configuration and the backend's answer to the list-drag
// capability (`c20`).
NavListChoice choose_list_form(bool has_section_state, const NavReorder& reorder, qel_core::tree::Support c20);

// Events the backend reports on the sidebar's node and its menu's, beyond the core's named ones:
// the layout mode it switched to (a mode byte), the search field's text, a chosen number and a
// submitted text, the sidebar folding to one column or unfolding (a flag), a regroup dropped in
// the menu (four words) and the menu asking for its request to be run.
inline constexpr qel_core::EventKind kNavModeEvent = static_cast<qel_core::EventKind>(34);
inline constexpr qel_core::EventKind kSearchTextEvent = static_cast<qel_core::EventKind>(46);
inline constexpr qel_core::EventKind kSearchNumberEvent = static_cast<qel_core::EventKind>(47);
inline constexpr qel_core::EventKind kSidebarFlagEvent = static_cast<qel_core::EventKind>(48);
inline constexpr qel_core::EventKind kSearchSubmitEvent = static_cast<qel_core::EventKind>(49);
inline constexpr qel_core::EventKind kMenuRegroupEvent = static_cast<qel_core::EventKind>(55);
inline constexpr qel_core::EventKind kMenuRequestEvent = static_cast<qel_core::EventKind>(57);

// The payload of a regroup dropped in the menu, in order: whether a landing row is given, the
// landing row, the moved row and the first row of the section it goes to.
using MenuRegroupWords = std::array<std::uint64_t, 4>;

using SearchTextCallback = std::shared_ptr<const std::function<void(const std::string&)>>;
using SearchNumberCallback = std::shared_ptr<const std::function<void(std::uint64_t)>>;

// The sidebar's toolbar: items in the bar, and the search field it carries. The callbacks of the
// text and of a chosen number (a scope, say) are held in signals so that the app may swap them
// while the sidebar lives; the submit callback is fixed.
struct NavToolbar {
    std::vector<toolbar::ToolbarItem> items;
    qel_reactive::Signal<SearchTextCallback> on_text;
    std::optional<qel_reactive::Signal<SearchNumberCallback>> on_number;
    SearchTextCallback on_submit;

    explicit NavToolbar(qel_reactive::Signal<SearchTextCallback> text) : on_text(std::move(text)) {}
};

// The toolbar as the navigation element is told of it.
qel_toolkit_gtk::NavToolbarProps convert_nav_toolbar(const NavToolbar& toolbar);
// Puts the toolbar's items in the bar for the navigation element `nav`, kept current until the
// current owner ends.
void mount_nav_toolbar(NavToolbar& toolbar, NodeId nav);

struct NavSidebar {
    NavReorder reorder = NavReorderDisabled{};
    std::vector<std::variant<NavItem, NavGenerator>> entries;
    Text title;
    std::optional<std::string> state_key;
    qel_reactive::Signal<std::string> selection;
    std::shared_ptr<const std::function<bool(const std::string&)>> menu_predicate;
    std::optional<qel_reactive::Signal<std::set<std::string>>> section_state;
    std::shared_ptr<const std::function<void(const std::string&, bool)>> on_section_toggled;
    std::shared_ptr<const std::function<BoxedPiece(const std::string&)>> fallback_page;
    double sidebar_width = 300;
    // The sidebar takes part in the core's navigation (routes, back).
    bool navigation = false;
    NavLayout layout = NavLayout::SideBySide;
    std::optional<NavMode> layout_override;
    // Back gestures on the sidebar go to the innermost of these handlers (pages push their own).
    std::shared_ptr<qel_piece_settings::BackHandlers> back_handlers;
    // Whether the backend shows the sidebar folded to one column; it reports changes itself.
    qel_reactive::Signal<bool> collapsed{false};
    // Called with false when a back gesture on the folded sidebar should show the list again.
    std::shared_ptr<const std::function<void(bool)>> on_collapse;
    // Handed to the navigation element as given.
    std::optional<qel_toolkit_gtk::NavHeader> header;
    // The bar's items and its search field.
    std::optional<NavToolbar> toolbar;
    // Passed to the navigation element unless the layout is always stacked.
    bool props_flag = true;
    // Content in front of the destinations the gate predicate marks (every one without a
    // predicate). Unless the backend shows it as a page of its own, it is shown with the page of
    // each gated destination; with a gate binding, the destination's page is presented over it
    // while the binding reads true.
    std::shared_ptr<const std::function<BoxedPiece()>> gate_page;
    std::shared_ptr<const std::function<bool(const std::string&)>> gate_predicate;
    std::optional<qel_reactive::Signal<bool>> gate;
    // The title of a gated destination's page while it is presented.
    std::optional<Text> fixed_title;
    // Toolbar items of a gated page shown in a navigation element of its own.
    std::vector<toolbar::ToolbarItem> frame_captures;
    // Progress shown beside destinations; asked again after every change of the rows.
    RowStatesSource row_states;
    // Built once, above and below the list.
    std::shared_ptr<const std::function<BoxedPiece()>> sidebar_header;
    std::shared_ptr<const std::function<BoxedPiece()>> sidebar_footer;
    // Told of every event the backend reports on the sidebar's navigation node.
    std::shared_ptr<const std::function<void(const qel_core::NativeEvent&)>> on_event;
    // A byte for the menu form's native menu, sent again whenever the function answers another.
    std::optional<std::uint8_t> menu_byte;
    std::shared_ptr<const std::function<std::uint8_t()>> menu_byte_fn;
    // The menu form's request: the backend asks for it, and it runs while the state reads false;
    // the menu is then sent the state as its byte.
    std::variant<bool, std::shared_ptr<const std::function<bool()>>> menu_state = false;
    std::shared_ptr<const std::function<void()>> on_menu_request;

    explicit NavSidebar(qel_reactive::Signal<std::string> selected) : selection(std::move(selected)) {}
    NavSidebar row(NavItem item) &&;
};

// Builds the sidebar under `parent` and answers its "qel.nav" node.
NodeId build_nav_sidebar(NavSidebar sidebar, const NodeId& parent);

// The destination id of the first row with that key; none for a header or an unknown key.
std::optional<std::string> destination_of_key(const std::vector<ListRowView>& rows, const std::string& key);

}  // namespace qel_pieces::nav
