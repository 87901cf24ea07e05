#pragma once
// Lifecycle phases of the app (launch, activation, background, termination, exit): the per-thread
// handler table, delivery, the question whether the backend delivers a phase at all, the
// process-wide app identity, the exit handler, resident-memory readings and the exit summary.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_core::lifecycle {

enum class Phase : std::uint8_t {
    WillLaunch = 0,
    DidLaunch = 1,
    DidBecomeActive = 2,
    WillResignActive = 3,
    WillEnterForeground = 4,
    DidEnterBackground = 5,
    DidReceiveMemoryWarning = 6,
    WillTerminate = 7,
    DidExit = 8,
};

// "WillLaunch" ... "DidExit"; "Unknown" for a value past the named phases (a cast event code).
std::string_view phase_name(Phase phase);

using Handler = std::shared_ptr<const std::function<void()>>;

void emit(Phase phase);
void on_lifecycle(Phase phase, std::function<void()> handler);
bool lifecycle_supported(Phase phase);
void check_phase(Phase phase);
void check_all_phases();
// Delivers one phase to its handlers (the frame mode first for the phases that change it).
void notify_handlers(Phase phase);
std::vector<Handler> handlers_for(Phase phase);
std::vector<Phase> phases();

void set_app_identity(std::string name, std::optional<std::string> version);
void register_exit_handler();

struct Reading {
    bool ok = false;
    std::uint64_t bytes = 0;
};
Reading resident_memory();
// The same reading from a statm text and a page size (a negative size counts as 4096).
Reading resident_memory_from(std::string_view statm, long page_size);

// The identity given at start-up, and the exit summary line built from it.
struct AppIdentity {
    std::string name;
    std::optional<std::string> version;
    std::chrono::steady_clock::time_point started;
};
std::optional<AppIdentity> app_identity();
// "Clean exit for {name}{ v version} (release) after {uptime}. Memory usage: {memory}", followed by
// ", " and the memory profile's line when there is one.
std::string exit_summary(const std::optional<AppIdentity>& identity, std::chrono::steady_clock::time_point now,
                         Reading memory, const std::optional<std::string>& profile);

// Routes the lifecycle events the backend queues (event 50) to `emit`.
void connect();

}  // namespace qel_core::lifecycle
