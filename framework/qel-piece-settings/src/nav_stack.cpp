#include "qel_piece_settings/nav_stack.hpp"

#include <algorithm>
#include <utility>

#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/layouts.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_pieces/nav_support.hpp"
#include "qel_reactive/runtime.hpp"
#include "sidebar_menu_records.hpp"

namespace qel_pieces::nav {

PageKey page_from_segment(std::string_view segment) {
    if (segment == "about") return std::nullopt;
    return std::string(segment);
}

std::string page_segment(const PageKey& page) { return page ? *page : std::string("about"); }

std::vector<PageKey> pages_from_segments(const std::vector<std::string>& segments) {
    std::vector<PageKey> pages;
    pages.reserve(segments.size());
    for (const std::string& segment : segments) pages.push_back(page_from_segment(segment));
    return pages;
}

std::vector<std::string> segments_from_pages(const std::vector<PageKey>& pages) {
    std::vector<std::string> segments;
    segments.reserve(pages.size());
    for (const PageKey& page : pages) segments.push_back(page_segment(page));
    return segments;
}

namespace {

thread_local std::vector<NavScope> t_nav_scopes;
thread_local std::vector<NavGuard> t_nav_guards;

// Pops the scope it pushed, also when the build in between throws.
class NavScopeEntry {
public:
    explicit NavScopeEntry(NavScope scope) { t_nav_scopes.push_back(std::move(scope)); }
    ~NavScopeEntry() {
        if (!t_nav_scopes.empty()) t_nav_scopes.pop_back();
    }
    NavScopeEntry(const NavScopeEntry&) = delete;
    NavScopeEntry& operator=(const NavScopeEntry&) = delete;
};

class NavGuardEntry {
public:
    explicit NavGuardEntry(NavGuard guard) { t_nav_guards.push_back(std::move(guard)); }
    ~NavGuardEntry() {
        if (!t_nav_guards.empty()) t_nav_guards.pop_back();
    }
    NavGuardEntry(const NavGuardEntry&) = delete;
    NavGuardEntry& operator=(const NavGuardEntry&) = delete;
};

bool nav_guards_allow(const std::vector<NavGuard>& guards) {
    return std::ranges::all_of(guards, [](const NavGuard& guard) { return !guard || (*guard)(); });
}

// Registrations of nested navigation order after the ones they are built in: the scopes around
// the build and the covers the build lies in.
std::uint64_t nav_registration_order() {
    std::uint64_t order = t_nav_scopes.size();
    if (auto cover = qel_reactive::use_context<CoverContext>(qel_reactive::current_owner())) order += cover->depth;
    return order;
}

void send_nav_update(const NodeId& nav, NavUpdate update) {
    // The GTK page stack reads its own record for the shown page's new title.
    if (update.kind == NavUpdate::Kind::Title)
        qel_core::tree::update_props(nav, qel_core::AnyValue(nav_title_update(update.title)), false);
    qel_core::tree::update_props(nav, qel_core::AnyValue(std::move(update)), true);
}

struct NavStackPage {
    PageKey key;
    qel_reactive::OwnerKey owner;
    NodeId node;
};

struct StackShared;

// The back handler the stack pushes for each of its pages; the stack knows its own entries by it.
struct StackPageBack {
    const StackShared* stack = nullptr;
    std::weak_ptr<StackShared> live;
    void operator()(std::uint8_t flag) const;
};

struct StackShared {
    StackShared(NavStackSpec value, qel_reactive::OwnerKey built_under) : spec(std::move(value)), owner(built_under) {}

    NavStackSpec spec;
    qel_reactive::OwnerKey owner;
    std::weak_ptr<StackShared> self;
    // Standing alone, the scope of the stack's own node (its flag stays false, so stacks built in
    // its pages join it); joined, the enclosing piece's scope.
    NavScope scope{{},
                   make_page_sizes(),
                   std::make_shared<std::vector<std::function<void(std::uint8_t)>>>(),
                   std::make_shared<bool>(false),
                   std::make_shared<std::uint64_t>(0)};
    bool joined = false;
    qel_reactive::Signal<std::uint64_t> depth{std::uint64_t{0}};
    std::vector<NavStackPage> pages;
    // Pages the backend already took away itself: taken away here without telling it again.
    std::uint64_t skip = 0;
    // Whether the stack counts one busy use on its navigation piece.
    bool busy = false;

