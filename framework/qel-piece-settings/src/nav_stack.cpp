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
#include "qel_reactive/runtime.hpp"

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

struct NavStackPage {
    PageKey key;
    qel_reactive::OwnerKey owner;
    NodeId node;
};

struct StackShared {
    StackShared(NavStackSpec value, qel_reactive::OwnerKey built_under) : spec(std::move(value)), owner(built_under) {}

    NavStackSpec spec;
    NodeId nav;
    qel_reactive::OwnerKey owner;
    PageSizes sizes = make_page_sizes();
    std::vector<NavStackPage> pages;
    // Pages the backend already took away itself: taken away here without telling it again.
    std::uint64_t skip = 0;
    // The last entry answers a back request; one per mounted page, and one per presented page
    // shown over the stack.
    std::shared_ptr<std::vector<std::function<void(std::uint8_t)>>> back_handlers =
        std::make_shared<std::vector<std::function<void(std::uint8_t)>>>();
    std::shared_ptr<bool> stands_alone = std::make_shared<bool>(false);
    std::shared_ptr<std::uint64_t> busy = std::make_shared<std::uint64_t>(0);

    NavScope scope() const { return NavScope{nav, sizes, back_handlers, stands_alone, busy}; }

    std::string title_of(const PageKey& key) const {
        return spec.page_title ? (*spec.page_title)(key) : page_segment(key);
    }
    bool flag_of(const PageKey* key) const { return spec.page_flag && (*spec.page_flag)(key); }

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

    // Keeps the mounted pages equal to the path: pages past the common prefix go, new ones come.
    void follow(const std::vector<PageKey>& path) {
        std::size_t same = 0;
        while (same < pages.size() && same < path.size() && pages[same].key == path[same]) ++same;
        while (pages.size() > same) {
            NavStackPage gone = std::move(pages.back());
            pages.pop_back();
            if (skip > 0) {
                --skip;
            } else {
                qel_core::tree::update_props(nav, qel_core::AnyValue(NavUpdate{NavUpdate::Kind::PopPage, {}, false}),
                                             true);
            }
            qel_reactive::dispose_owner(gone.owner);
            sizes->borrow_mut()->erase(gone.node);
            qel_core::tree::remove_from_parent(gone.node);
            if (!back_handlers->empty()) back_handlers->pop_back();
        }
        for (std::size_t i = same; i < path.size(); ++i) {
            const std::string title = title_of(path[i]);
            const bool flag = flag_of(&path[i]);
            NodeId node = mount_nav_page(nav, NavPageProps{title, static_cast<std::uint8_t>(flag ? 1 : 0), 2}, sizes);
            const qel_reactive::OwnerKey page_owner = qel_reactive::create_child_owner_of(owner);
            if (spec.page_content) {
                qel_reactive::with_owner(page_owner,
                                         [&] { build_in_nav_scope(scope(), (*spec.page_content)(path[i]), node); });
            }
            qel_core::tree::update_props(nav, qel_core::AnyValue(NavUpdate{NavUpdate::Kind::DetailHeader, title, flag}),
                                         true);
            pages.push_back(NavStackPage{path[i], page_owner, node});
            back_handlers->emplace_back([this](std::uint8_t f) { page_back(f); });
        }
    }
};

}  // namespace

