#pragma once
// The app's windows on the UI thread: the list of window records, the main window, covers laid
// over the main window when the tree cannot open a top-level window, the preferences window and
// the about page, the lookups the menus, the automation layer and the backend ask, the events the
// backend reports for windows, the two-step close, quitting after the last primary window, and
// remembered window frames.

#include "qel_core/windows/window_state.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_spec/app.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_core::windows {

// Builds a window's content under the given parent node.
using ContentBuilder = std::shared_ptr<const std::function<void(NodeId)>>;
using OnceContentBuilder = std::move_only_function<void(NodeId)>;
using AboutBuilder = std::shared_ptr<const std::function<void()>>;

// A top-level window made by the tree.
struct NativeContent {
    bool close_requested = false;
};
// A window the tree accepted but whose content is built later.
struct DeferredContent {
    std::string title;
    ContentBuilder builder;
};
// A "qel.cover" view laid over the main window; `closing` is shared with the cover's event handler.
struct CoverContent {
    NodeId node;
    std::shared_ptr<bool> closing;
};
using WindowContent = std::variant<NativeContent, DeferredContent, CoverContent>;

struct WindowRecord {
    std::optional<std::string> id;
    std::optional<std::string> frame_key;
    WindowContent content;
    NodeId root;
    qel_reactive::OwnerKey owner;
    std::shared_ptr<std::vector<std::function<void()>>> close_callbacks;
    // The placement the app wants, and the last one the backend reported.
    qel_reactive::Signal<WindowState> state;
    std::shared_ptr<WindowState> native_state;
    // Never keeps the app running: closing it never quits.
    bool auxiliary = false;
    bool active = false;
};

// The props of a cover node: whether the main window is wide (not compact).
struct CoverNodeProps {
    bool wide = false;
    friend bool operator==(const CoverNodeProps&, const CoverNodeProps&) = default;
};
// What a cover update asks: show the cover, or hide and remove it (the backend then reports the
// cover-removed event).
enum class CoverAction : std::uint8_t { Show = 0, Hide = 2 };
// How a cover is shown: as a centred panel or in its full form.
enum class CoverPresentation : std::uint8_t { Panel = 0, Full = 255 };
// The update a cover node receives.
struct CoverViewProps {
    CoverAction action = CoverAction::Show;
    CoverPresentation presentation = CoverPresentation::Full;
    friend bool operator==(const CoverViewProps&, const CoverViewProps&) = default;
};
// The tree's answer to support feature 47 that turns auxiliary covers into centred panels.
inline constexpr std::uint8_t kCoverFeature = 47;

// A remembered window frame: position, size and whether the window was maximized.
struct RememberedFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool maximized = false;
    friend bool operator==(const RememberedFrame&, const RememberedFrame&) = default;
};

// Where remembered frames are kept (the window-frames file installs itself here, process-wide).
// Without a store nothing is saved and nothing is restored.
struct FrameStore {
    std::function<std::optional<RememberedFrame>(const std::string& key)> load;
    std::function<void(const std::string& key, const RememberedFrame& frame)> save;
};
void set_frame_store(FrameStore store);
// The store over the window-frames file "qel-windows.txt"; the app driver installs it at launch.
FrameStore frames_file_store();

// What the window sends the tree to put a remembered frame back: visible is false when the frame
// overlaps no monitor's area by at least 64 across and 32 down.
struct FrameRequest {
    bool visible = false;
    double x = 0;
    double y = 0;
    std::optional<tree::Size> size;
    friend bool operator==(const FrameRequest&, const FrameRequest&) = default;
};
FrameRequest frame_request_for(const RememberedFrame& frame, const std::vector<tree::Rect>& monitor_areas);

// --- description, registrations, commands -------------------------------------------------------
void set_app_description(qel_spec::AppDescription description);
std::optional<qel_spec::AppDescription> app_description();
void register_preferences(ContentBuilder builder, qel_spec::AppDescription spec);
void register_about(AboutBuilder builder);

std::uint64_t preferences_command();
std::uint64_t about_command();
std::uint64_t check_for_updates_command();
std::uint64_t new_window_command();
void set_preferences_command(std::uint64_t id);
void set_about_command(std::uint64_t id);
void set_check_for_updates_command(std::uint64_t id);
void set_new_window_command(std::uint64_t id);

// --- opening ------------------------------------------------------------------------------------
void register_main_window(NodeId root, qel_reactive::OwnerKey owner);
void add_window(NodeId root, std::optional<std::string> id, bool auxiliary, qel_reactive::OwnerKey owner,
                WindowContent content);
NodeId open_window(std::optional<std::string> id, bool auxiliary, qel_reactive::OwnerKey owner,
                   OnceContentBuilder builder);
// What a window is opened as, as the tree is told: a plain window, a settings window or an About
// window.
// Opens the window `spec` describes (its title, size and `fit_content_height`) under `key`, with
// the content `builder` makes; a window already open under that key is brought back instead. Where
// the tree opens no window of its own the content shows in a cover over the main window. Answers
// the window's root.
NodeId open_keyed_window(qel_spec::AppDescription spec, const std::string& key, WindowKind kind,
                         ContentBuilder builder);
bool open_preferences();
bool open_about();
void activate_window(NodeId root);
void reshow_cover(NodeId root);
void attach_window_events(NodeId root);
// Runs the callback once, after the window of the root has closed.
void add_close_callback(NodeId root, std::function<void()> callback);

// --- lookups (none changes anything) ---------------------------------------------------------
std::optional<NodeId> window_by_id(const std::string& id);
std::optional<NodeId> find_window(const std::string& id);
NodeId key_window_root();
std::optional<NodeId> frontmost_root();
std::optional<NodeId> main_window_root();
std::vector<NodeId> window_roots();
// Written after every change of the window list.
qel_reactive::Trigger windows_signal();
// A copy of the record of a root (for the automation layer and tests).
std::optional<WindowRecord> window_record(NodeId root);

// --- events, closing, quitting, frames ---------------------------------------------------------
void request_close(NodeId root);
void finish_close(NodeId root);
void quit();
void save_frames();
// The name the lifecycle service knows it by.
inline void remember_all_frames() { save_frames(); }
void restore_frame(NodeId root, const std::string& key);
void set_state(NodeId root, WindowState state);
void handle_native_window_event(NodeId root, const NativeEvent& event);
// The event handler of a cover: it shares the cover's last reported size and its closing flag.
void handle_window_event(const std::shared_ptr<std::optional<tree::Size>>& last_size, NodeId cover,
                         const std::shared_ptr<bool>& closing, const NativeEvent& event);

}  // namespace qel_core::windows

namespace qel_core::status {
// Applies the background-run policy: whether the application stays alive with no window open.
void refresh_status();
}  // namespace qel_core::status
