#include "qel_core/environment/lifecycle.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/diagnostics/memory_profile.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::lifecycle {

namespace {

constexpr std::array<std::string_view, 9> kPhaseNames = {"WillLaunch",
                                                         "DidLaunch",
                                                         "DidBecomeActive",
                                                         "WillResignActive",
                                                         "WillEnterForeground",
                                                         "DidEnterBackground",
                                                         "DidReceiveMemoryWarning",
                                                         "WillTerminate",
                                                         "DidExit"};

struct LifecyclePart {
    qel::BorrowCell<std::map<Phase, std::vector<Handler>>> handlers{"qel: lifecycle handlers already borrowed"};
    qel::BorrowCell<std::set<Phase>> warned{"qel: lifecycle warnings already borrowed"};
    // A quit reaches the core both through the window-close path and through the application's
    // shutdown; the handlers (game saves among them) must see it once.
    bool terminated = false;
};

LifecyclePart& part() { return tree::TreeState::get().part<LifecyclePart>(); }

struct IdentityCell {
    std::mutex mutex;
    std::optional<AppIdentity> identity;
};
IdentityCell& identity_cell() {
    static IdentityCell* cell = new IdentityCell();  // read by the exit handler, after static destruction began
    return *cell;
}

std::atomic<bool> g_exit_summary_written{false};

std::optional<std::string> environment_version() {
    const char* value = std::getenv("QEL_APP_VERSION");
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

void deliver_exit(Phase phase) {
    if (g_exit_summary_written.exchange(true)) return;
    if (tree::TreeState::try_get() != nullptr) {
        present::shutdown_tasks();
        notify_handlers(phase);
    }
    if (!qel::log::would_log(qel::log::Level::Info)) return;
    Reading memory = resident_memory();
    std::optional<std::string> profile = memory_profile::summary(memory_profile::Sample{memory.ok, memory.bytes});
    QEL_LOG_INFO("qel_core::lifecycle", "{}",
                 exit_summary(app_identity(), std::chrono::steady_clock::now(), memory, profile));
}

}  // namespace

std::string_view phase_name(Phase phase) {
    const auto code = static_cast<std::size_t>(phase);
    return code < kPhaseNames.size() ? kPhaseNames[code] : "Unknown";
}

void emit(Phase phase) {
    if (phase == Phase::WillTerminate) {
        LifecyclePart& lifecycle = part();
        if (lifecycle.terminated) return;
        lifecycle.terminated = true;
        windows::remember_all_frames();
        present::shutdown_tasks();
        notify_handlers(phase);
        return;
    }
    if (phase == Phase::DidExit) {
        deliver_exit(phase);
        return;
    }
    notify_handlers(phase);
}

void notify_handlers(Phase phase) {
    // Frames are not delivered while the app is in the background.
    if (phase == Phase::DidBecomeActive || phase == Phase::WillEnterForeground) {
        frame::set_paused(false);
    } else if (phase == Phase::DidEnterBackground) {
        frame::set_paused(true);
    }
    std::vector<Handler> handlers = handlers_for(phase);
    if (handlers.empty()) return;
    bool failed = false;
    qel_reactive::batch([&] {
        for (const Handler& handler : handlers) {
            if (!handler || !*handler) continue;
            if (qel::catch_all([&] { (*handler)(); })) {
                failed = true;
                QEL_LOG_WARN("qel_core::lifecycle",
                             "an on_lifecycle({}) handler panicked and was contained — the app continues.",
                             phase_name(phase));
            }
        }
    });
    if (failed) qel_reactive::end_turn();
}

void on_lifecycle(Phase phase, std::function<void()> handler) {
    (*part().handlers.borrow_mut())[phase].push_back(std::make_shared<const std::function<void()>>(std::move(handler)));
    if (tree::has_tree()) check_phase(phase);
}

bool lifecycle_supported(Phase phase) {
    std::optional<bool> answer =
        tree::tentative([&](tree::NativeTree& installed) { return installed.lifecycle_request_allowed(phase); });
    if (answer) return *answer;
    return phase != Phase::WillEnterForeground && phase != Phase::DidEnterBackground &&
           phase != Phase::DidReceiveMemoryWarning;
}

void check_phase(Phase phase) {
    if (lifecycle_supported(phase)) return;
    if (!part().warned.borrow_mut()->insert(phase).second) return;
    QEL_LOG_WARN("qel_core::lifecycle",
                 "an `on_lifecycle({})` handler was registered, but this backend never delivers that phase, so it "
                 "will not run. Guard it with `qel::lifecycle_supported(..)` or a `qel::require_lifecycle!(..)` "
                 "compile-time check (docs/lifecycle.md).",
                 phase_name(phase));
}

void check_all_phases() {
    for (Phase phase : phases()) check_phase(phase);
}

std::vector<Handler> handlers_for(Phase phase) {
    auto handlers = part().handlers.borrow_mut();
    auto found = handlers->find(phase);
    if (found == handlers->end()) return {};
    return found->second;
}

std::vector<Phase> phases() {
    auto handlers = part().handlers.borrow_mut();
    std::vector<Phase> codes;
    for (const auto& [phase, list] : *handlers) {
        if (!list.empty()) codes.push_back(phase);
    }
    return codes;
}

void set_app_identity(std::string name, std::optional<std::string> version) {
    memory_profile::start();
    IdentityCell& cell = identity_cell();
    std::lock_guard lock(cell.mutex);
    cell.identity = AppIdentity{std::move(name), std::move(version), std::chrono::steady_clock::now()};
}

std::optional<AppIdentity> app_identity() {
    IdentityCell& cell = identity_cell();
    std::lock_guard lock(cell.mutex);
    return cell.identity;
}

void register_exit_handler() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        std::atexit([] {
            std::optional<std::string> failure = qel::catch_all([] { emit(Phase::DidExit); });
            if (!failure) return;
            std::fprintf(stderr, "%s\n", failure->c_str());
            std::_Exit(EXIT_FAILURE);
        });
    });
}