NodeId build_nav_stack(NavStackSpec spec, const NodeId& parent) {
    auto shared = std::make_shared<StackShared>(std::move(spec), qel_reactive::current_owner());
    NavStackSpec& s = shared->spec;
    const std::string title = text_get_untracked(s.title);

    // A route saved under the state key replaces the path, unless a deep link decides.
    if (s.state_key && !qel_core::nav::has_initial_deep_link()) {
        if (std::optional<std::string> saved = qel_core::nav::load_nav_state(*s.state_key)) {
            s.path.set(pages_from_segments(qel_core::nav::parse_route(*saved).segments));
        }
    }

    NavProps props;
    props.sidebar_width = 0;
    props.title = title;
    props.automatic = 0;
    props.props_flag = 0;
    props.passes = 1;
    props.secondary = 1;
    const NodeId nav = qel_core::tree::mount_element_with_layout(
        parent, "qel.nav", qel_core::AnyValue(props),
        std::make_shared<qel_piece_settings::SettingsNavStackLayout>(shared->sizes), {}, false);
    shared->nav = nav;
    const NodeId root = mount_nav_page(
        nav, NavPageProps{title, static_cast<std::uint8_t>(shared->flag_of(nullptr) ? 1 : 0), 2}, shared->sizes);
    if (s.root_page) build_in_nav_scope(shared->scope(), (*s.root_page)(), root);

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

    // The root's title, shown while no page is pushed; the first run only records it.
    auto root_title = std::make_shared<std::optional<std::pair<std::string, bool>>>();
    qel_reactive::Effect([shared, root_title] {
        std::pair<std::string, bool> now{text_get(shared->spec.title), shared->spec.path.get().empty()};
        if (!*root_title || **root_title == now) {
            *root_title = std::move(now);
            return;
        }
        *root_title = now;
        if (!now.second) return;
        qel_reactive::untrack([&] {
            qel_core::tree::update_props(shared->nav,
                                         qel_core::AnyValue(NavUpdate{NavUpdate::Kind::Title, now.first, false}), true);
        });
    });

    // The title of the top page, sent when it changes.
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
                qel_core::tree::update_props(shared->nav,
                                             qel_core::AnyValue(NavUpdate{NavUpdate::Kind::Title, *top, false}), true);
            });
        }
    });

    if (s.state_key) {
        auto handed = std::make_shared<std::optional<std::string>>();
        qel_reactive::Effect([shared, handed, key = *s.state_key] {
            std::string route = qel_core::nav::format_route(segments_from_pages(shared->spec.path.get()), {});
            if (*handed == route) return;
            *handed = route;
            qel_reactive::untrack([&] { qel_core::nav::save_nav_state(key, route); });
        });
    }

    std::weak_ptr<StackShared> weak = shared;
    qel_pieces::attach_handler(nav, [weak](const qel_core::NativeEvent& event) {
        auto live = weak.lock();
        if (!live) return;
        if (event.kind == qel_core::EventKind::OpenRoute) {
            if (const auto* route = event.as<std::string>()) qel_core::nav::navigate(*route);
        } else if (event.kind == qel_core::EventKind::BackRequested) {
            if (live->back_handlers->empty()) return;
            const auto* flag = event.as<std::uint8_t>();
            std::function<void(std::uint8_t)> handler = live->back_handlers->back();
            handler(flag ? *flag : 0);
        }
    });

    qel_core::nav::StackSpec stack;
    stack.select = [weak](const std::string& segment) {
        auto live = weak.lock();
        if (!live || !segment.empty() || live->spec.path.get_untracked().empty()) return false;
        live->spec.path.set({});
        return true;
    };
    stack.back = [weak](bool) {
        auto live = weak.lock();
        if (!live || live->spec.path.get_untracked().empty()) return false;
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
    const std::uint64_t serial = qel_core::nav::register_stack(std::move(stack));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial] { qel_core::nav::unregister_stack(serial); });
    return nav;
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
        NodeId node = mount_nav_page(scope.nav, NavPageProps{title, 0, 2}, scope.sizes);
        scope.back_handlers->emplace_back([weak](std::uint8_t flag) {
            if (auto live = weak.lock()) live->close(flag);
        });
        const qel_reactive::OwnerKey page_owner = qel_reactive::create_child_owner_of(owner);
        if (page.content) {
            qel_reactive::with_owner(page_owner, [&] { build_in_nav_scope(scope, (*page.content)(), node); });
        }
        qel_core::tree::update_props(scope.nav,
                                     qel_core::AnyValue(NavUpdate{NavUpdate::Kind::DetailHeader, title, false}), true);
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
            qel_core::tree::update_props(shared->scope.nav,
                                         qel_core::AnyValue(NavUpdate{NavUpdate::Kind::Title, title, false}), true);
        });
    });

    qel_core::nav::StackSpec stack;
    stack.select = [weak](const std::string& segment) {
        auto live = weak.lock();
        if (!live || !segment.empty() || !live->page.shown.get_untracked()) return false;
        live->page.shown.set(false);
        return true;
    };
    stack.back = [weak](bool) {
        auto live = weak.lock();
        if (!live || !live->page.shown.get_untracked()) return false;
        live->page.shown.set(false);
        return true;
    };
    stack.is_active = [weak] { return !weak.expired(); };
    const std::uint64_t serial = qel_core::nav::register_stack(std::move(stack));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial, shared] {
        qel_core::nav::unregister_stack(serial);
        shared->take_away();
    });
}

}  // namespace qel_pieces::nav