    std::string title_of(const PageKey& key) const {
        return spec.page_title ? (*spec.page_title)(key) : page_segment(key);
    }
    bool flag_of(const PageKey* key) const { return spec.page_flag && (*spec.page_flag)(key); }

    // Whether the innermost back handler of the navigation piece is one of this stack's pages.
    bool own_page_on_top() const {
        if (scope.back_handlers->empty()) return false;
        const auto* handler = scope.back_handlers->back().target<StackPageBack>();
        return handler != nullptr && handler->stack == this;
    }

    void pop() {
        std::vector<PageKey> path = spec.path.get_untracked();
        if (path.empty()) return;
        path.pop_back();
        spec.path.set(std::move(path));
    }
    void back() {
        if (spec.path.get_untracked().empty()) return;
        if (spec.back_guard && (*spec.back_guard)([this] { pop(); })) return;
        pop();
    }
    void page_back(std::uint8_t flag) {
        if (flag != 0) {
            ++skip;
            pop();
            return;
        }
        back();
    }

    void report_busy(bool now) {
        if (now == busy) return;
        busy = now;
        nav_busy_change(scope, now);
    }

    // Takes the top page off the navigation piece; answers its owner, the caller's to end.
    qel_reactive::OwnerKey unmount_top() {
        NavStackPage gone = std::move(pages.back());
        pages.pop_back();
        if (skip > 0) {
            --skip;
        } else {
            send_nav_update(scope.nav, NavUpdate{NavUpdate::Kind::PopPage, {}, false});
        }
        scope.sizes->borrow_mut()->erase(gone.node);
        qel_core::tree::remove_from_parent(gone.node);
        if (!scope.back_handlers->empty()) scope.back_handlers->pop_back();
        return gone.owner;
    }

    // Keeps the mounted pages equal to the path: pages past the common prefix go, new ones come.
    void follow(const std::vector<PageKey>& path) {
        std::size_t same = 0;
        while (same < pages.size() && same < path.size() && pages[same].key == path[same]) ++same;
        while (pages.size() > same) qel_reactive::dispose_owner(unmount_top());
        for (std::size_t i = same; i < path.size(); ++i) {
            const std::string title = title_of(path[i]);
            const bool flag = flag_of(&path[i]);
            NodeId node = mount_nav_page(scope.nav, NavPageProps{title, flag, NavColumn::Content}, scope.sizes);
            const qel_reactive::OwnerKey page_owner = qel_reactive::create_child_owner_of(owner);
            if (spec.page_content) {
                qel_reactive::with_owner(page_owner,
                                         [&] { build_in_nav_scope(scope, (*spec.page_content)(path[i]), node); });
            }
            send_nav_update(scope.nav, NavUpdate{NavUpdate::Kind::DetailHeader, title, flag});
            pages.push_back(NavStackPage{path[i], page_owner, node});
            scope.back_handlers->emplace_back(StackPageBack{this, self});
        }
        depth.set(path.size());
        if (spec.back_guard) report_busy(!pages.empty());
    }

