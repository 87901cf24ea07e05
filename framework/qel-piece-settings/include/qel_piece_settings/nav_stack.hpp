#pragma once
// The navigation stack: a root page with further pages pushed over it. The pushed pages are a path
// (a signal of page keys, bottom first); the stack keeps its mounted pages equal to the path,
// publishes it to the core's navigation as route segments, and saves and restores it under a state
// key. A page key is a settings group id, "page:" and a page name, or none for the About page,
// whose route segment is "about". A stack built inside a page of another navigation piece joins
// that piece (its pages go to the piece's node and back handlers) unless the piece asks nested
// stacks to stand alone.

#include "qel_pieces/toolbar.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_localization_ui {
struct LocalizedText;
}
namespace qel_piece_settings {
class SettingsState;
}

namespace qel_pieces::nav {

using PageKey = std::optional<std::string>;

// "about" (exactly) reads back as the About page; any other segment, the empty one included, as
// the page of that id.
PageKey page_from_segment(std::string_view segment);
std::string page_segment(const PageKey& page);
std::vector<PageKey> pages_from_segments(const std::vector<std::string>& segments);
std::vector<std::string> segments_from_pages(const std::vector<PageKey>& pages);

// Sent to the stack's "qel.nav" node as the pages change.
struct NavUpdate {
    // ShowPage brings the stacked page at `index` to the top. DetailShown (in `flag`) says whether
    // a gated destination is shown in place of the sidebar's gate page; SidebarShown (in `flag`)
    // whether the selected destination passes the gate.
    enum class Kind : std::uint8_t {
        Title = 0,
        DetailHeader = 1,
        PopPage = 2,
        ShowPage = 3,
        DetailShown = 4,
        SidebarShown = 5
    };
    Kind kind = Kind::Title;
    std::string title;
    bool flag = false;
    std::uint64_t index = 0;
    friend bool operator==(const NavUpdate&, const NavUpdate&) = default;
};

struct NavStackSpec {
    // Items of the root page: shown while no page is pushed over it.
    std::vector<toolbar::ToolbarItem> toolbar;
    // Title of the root page; a dynamic one retitles the bar while the root page is on top.
    Text title;
    std::optional<std::string> state_key;
    qel_reactive::Signal<std::vector<PageKey>> path;
    std::shared_ptr<const std::function<BoxedPiece()>> root_page;
    std::shared_ptr<const std::function<BoxedPiece(const PageKey&)>> page_content;
    std::shared_ptr<const std::function<std::string(const PageKey&)>> page_title;
    // Asked with none for the root page.
    std::shared_ptr<const std::function<bool(const PageKey*)>> page_flag;
    // Answers true to take the back action over (it is handed the pop). With a guard, the stack
    // counts as busy on its navigation piece while any page is pushed.
    std::shared_ptr<const std::function<bool(const std::function<void()>&)>> back_guard;
    // The number of pushed pages, written by the stack; the build creates the signal when none is
    // given.
    std::optional<qel_reactive::Signal<std::uint64_t>> depth;

    NavStackSpec(qel_reactive::Signal<std::vector<PageKey>> pages,
                 std::shared_ptr<const std::function<BoxedPiece()>> root)
        : path(std::move(pages)), root_page(std::move(root)) {}

    NavStackSpec with_title(Text text) &&;
    // A title looked up in the catalogs on every read, so it follows the language.
    NavStackSpec with_localized_title(qel_localization_ui::LocalizedText key) &&;
    // Pages of the settings: About for none, a named page for "page:" keys, else a group's page.
    NavStackSpec with_page_content(std::shared_ptr<qel_piece_settings::SettingsState> state) &&;
};

// Builds the stack under `parent` and answers its "qel.nav" node, or, joined to an enclosing
// navigation piece, the node of its root content.
NodeId build_nav_stack(NavStackSpec spec, const NodeId& parent);

// The navigation piece whose page is being built, as pieces built inside the page see it: its
// "qel.nav" node, its page sizes, its back handlers (the last one answers a back request on the
// node), a flag (true while nested stacks must stand alone) and its busy count.
struct NavScope {
    NodeId nav;
    PageSizes sizes;
    std::shared_ptr<std::vector<std::function<void(std::uint8_t)>>> back_handlers;
    std::shared_ptr<bool> flag;
    std::shared_ptr<std::uint64_t> busy;
};

// The innermost scope of this thread; none outside every navigation page build.
std::optional<NavScope> current_nav_scope();
std::size_t nav_scope_depth();
// Builds the piece into `target` with the scope pushed; the scope is popped again also when the
// build throws.
NodeId build_in_nav_scope(NavScope scope, BoxedPiece piece, const NodeId& target);

// Asked before a navigation stack goes back; false keeps it where it is.
using NavGuard = std::shared_ptr<const std::function<bool()>>;
// As `build_in_nav_scope`, with the guard in force for every stack registered while the piece is
// built: those stacks go back only while it (and every enclosing guard) allows it.
NodeId build_with_nav_guard(NavGuard guard, NavScope scope, BoxedPiece piece, const NodeId& target);
std::size_t nav_guard_depth();

// One more piece of busy work on the scope's navigation piece (true) or one finished (false);
// the piece's node hears only of the passes between idle and busy.
void nav_busy_change(const NavScope& scope, bool busy);

// A page shown over a navigation piece while its binding reads true. Back (from the backend, the
// core's back or the page's own back request) writes false through the binding.
struct PresentedPage {
    std::string title;
    // Followed while present, in place of `title`.
    std::optional<Text> live_title;
    qel_reactive::Signal<bool> shown;
    std::shared_ptr<const std::function<BoxedPiece()>> content;
    // Handed to the backend with the page and its header.
    bool page_flag = false;
};

// Mounts and takes away the page as the binding changes, and registers it with the core's
// navigation (no route segment of its own) until the current owner ends.
void register_presented_page(PresentedPage page, NavScope scope);

}  // namespace qel_pieces::nav
