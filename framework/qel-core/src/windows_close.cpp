// Window events, the two-step close, quitting after the last primary window, remembered frames
// and the background-run policy.

#include <algorithm>
#include <mutex>
#include <utility>

#include "qel/log.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/windows/frames.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_reactive/poster.hpp"
#include "windows_part.hpp"

namespace qel_core::windows {

using detail::part;

namespace {

// How much of a remembered frame must lie on some monitor for the window to be shown there.
constexpr double kMinVisibleAcross = 64;
constexpr double kMinVisibleDown = 32;

struct SharedFrameStore {
    std::mutex mutex;
    FrameStore store;
};

SharedFrameStore& frame_store() {
    static SharedFrameStore* shared = new SharedFrameStore();
    return *shared;
}

FrameStore current_frame_store() {
    SharedFrameStore& shared = frame_store();
    std::lock_guard lock(shared.mutex);
    return shared.store;
}

// Hands WillTerminate to the lifecycle service, which saves the frames and runs the app's
// handlers; the same route the backend's own termination takes.
void emit_will_terminate() {
    tree::TreeState& state = tree::TreeState::get();
    auto found = state.app_event_routes.find(wire_number(EventKind::Lifecycle));
    if (found == state.app_event_routes.end() || !found->second) {
        QEL_LOG_DEBUG("qel_core::windows", "no lifecycle service on this thread; WillTerminate not emitted");
        return;
    }
    tree::AppEventRoute route = found->second;
    route(kAppTarget, NativeEvent{EventKind::Lifecycle, static_cast<std::uint8_t>(lifecycle::Phase::WillTerminate)});
}

void save_frame(NodeId root, const std::string& key, qel_reactive::Signal<WindowState> state) {
    WindowState placement = state.get_untracked();
    if (placement == WindowState::Minimized || placement == WindowState::FullScreen) return;
    // The tree tells a window's frame through its root's laid-out frame; the backend cannot tell
    // the position of a top-level window, so it reports the root's own.
    std::optional<tree::Rect> frame = tree::element_frame(root);
    if (!frame) return;
    FrameStore store = current_frame_store();
    if (!store.save) return;
    store.save(key,
               RememberedFrame{frame->x, frame->y, frame->width, frame->height, placement == WindowState::Maximized});
}

// The tree has no way to place a top-level window, so a remembered frame comes back as the
// window's size; the size is the content's, as saved.
void apply_frame_request(NodeId root, const FrameRequest& request) {
    if (request.size) tree::resize_window_root(root, request.size->width, request.size->height);
}

std::vector<tree::Rect> monitor_areas() {
    std::vector<tree::Rect> areas;
    for (const tree::Monitor& monitor : tree::monitors()) areas.push_back(monitor.geometry);
    if (areas.empty()) {
        // Without monitor answers, the main window stands for the screen.
        tree::Rect fallback;
        if (std::optional<NodeId> main = tree::root_node()) {
            if (std::optional<tree::Rect> frame = tree::element_frame(*main)) {
                fallback.width = frame->width;
                fallback.height = frame->height;
            }
        }
        areas.push_back(fallback);
    }
    return areas;
}

}  // namespace

void set_frame_store(FrameStore store) {
    SharedFrameStore& shared = frame_store();
    std::lock_guard lock(shared.mutex);
    shared.store = std::move(store);
}

FrameStore frames_file_store() {
    return {
        [](const std::string& key) -> std::optional<RememberedFrame> {
            std::optional<frames::WindowFrame> frame = frames::load_window_frame(key);
            if (!frame) return std::nullopt;
            return RememberedFrame{frame->x, frame->y, frame->width, frame->height, frame->flag};
        },
        [](const std::string& key, const RememberedFrame& frame) {
            frames::save_window_frame(
                key, frames::WindowFrame{frame.x, frame.y, frame.width, frame.height, frame.maximized});
        },
    };
}

FrameRequest frame_request_for(const RememberedFrame& frame, const std::vector<tree::Rect>& monitor_areas) {
    bool visible = std::any_of(monitor_areas.begin(), monitor_areas.end(), [&](const tree::Rect& area) {
        double across = std::min(frame.x + frame.width, area.x + area.width) - std::max(frame.x, area.x);
        double down = std::min(frame.y + frame.height, area.y + area.height) - std::max(frame.y, area.y);
        return across >= kMinVisibleAcross && down >= kMinVisibleDown;
    });
    return FrameRequest{visible, frame.x, frame.y, tree::Size{frame.width, frame.height}};
}

void request_close(NodeId root) {
    enum class Next { Nothing, CloseNative, FinishNow, HideCover } next = Next::Nothing;
    {
        auto windows = part().windows.borrow_mut();
        for (WindowRecord& record : *windows) {
            if (record.root != root) continue;
            if (auto* native = std::get_if<NativeContent>(&record.content)) {
                if (!native->close_requested) next = Next::CloseNative;
                native->close_requested = true;
            } else if (std::holds_alternative<DeferredContent>(record.content)) {
                next = Next::FinishNow;
            } else if (auto* cover = std::get_if<CoverContent>(&record.content)) {
                if (!*cover->closing) next = Next::HideCover;
                *cover->closing = true;
            }
            break;
        }
    }
    detail::notify_windows();
    switch (next) {
        case Next::CloseNative:
            tree::close_window(root);
            break;
        case Next::FinishNow:
            finish_close(root);
            break;
        case Next::HideCover:
            tree::update_props(root, CoverViewProps{CoverAction::Hide, CoverPresentation::Full}, false);
            break;
        case Next::Nothing:
            break;
    }
}

void handle_window_event(const std::shared_ptr<std::optional<tree::Size>>& last_size, NodeId cover,
                         const std::shared_ptr<bool>& closing, const NativeEvent& event) {
    switch (event.kind) {
        case EventKind::SizeChanged: {
            const auto* size = event.as<event::Pair>();
            if (size == nullptr) return;
            tree::Size reported{size->first, size->second};
            if (*last_size == reported) return;
            *last_size = reported;
            tree::resize_root(cover, reported.width, reported.height);
            return;
        }
        case EventKind::BackRequested:
            if (*closing) return;
            *closing = true;
            tree::update_props(cover, CoverViewProps{CoverAction::Hide, CoverPresentation::Full}, false);
            return;
        case EventKind::CoverDismissed:
            // The backend reports the removal from inside its own dispatch; the tear-down waits
            // for a later turn.
            if (*closing) qel_reactive::post_main([cover] { finish_close(cover); });
            return;
        default:
            return;
    }
}

void handle_native_window_event(NodeId root, const NativeEvent& event) {
    switch (event.kind) {
        case EventKind::SizeChanged: {
            const auto* size = event.as<event::Pair>();
            if (size == nullptr) return;
            tree::set_root_size(root, size->first, size->second);
            ambient::set_size_classes(root, ambient::classify_window_size(root, size->first, size->second));
            return;
        }
        case EventKind::WindowCloseRequest:
            qel_reactive::post_main([root] { finish_close(root); });
            return;
        case EventKind::WindowActive: {
            const bool* active = event.as<bool>();
            if (active == nullptr) return;
            {
                auto windows = part().windows.borrow_mut();
                for (WindowRecord& record : *windows) {
                    if (*active) {
                        record.active = record.root == root;
                    } else if (record.root == root) {
                        record.active = false;
                    }
                }
            }
            detail::notify_windows();
            return;
        }
        case EventKind::WindowState: {
            const auto* reported = event.as<std::uint8_t>();
            if (reported == nullptr || *reported > 3) return;
            WindowState placement = static_cast<WindowState>(*reported);
            std::optional<qel_reactive::Signal<WindowState>> state;
            {
                auto windows = part().windows.borrow_mut();
                for (WindowRecord& record : *windows) {
                    if (record.root != root) continue;
                    *record.native_state = placement;
                    state = record.state;
                    break;
                }
            }
            // The state effect finds the value equal to the reported one and sends nothing back.
            if (state) state->set(placement);
            return;
        }
        default:
            return;
    }
}

void finish_close(NodeId root) {
    std::optional<WindowRecord> removed;
    {
        auto windows = part().windows.borrow_mut();
        auto found = std::find_if(windows->begin(), windows->end(),
                                  [&](const WindowRecord& record) { return record.root == root; });
        if (found == windows->end()) return;
        removed = std::move(*found);
        windows->erase(found);
    }
    detail::notify_windows();
    WindowRecord& record = *removed;
    const bool native = std::holds_alternative<NativeContent>(record.content);
    if (native && record.frame_key) save_frame(root, *record.frame_key, record.state);

    frame::forget_node(root);
    toolbar::forget_window(root);
    qel_reactive::dispose_owner(record.owner);
    ambient::forget_window_ambient(root);

    if (std::holds_alternative<CoverContent>(record.content)) {
        tree::close_root(root);
    } else {
        while (std::optional<NodeId> child = tree::first_child(root)) tree::remove_from_parent(*child);
        tree::remove_root(root);
    }
    tree::set_tree_dirty();

    std::vector<std::function<void()>> callbacks = std::move(*record.close_callbacks);
    for (std::function<void()>& callback : callbacks) {
        if (callback) callback();
    }

    if (record.auxiliary || part().closing_all) return;
    {
        auto windows = part().windows.borrow_mut();
        if (std::any_of(windows->begin(), windows->end(), [](const WindowRecord& other) { return !other.auxiliary; })) {
            return;
        }
    }
    detail::StatusPart& status = detail::status_part();
    if (status.background_policy == 1) return;
    if (status.background_policy == 0 && status.status_items > 0) return;
    for (NodeId remaining : window_roots()) finish_close(remaining);
    emit_will_terminate();
    tree::quit();
}

void quit() {
    for (NodeId root : window_roots()) {
        part().closing_all = true;
        finish_close(root);
        part().closing_all = false;
    }
    emit_will_terminate();
    tree::quit();
}

void save_frames() {
    struct Entry {
        NodeId root;
        std::string key;
        qel_reactive::Signal<WindowState> state;
    };
    std::vector<Entry> entries;
    {
        auto windows = part().windows.borrow_mut();
        for (const WindowRecord& record : *windows) {
            if (std::holds_alternative<NativeContent>(record.content) && record.frame_key) {
                entries.push_back({record.root, *record.frame_key, record.state});
            }
        }
    }
    for (const Entry& entry : entries) save_frame(entry.root, entry.key, entry.state);
}

void restore_frame(NodeId root, const std::string& key) {
    bool native = false;
    {
        auto windows = part().windows.borrow_mut();
        for (WindowRecord& record : *windows) {
            if (record.root != root) continue;
            record.frame_key = key;
            native = std::holds_alternative<NativeContent>(record.content);
            break;
        }
    }
    FrameStore store = current_frame_store();
    if (!store.load) return;
    std::optional<RememberedFrame> frame = store.load(key);
    if (!frame) return;
    FrameRequest request = frame_request_for(*frame, monitor_areas());
    if (native) apply_frame_request(root, request);
    if (frame->maximized) set_state(root, WindowState::Maximized);
}

void set_state(NodeId root, WindowState state) {
    std::optional<qel_reactive::Signal<WindowState>> signal;
    {
        auto windows = part().windows.borrow_mut();
        for (const WindowRecord& record : *windows) {
            if (record.root == root) {
                signal = record.state;
                break;
            }
        }
    }
    if (signal) signal->set(state);
}

}  // namespace qel_core::windows

namespace qel_core::status {

void refresh_status() {
    windows::detail::StatusPart& status = windows::detail::status_part();
    status.last_hold.reset();
    if (status.background_policy == 0 && status.status_items == 0) return;
    bool hold = status.background_policy == 1 || (status.background_policy == 0 && status.status_items > 0);
    status.last_hold = hold;
    // The tree offers no operation that holds the application without a window; with the policy
    // and the status items this program has, nothing is ever sent here.
}

}  // namespace qel_core::status
