#pragma once
// Shared state through which packages that do not depend on one another meet: the per-thread sets
// of nodes with input handlers, listeners told when a native widget is torn down, the window
// capture slot, piece kinds rendered as placeholders, readiness hooks, the slot and hook for URLs
// the system hands to the app, and the hook run at the end of every native callback.
//
// The node sets, listeners and capture slots belong to the UI thread and take no locks; the rest is
// process-wide, each behind its own mutex or set-once cell, and no hook or listener is ever called
// with a lock held.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel_spec {

// Node sets (per thread; node ids in their 64-bit form) ------------------------------------------

// The keys a node's handlers take from the keyboard: none (a canvas's handler of its sizes), only Enter
// and Space, which activate a control, or every key a game may use. The keys a node does not take
// go on to the views around it.
enum class KeyUse : std::uint8_t { None, Activation, Every };

void mark_handler_node(std::uint64_t node, KeyUse keys = KeyUse::Every);
bool is_handler_node(std::uint64_t node);
// The widest use among the node's handlers; None for a node with none.
KeyUse key_use(std::uint64_t node);
// In the key-capture set and the handler set. Nothing adds to the key-capture set, so this is
// false in this system.
bool is_key_capture_node(std::uint64_t node);
// Removes the node from both sets (the backend calls it when it destroys the node's view).
void forget_node(std::uint64_t node);

// Destroy listeners (per thread) -----------------------------------------------------------------

// Called with the native widget being torn down.
using DestroyListener = std::shared_ptr<const std::function<void(void* widget)>>;
void add_thread_listener(DestroyListener listener);
// Removes every registration of this very listener.
void remove_thread_listener(const DestroyListener& listener);
// Calls every listener in order with copies taken first, so a listener may add or remove listeners;
// the change counts from the next notification.
void notify_thread_listeners(void* widget);

// Window capture ---------------------------------------------------------------------------------

namespace capture {

struct Idle {
    friend bool operator==(Idle, Idle) = default;
};
struct Pending {
    friend bool operator==(Pending, Pending) = default;
};
using Ready = std::vector<std::uint8_t>;  // the encoded image
using State = std::variant<Idle, Pending, Ready>;

// One requester's slot, used on one thread.
struct CaptureSlot {
    bool active = false;
    std::uint32_t request_id = 0;
    State state = Idle{};
};

// False when the request with this id is already active; otherwise starts it (dropping any stored
// image), so a new id replaces an unfinished request.
bool begin(CaptureSlot& slot, std::uint32_t request_id);
// Stores the image when it answers the active, pending request; otherwise drops it.
void deliver(CaptureSlot& slot, std::uint32_t request_id, std::vector<std::uint8_t> image);
// Idle, Pending or a copy of the image; the slot keeps it until the next `begin`.
State poll(const CaptureSlot& slot);

}  // namespace capture

// Placeholders -----------------------------------------------------------------------------------

// Records the kind and warns once per kind that it has no renderer on `backend` ("gtk").
void warn_missing_renderer(std::string_view kind, std::string_view backend);
// The recorded kinds in ascending byte order.
std::vector<std::string> placeholder_kinds();

// Readiness hooks --------------------------------------------------------------------------------

using ReadinessHook = std::function<bool()>;
void register_readiness_hook(ReadinessHook hook);
// Calls the hooks in order, stopping at the first that answers false; true when none did.
bool run_registered_hooks();

// URLs handed to the app -------------------------------------------------------------------------

using Hook = std::function<void()>;
// Set-once: a later call leaves the first hook in place and hands its function back.
std::expected<void, Hook> set_open_url_hook(Hook hook);
// Keeps the URL as the pending one (replacing one nobody took), then runs the open-URL hook. An
// empty URL is ignored entirely.
void deliver_open_url(std::string_view url);
// A copy of the pending URL, which stays.
std::optional<std::string> pending_open_url();
// The pending URL, leaving none.
std::optional<std::string> take_open_url();

// End of native callbacks ------------------------------------------------------------------------

// Set-once; true when this call installed the hook.
bool register_callback_hook(Hook hook);
void run_callback_hook();

// Scratch files ----------------------------------------------------------------------------------

// A directory for the program's scratch files that only the current user can reach (mode 0700,
// never a link or another user's); none when no such directory can be had.
std::optional<std::filesystem::path> scratch_dir();

}  // namespace qel_spec