    // A joined stack's pages live on the enclosing piece: they leave it when the stack's owner
    // ends (their owners end with it).
    void release_joined_pages() {
        if (!qel_core::tree::contains(scope.nav)) {
            pages.clear();
            return;
        }
        report_busy(false);
        while (!pages.empty()) unmount_top();
        qel_core::tree::relayout();
    }
};

void StackPageBack::operator()(std::uint8_t flag) const {
    if (auto stack = live.lock()) stack->page_back(flag);
}

NodeId mount_stack_node(StackShared& shared, const std::string& title, const NodeId& parent) {
    const NodeId nav = qel_core::tree::mount_element_with_layout(
        parent, "qel.nav", qel_core::AnyValue(nav_stack_props()),
        std::make_shared<qel_piece_settings::SettingsNavStackLayout>(shared.scope.sizes), {}, false);
    shared.scope.nav = nav;
    const NodeId root =
        mount_nav_page(nav, NavPageProps{title, shared.flag_of(nullptr), NavColumn::Content}, shared.scope.sizes);
    // The root page's items count only while it is on top, and only while the window's own scope
    // counts.
    qel_core::toolbar::Predicate outer = qel_core::toolbar::scope_predicate();
    auto depth = shared.depth;
    auto active = std::make_shared<const std::function<bool()>>(
        [depth, outer] { return depth.get() == 0 && (!outer || (*outer)()); });
    qel_core::toolbar::with_frame(qel_core::toolbar::ScopeFrame{root, qel_core::toolbar::current_scope(), active,
                                                                qel_core::toolbar::scope_style()},
                                  [&] {
                                      if (shared.spec.root_page)
                                          build_in_nav_scope(shared.scope, (*shared.spec.root_page)(), root);
                                      if (!shared.spec.toolbar.empty()) {
                                          qel_pieces::toolbar::mount_toolbar(root,
                                                                             std::exchange(shared.spec.toolbar, {}));
                                      }
                                  });
    return nav;
}

void attach_stack_events(const std::shared_ptr<StackShared>& shared) {
    std::weak_ptr<StackShared> weak = shared;
    qel_pieces::attach_handler(shared->scope.nav, [weak](const qel_core::NativeEvent& event) {
        auto live = weak.lock();
        if (!live) return;
        if (event.kind == qel_core::EventKind::OpenRoute) {
            if (const auto* route = event.as<std::string>()) qel_core::nav::navigate(*route);
        } else if (event.kind == qel_core::EventKind::BackRequested) {
            if (live->scope.back_handlers->empty()) return;
            std::function<void(std::uint8_t)> handler = live->scope.back_handlers->back();
            handler(nav_back_flag(event));
        }
    });
}

void register_stack_with_core(const std::shared_ptr<StackShared>& shared) {
    std::weak_ptr<StackShared> weak = shared;
    qel_core::nav::StackSpec stack;
    stack.select = [weak](const std::string& segment) {
        auto live = weak.lock();
        if (!live || !segment.empty() || live->spec.path.get_untracked().empty()) return false;
        live->spec.path.set({});
        return true;
    };
    // The guards in force where the stack was built decide whether it may go back.
    stack.back = [weak, guards = t_nav_guards](bool) {
        auto live = weak.lock();
        if (!live || live->spec.path.get_untracked().empty() || !nav_guards_allow(guards)) return false;
        live->back();
        return true;
    };
    stack.name = [weak] {
        auto live = weak.lock();
        if (!live) return std::string();
        std::vector<PageKey> path = live->spec.path.get_untracked();
        return path.empty() ? std::string() : page_segment(path.back());
    };
    stack.push = [weak](const std::string& segment) {
        auto live = weak.lock();
        if (!live) return false;
        std::vector<PageKey> path = live->spec.path.get_untracked();
        path.push_back(page_from_segment(segment));
        live->spec.path.set(std::move(path));
        return true;
    };
    stack.segments = [weak] {
        auto live = weak.lock();
        return live ? segments_from_pages(live->spec.path.get_untracked()) : std::vector<std::string>{};
    };
    // Registered only while the stack is built: its pages count in the route and take back.
    stack.is_active = [weak] { return !weak.expired(); };
    stack.order = nav_registration_order();
    const std::uint64_t serial = qel_core::nav::register_stack(std::move(stack));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial] { qel_core::nav::unregister_stack(serial); });
}

}  // namespace

