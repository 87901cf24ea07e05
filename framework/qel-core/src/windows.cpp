// The window list, opening windows and covers, the preferences window and about page, lookups.

#include <utility>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/panel.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_core/windows/windows.hpp"
#include "windows_part.hpp"

namespace qel_core::windows {

using detail::part;

namespace {

constexpr const char* kPreferencesId = "qel.preferences";

NodeId main_root_of_tree() {
    std::optional<NodeId> root = tree::root_node();
    if (!root || root->is_none()) qel::panic("qel: the tree has no main window root");
    return *root;
}

bool is_native(NodeId root) {
    auto windows = part().windows.borrow_mut();
    for (const WindowRecord& record : *windows) {
        if (record.root == root) return std::holds_alternative<NativeContent>(record.content);
    }
    return false;
}

// Builds content with the window's owner current and its root as the current window root.
template <class F>
void build_in_window(qel_reactive::OwnerKey owner, NodeId root, F&& build) {
    qel_reactive::with_owner(owner, [&] { tree::with_window_root(root, [&] { build(); }); });
}

}  // namespace

namespace detail {

void notify_windows() { windows_signal().notify(); }

}  // namespace detail

void set_app_description(qel_spec::AppDescription description) {
    *part().app_description.borrow_mut() = std::move(description);
}

std::optional<qel_spec::AppDescription> app_description() { return *part().app_description.borrow_mut(); }

void register_preferences(ContentBuilder builder, qel_spec::AppDescription spec) {
    *part().preferences.borrow_mut() = detail::PreferencesRegistration{std::move(builder), std::move(spec)};
}

void register_about(AboutBuilder builder) { *part().about_builder.borrow_mut() = std::move(builder); }

std::uint64_t preferences_command() { return part().preferences_command; }
std::uint64_t about_command() { return part().about_command; }
std::uint64_t check_for_updates_command() { return part().check_for_updates_command; }
std::uint64_t new_window_command() { return part().new_window_command; }
void set_preferences_command(std::uint64_t id) { part().preferences_command = id; }
void set_about_command(std::uint64_t id) { part().about_command = id; }
void set_check_for_updates_command(std::uint64_t id) { part().check_for_updates_command = id; }
void set_new_window_command(std::uint64_t id) { part().new_window_command = id; }

qel_reactive::Trigger windows_signal() {
    detail::WindowsPart& windows = part();
    if (!windows.windows_signal) {
        windows.windows_signal =
            qel_reactive::with_owner(qel_reactive::root_owner(), [] { return qel_reactive::create_trigger(); });
    }
    return *windows.windows_signal;
}

void add_window(NodeId root, std::optional<std::string> id, bool auxiliary, qel_reactive::OwnerKey owner,
                WindowContent content) {
    {
        auto windows = part().windows.borrow_mut();
        for (WindowRecord& record : *windows) record.active = false;

        WindowRecord record;
        qel_reactive::with_owner(owner, [&] {
            record.state = qel_reactive::Signal<WindowState>(WindowState::Normal);
            record.native_state = std::make_shared<WindowState>(WindowState::Normal);
            // Keeps the native placement equal to `state`; a value that came from the backend
            // (equal to `native_state`) is not sent back, and creating the effect sends nothing.
            auto last_seen = std::make_shared<WindowState>(WindowState::Normal);
            qel_reactive::Effect placement([state = record.state, native = record.native_state, last_seen, root] {
                WindowState wanted = state.get();
                if (wanted == *last_seen) return;
                qel_reactive::untrack([&] {
                    if (wanted != *native && is_native(root)) {
                        tree::set_window_state(root, wanted);
                    }
                });
                *last_seen = wanted;
            });
        });
        record.id = std::move(id);
        record.content = std::move(content);
        record.root = root;
        record.owner = owner;
        record.close_callbacks = std::make_shared<std::vector<std::function<void()>>>();
        record.auxiliary = auxiliary;
        record.active = true;
        windows->push_back(std::move(record));
    }
    detail::notify_windows();
}

void attach_window_events(NodeId root) {
    tree::add_event_handler(
        root, tree::make_handler([root](const NativeEvent& event) { handle_native_window_event(root, event); }));
}

void register_main_window(NodeId root, qel_reactive::OwnerKey owner) {
    add_window(root, std::nullopt, false, owner, NativeContent{});
    attach_window_events(root);
    part().main_root = root;
    std::optional<qel_spec::AppDescription> description = app_description();
    if (description && description->frame_key) restore_frame(root, *description->frame_key);
}

NodeId open_window(std::optional<std::string> id, bool auxiliary, qel_reactive::OwnerKey owner,
                   OnceContentBuilder builder) {
    auto last_size = std::make_shared<std::optional<tree::Size>>();
    NodeId main = main_root_of_tree();

    bool wide = false;
    bool panel = false;
    if (auxiliary) {
        ambient::SizeClasses classes = ambient::size_classes_untracked(main);
        if (classes.known() && classes.width_class != ambient::WidthClass::Compact) {
            wide = true;
            panel = tree::supports(kCoverFeature) == tree::Support::NotOffered;
        }
    }

    NodeId cover =
        tree::create_element("qel.cover", CoverNodeProps{wide}, std::make_shared<layout::StoredSizeLayout>(last_size),
                             Accessibility{}, true, true, owner, layout::LayoutHints{});
    tree::append_child(main, cover);
    tree::add_root(cover, 0, 0);

    auto closing = std::make_shared<bool>(false);
    add_window(cover, std::move(id), auxiliary, owner, CoverContent{cover, closing});
    tree::add_event_handler(cover, tree::make_handler([last_size, cover, closing](const NativeEvent& event) {
                                handle_window_event(last_size, cover, closing, event);
                            }));

    build_in_window(owner, cover, [&] {
        if (panel) {
            qel_core::panel::mount_centered_panel(std::move(builder), false, cover);
        } else {
            builder(cover);
        }
    });

    tree::update_props(
        cover, CoverViewProps{CoverAction::Show, panel ? CoverPresentation::Panel : CoverPresentation::Full}, false);
    tree::mark_needs_layout(cover);
    tree::set_tree_dirty();
    tree::run_layout();
    detail::notify_windows();
    return cover;
}

NodeId open_keyed_window(qel_spec::AppDescription spec, const std::string& key, WindowKind kind,
                         ContentBuilder builder) {
    spec.window_id.reset();
    if (std::optional<NodeId> existing = window_by_id(key)) {
        reshow_cover(*existing);
        activate_window(*existing);
        return *existing;
    }

    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner_of(qel_reactive::root_owner());
    NodeId root = tree::open_window(AnyValue(spec), kind);
    if (root.is_none()) {
        return open_window(key, true, owner, [builder](NodeId parent) {
            if (builder) (*builder)(parent);
        });
    }

    add_window(root, key, true, owner, NativeContent{});
    attach_window_events(root);
    if (spec.frame_key) restore_frame(root, *spec.frame_key);
    build_in_window(owner, root, [&] {
        if (builder) (*builder)(root);
    });
    tree::set_tree_dirty();
    if (spec.fit_content_height) {
        // Shortens the window to its content when the content ends above the window's height.
        double bottom = 0;
        if (std::optional<tree::Rect> frame = tree::first_child_frame(root)) bottom = frame->y + frame->height;
        if (bottom > 0 && bottom < spec.window_size.height) {
            tree::resize_window_root(root, spec.window_size.width, bottom);
        }
    }
    return root;
}

bool open_preferences() {
    std::optional<detail::PreferencesRegistration> registration = *part().preferences.borrow_mut();
    if (!registration) {
        QEL_LOG_WARN("qel_core::windows", "open_preferences without register_preferences — ignored");
        return false;
    }
    (void)open_keyed_window(std::move(registration->spec), kPreferencesId, WindowKind::Settings, registration->builder);
    return true;
}

bool open_about() {
    std::optional<AboutBuilder> builder = *part().about_builder.borrow_mut();
    if (!builder || !*builder) {
        QEL_LOG_WARN("qel_core::windows", "open_about without register_about — ignored");
        return false;
    }
    (**builder)();
    return true;
}

void activate_window(NodeId root) {
    {
        auto windows = part().windows.borrow_mut();
        bool found = false;
        for (const WindowRecord& record : *windows) {
            const auto* native = std::get_if<NativeContent>(&record.content);
            if (record.root == root && native != nullptr && !native->close_requested) found = true;
        }
        if (!found) return;
        for (WindowRecord& record : *windows) record.active = record.root == root;
    }
    detail::notify_windows();
}

void reshow_cover(NodeId root) {
    {
        auto windows = part().windows.borrow_mut();
        bool reshow = false;
        for (WindowRecord& record : *windows) {
            auto* cover = std::get_if<CoverContent>(&record.content);
            if (record.root == root && cover != nullptr && *cover->closing) {
                *cover->closing = false;
                reshow = true;
                break;
            }
        }
        if (!reshow) return;
    }
    tree::update_props(root, CoverViewProps{CoverAction::Show, CoverPresentation::Full}, false);
}

void add_close_callback(NodeId root, std::function<void()> callback) {
    auto windows = part().windows.borrow_mut();
    for (WindowRecord& record : *windows) {
        if (record.root == root) {
            record.close_callbacks->push_back(std::move(callback));
            return;
        }
    }
}

std::optional<NodeId> window_by_id(const std::string& id) {
    auto windows = part().windows.borrow_mut();
    for (const WindowRecord& record : *windows) {
        if (detail::is_closing_native(record)) continue;
        if (record.id && *record.id == id) return record.root;
    }
    return std::nullopt;
}

std::optional<NodeId> find_window(const std::string& id) {
    bool cover = false;
    std::optional<NodeId> root;
    {
        auto windows = part().windows.borrow_mut();
        for (const WindowRecord& record : *windows) {
            if (detail::is_closing_native(record)) continue;
            if (record.id && *record.id == id) {
                root = record.root;
                cover = std::holds_alternative<CoverContent>(record.content);
                break;
            }
        }
    }
    // A cover is shown by the main window, which is what automation addresses.
    if (root && cover) return main_root_of_tree();
    return root;
}

std::optional<NodeId> frontmost_root() {
    auto windows = part().windows.borrow_mut();
    for (const WindowRecord& record : *windows) {
        if (record.active && !detail::is_closing(record)) return record.root;
    }
    return std::nullopt;
}

NodeId key_window_root() {
    if (std::optional<NodeId> root = frontmost_root()) return *root;
    return main_root_of_tree();
}

std::optional<NodeId> main_window_root() {
    detail::WindowsPart& windows = part();
    NodeId main = windows.main_root;
    if (main.is_none()) return std::nullopt;
    auto list = windows.windows.borrow_mut();
    for (const WindowRecord& record : *list) {
        if (record.root == main) return main;
    }
    return std::nullopt;
}

std::vector<NodeId> window_roots() {
    std::vector<NodeId> roots;
    auto windows = part().windows.borrow_mut();
    for (const WindowRecord& record : *windows) roots.push_back(record.root);
    return roots;
}

std::optional<WindowRecord> window_record(NodeId root) {
    auto windows = part().windows.borrow_mut();
    for (const WindowRecord& record : *windows) {
        if (record.root == root) return record;
    }
    return std::nullopt;
}

}  // namespace qel_core::windows
