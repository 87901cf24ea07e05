#include "qel_spec/hooks.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "private_dir.hpp"
#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel/set_once.hpp"

namespace qel_spec {

namespace {

struct ThreadState {
    // The nodes with handlers, with the widest use of keys among each one's handlers.
    std::unordered_map<std::uint64_t, KeyUse> handler_nodes;
    std::unordered_set<std::uint64_t> key_capture_nodes;
    std::vector<DestroyListener> listeners;

    ~ThreadState();
};

thread_local bool t_state_gone = false;
thread_local ThreadState t_state;

ThreadState::~ThreadState() { t_state_gone = true; }

ThreadState& thread_state() {
    if (t_state_gone) qel::panic("qel-spec: per-thread state used while the thread shuts down");
    return t_state;
}

struct ProcessState {
    std::mutex placeholder_mutex;
    std::set<std::string, std::less<>> placeholder_kinds;
    std::mutex hooks_mutex;
    std::vector<ReadinessHook> readiness_hooks;
    std::mutex url_mutex;
    std::optional<std::string> open_url;
    qel::SetOnce<Hook> open_url_hook;
    qel::SetOnce<Hook> callback_hook;
};

// Never destroyed: hooks may run from other threads while the process exits.
ProcessState& process_state() {
    static ProcessState* state = new ProcessState();
    return *state;
}

}  // namespace

void mark_handler_node(std::uint64_t node, KeyUse keys) {
    auto [found, added] = thread_state().handler_nodes.try_emplace(node, keys);
    if (!added) found->second = std::max(found->second, keys);
}

bool is_handler_node(std::uint64_t node) { return thread_state().handler_nodes.contains(node); }

KeyUse key_use(std::uint64_t node) {
    const auto& nodes = thread_state().handler_nodes;
    auto found = nodes.find(node);
    return found == nodes.end() ? KeyUse::None : found->second;
}

bool is_key_capture_node(std::uint64_t node) {
    ThreadState& state = thread_state();
    return state.key_capture_nodes.contains(node) && state.handler_nodes.contains(node);
}

void forget_node(std::uint64_t node) {
    ThreadState& state = thread_state();
    state.handler_nodes.erase(node);
    state.key_capture_nodes.erase(node);
}

void add_thread_listener(DestroyListener listener) {
    if (listener) thread_state().listeners.push_back(std::move(listener));
}

void remove_thread_listener(const DestroyListener& listener) { std::erase(thread_state().listeners, listener); }

void notify_thread_listeners(void* widget) {
    std::vector<DestroyListener> copies = thread_state().listeners;
    for (const DestroyListener& listener : copies) {
        if (*listener) (*listener)(widget);
    }
}

namespace capture {

bool begin(CaptureSlot& slot, std::uint32_t request_id) {
    if (slot.active && slot.request_id == request_id) return false;
    slot.state = Pending{};
    slot.active = true;
    slot.request_id = request_id;
    return true;
}

void deliver(CaptureSlot& slot, std::uint32_t request_id, std::vector<std::uint8_t> image) {
    if (slot.active && slot.request_id == request_id && std::holds_alternative<Pending>(slot.state)) {
        slot.state = std::move(image);
    }
}

State poll(const CaptureSlot& slot) { return slot.state; }

}  // namespace capture

void warn_missing_renderer(std::string_view kind, std::string_view backend) {
    ProcessState& state = process_state();
    bool first;
    {
        std::lock_guard lock(state.placeholder_mutex);
        first = state.placeholder_kinds.emplace(kind).second;
    }
    if (first) {
        QEL_LOG_WARN("qel_spec::placeholder",
                     "no renderer for piece kind \"{}\" on {} \u2014 is the piece's {} feature enabled? (rendering a "
                     "placeholder)",
                     kind, backend, backend);
    }
}

std::vector<std::string> placeholder_kinds() {
    ProcessState& state = process_state();
    std::lock_guard lock(state.placeholder_mutex);
    return {state.placeholder_kinds.begin(), state.placeholder_kinds.end()};
}

void register_readiness_hook(ReadinessHook hook) {
    ProcessState& state = process_state();
    std::lock_guard lock(state.hooks_mutex);
    state.readiness_hooks.push_back(std::move(hook));
}

bool run_registered_hooks() {
    ProcessState& state = process_state();
    std::vector<ReadinessHook> hooks;
    {
        std::lock_guard lock(state.hooks_mutex);
        hooks = state.readiness_hooks;
    }
    return std::all_of(hooks.begin(), hooks.end(), [](const ReadinessHook& hook) { return !hook || hook(); });
}

std::expected<void, Hook> set_open_url_hook(Hook hook) {
    if (auto back = process_state().open_url_hook.set(std::move(hook))) return std::unexpected(std::move(*back));
    return {};
}

void deliver_open_url(std::string_view url) {
    if (url.empty()) return;
    ProcessState& state = process_state();
    {
        std::lock_guard lock(state.url_mutex);
        state.open_url = std::string(url);
    }
    if (const Hook* hook = state.open_url_hook.get(); hook != nullptr && *hook) (*hook)();
}

std::optional<std::string> pending_open_url() {
    ProcessState& state = process_state();
    std::lock_guard lock(state.url_mutex);
    return state.open_url;
}

std::optional<std::string> take_open_url() {
    ProcessState& state = process_state();
    std::lock_guard lock(state.url_mutex);
    return std::exchange(state.open_url, std::nullopt);
}

bool register_callback_hook(Hook hook) { return !process_state().callback_hook.set(std::move(hook)).has_value(); }

void run_callback_hook() {
    if (const Hook* hook = process_state().callback_hook.get(); hook != nullptr && *hook) (*hook)();
}

std::optional<std::filesystem::path> scratch_dir() { return detail::private_dir("qel-scratch"); }

}  // namespace qel_spec