NodeId build_nav_stack(NavStackSpec spec, const NodeId& parent) {
    auto shared = std::make_shared<StackShared>(std::move(spec), qel_reactive::current_owner());
    shared->self = shared;
    NavStackSpec& s = shared->spec;
    const std::string title = text_get_untracked(s.title);
    if (s.depth) {
        shared->depth = *s.depth;
    } else {
        s.depth = shared->depth;
    }
    shared->depth.set(0);

    // A route saved under the state key replaces the path, unless a deep link decides.
    if (s.state_key && !qel_core::nav::has_initial_deep_link()) {
        if (std::optional<std::string> saved = qel_core::nav::load_nav_state(*s.state_key)) {
            s.path.set(pages_from_segments(qel_core::nav::parse_route(*saved).segments));
        }
    }

    // Built inside a page of another navigation piece that lets nested stacks join it: the pages
    // go to that piece, and the root content is built in place.
    std::optional<NavScope> enclosing = current_nav_scope();
    shared->joined = enclosing && enclosing->flag && !*enclosing->flag;
    NodeId answer;
    if (shared->joined) {
        shared->scope = *enclosing;
        if (s.root_page) answer = build_in_nav_scope(shared->scope, (*s.root_page)(), parent);
        if (!s.toolbar.empty()) qel_pieces::toolbar::mount_toolbar(std::nullopt, std::exchange(s.toolbar, {}));
    } else {
        answer = mount_stack_node(*shared, title, parent);
    }

    auto seen = std::make_shared<std::optional<std::vector<PageKey>>>();
    qel_reactive::Effect([shared, seen] {
        std::vector<PageKey> path = shared->spec.path.get();
        if (*seen == path) return;
        qel_reactive::untrack([&] {
            shared->follow(path);
            // The pages that came are laid out at once, so they never show unplaced.
            qel_core::tree::relayout();
        });
        *seen = std::move(path);
    });

    // The title of the top page, sent when it changes while one of this stack's pages is on top
    // (a page shown over it keeps its own title).
    auto last_title = std::make_shared<std::optional<std::optional<std::string>>>();
    qel_reactive::Effect([shared, last_title] {
        std::vector<PageKey> path = shared->spec.path.get();
        std::optional<std::string> top;
        qel_reactive::untrack([&] {
            if (!path.empty()) top = shared->title_of(path.back());
        });
        if (*last_title && **last_title == top) return;
        *last_title = top;
        if (top) {
            qel_reactive::untrack([&] {
                if (shared->own_page_on_top())
                    send_nav_update(shared->scope.nav, {NavUpdate::Kind::Title, *top, false});
            });
        }
    });

    // A root title that changes is shown while the root page is on top.
    if (!shared->joined && s.title.is_dynamic()) {
        // Filled with the title the root page was mounted with: the creation run sends nothing.
        auto last_root = std::make_shared<std::optional<std::pair<std::string, bool>>>(
            std::pair<std::string, bool>{qel_reactive::untrack([&] { return text_get(shared->spec.title); }), true});
        qel_reactive::Effect([shared, last_root] {
            std::pair<std::string, bool> now{text_get(shared->spec.title), shared->spec.path.get().empty()};
            if (*last_root == now) return;
            *last_root = now;
            if (!now.second) return;
            qel_reactive::untrack([&] {
                send_nav_update(shared->scope.nav, {NavUpdate::Kind::Title, now.first, false});
            });
        });
    }

    if (s.state_key) {
        auto handed = std::make_shared<std::optional<std::string>>();
        qel_reactive::Effect([shared, handed, key = *s.state_key] {
            std::string route = qel_core::nav::format_route(segments_from_pages(shared->spec.path.get()), {});
            if (*handed == route) return;
            *handed = route;
            qel_reactive::untrack([&] { qel_core::nav::save_nav_state(key, route); });
        });
    }

    if (shared->joined) {
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [shared] { shared->release_joined_pages(); });
    } else {
        attach_stack_events(shared);
    }
    register_stack_with_core(shared);
    return answer;
}

std::optional<NavScope> current_nav_scope() {
    if (t_nav_scopes.empty()) return std::nullopt;
    return t_nav_scopes.back();
}

std::size_t nav_scope_depth() { return t_nav_scopes.size(); }

NodeId build_in_nav_scope(NavScope scope, BoxedPiece piece, const NodeId& target) {
    NavScopeEntry entry(std::move(scope));
    return qel_pieces::build(std::move(piece), target);
}

NodeId build_with_nav_guard(NavGuard guard, NavScope scope, BoxedPiece piece, const NodeId& target) {
    NavGuardEntry entry(std::move(guard));
    return build_in_nav_scope(std::move(scope), std::move(piece), target);
}

std::size_t nav_guard_depth() { return t_nav_guards.size(); }

void nav_busy_change(const NavScope& scope, bool busy) {
    if (!scope.busy) return;
    qel_pieces::nav::busy_change(BusyNode{scope.nav, scope.busy}, busy);
}