Reading resident_memory_from(std::string_view statm, long page_size) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t at = 0;
    std::string_view field;
    for (int index = 0; index < 2; ++index) {
        while (at < statm.size() && is_space(statm[at])) ++at;
        std::size_t start = at;
        while (at < statm.size() && !is_space(statm[at])) ++at;
        field = statm.substr(start, at - start);
        if (field.empty()) return {};
    }
    if (field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return {};
    std::uint64_t pages = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return {};
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (pages > (UINT64_MAX - digit) / 10) return {};
        pages = pages * 10 + digit;
    }
    std::uint64_t size = page_size < 0 ? 4096 : static_cast<std::uint64_t>(page_size);
    if (size != 0 && pages > UINT64_MAX / size) return {};
    return Reading{true, pages * size};
}

Reading resident_memory() {
    std::ifstream file("/proc/self/statm");
    if (!file) return {};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return {};
    return resident_memory_from(text, ::sysconf(_SC_PAGESIZE));
}

std::string exit_summary(const std::optional<AppIdentity>& identity, std::chrono::steady_clock::time_point now,
                         Reading memory, const std::optional<std::string>& profile) {
    std::string name = identity && !identity->name.empty() ? identity->name : "the app";
    std::optional<std::string> version;
    if (identity && identity->version) {
        if (!identity->version->empty()) version = identity->version;
    } else {
        version = environment_version();
    }
    std::string uptime = "an unknown time";
    if (identity) {
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - identity->started).count();
        if (seconds < 0) seconds = 0;
        uptime = fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    std::string usage =
        memory.ok ? fmt::format("{:.2f} MB", static_cast<double>(memory.bytes) / 1'000'000.0) : std::string("unknown");
    std::string line = fmt::format("Clean exit for {}{} (release) after {}. Memory usage: {}", name,
                                   version ? " v" + *version : std::string(), uptime, usage);
    if (profile) line += ", " + *profile;
    return line;
}

void connect() {
    tree::set_app_event_route(EventKind::Lifecycle, [](std::uint64_t, NativeEvent event) {
        if (const auto* phase = event.as<std::uint8_t>()) emit(static_cast<Phase>(*phase));
    });
}

}  // namespace qel_core::lifecycle