namespace {

struct PresentedShared {
    PresentedPage page;
    NavScope scope;
    qel_reactive::OwnerKey owner;
    std::optional<bool> handled;
    std::optional<std::pair<qel_reactive::OwnerKey, NodeId>> shown;
    // Pages the backend already took away itself: taken away here without telling it again.
    std::uint64_t skip = 0;

    std::string title_now() const {
        return page.live_title ? qel_pieces::text_get_untracked(*page.live_title) : page.title;
    }

    void mount(const std::weak_ptr<PresentedShared>& weak) {
        const std::string title = title_now();
        NodeId node = mount_nav_page(scope.nav, NavPageProps{title, page.page_flag, NavColumn::Content}, scope.sizes);
        scope.back_handlers->emplace_back([weak](std::uint8_t flag) {
            if (auto live = weak.lock()) live->close(flag);
        });
        const qel_reactive::OwnerKey page_owner = qel_reactive::create_child_owner_of(owner);
        if (page.content) {
            qel_reactive::with_owner(page_owner, [&] { build_in_nav_scope(scope, (*page.content)(), node); });
        }
        qel_core::tree::update_props(
            scope.nav, qel_core::AnyValue(NavUpdate{NavUpdate::Kind::DetailHeader, title, page.page_flag}), true);
        shown = std::pair{page_owner, node};
    }

    void take_away() {
        if (!shown) return;
        auto [page_owner, node] = *shown;
        shown.reset();
        qel_reactive::dispose_owner(page_owner);
        if (skip > 0) {
            --skip;
        } else if (qel_core::tree::contains(scope.nav)) {
            qel_core::tree::update_props(scope.nav, qel_core::AnyValue(NavUpdate{NavUpdate::Kind::PopPage, {}, false}),
                                         true);
        }
        if (!scope.back_handlers->empty()) scope.back_handlers->pop_back();
        scope.sizes->borrow_mut()->erase(node);
        if (qel_core::tree::contains(node)) qel_core::tree::remove_from_parent(node);
    }

    void close(std::uint8_t flag) {
        if (flag != 0) ++skip;
        page.shown.set(false);
    }
};

}  // namespace

void register_presented_page(PresentedPage page, NavScope scope) {
    auto shared = std::make_shared<PresentedShared>(
        PresentedShared{std::move(page), std::move(scope), qel_reactive::current_owner(), {}, {}, 0});
    std::weak_ptr<PresentedShared> weak = shared;

    qel_reactive::Effect([shared, weak] {
        const bool now = shared->page.shown.get();
        if (shared->handled == now) return;
        shared->handled = now;
        qel_reactive::untrack([&] {
            if (now && !shared->shown) shared->mount(weak);
            if (!now) shared->take_away();
        });
    });

    auto last_title = std::make_shared<std::optional<std::string>>();
    // Only a shown page's title goes to the bar: a hidden one would cover the title of the page
    // underneath.
    qel_reactive::Effect([shared, last_title] {
        if (!shared->page.shown.get()) {
            last_title->reset();
            return;
        }
        std::string title =
            shared->page.live_title ? qel_pieces::text_get(*shared->page.live_title) : shared->page.title;
        if (*last_title == title) return;
        *last_title = title;
        qel_reactive::untrack([&] {
            send_nav_update(shared->scope.nav, NavUpdate{NavUpdate::Kind::Title, title, false});
        });
    });

    qel_core::nav::StackSpec stack;
    stack.select = [weak](const std::string& segment) {
        auto live = weak.lock();
        if (!live || !segment.empty() || !live->page.shown.get_untracked()) return false;
        live->page.shown.set(false);
        return true;
    };
    stack.back = [weak, guards = t_nav_guards](bool) {
        auto live = weak.lock();
        if (!live || !live->page.shown.get_untracked() || !nav_guards_allow(guards)) return false;
        live->page.shown.set(false);
        return true;
    };
    stack.is_active = [weak] { return !weak.expired(); };
    stack.order = nav_registration_order();
    const std::uint64_t serial = qel_core::nav::register_stack(std::move(stack));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial, shared] {
        qel_core::nav::unregister_stack(serial);
        shared->take_away();
    });
}

}  // namespace qel_pieces::nav
