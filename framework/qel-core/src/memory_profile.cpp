#include "qel_core/diagnostics/memory_profile.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "qel/panic.hpp"
#include "qel_core/environment/lifecycle.hpp"

namespace qel_core::memory_profile {

namespace {

struct Shared {
    std::mutex mutex;
    Profile profile;
};

Shared& shared() {
    static Shared* instance = new Shared();  // the detached sampler may outlive static destruction
    return *instance;
}

std::string megabytes(std::optional<double> bytes) {
    if (!bytes) return "unknown";
    return fmt::format("{:.2f}", *bytes / 1'000'000.0);
}

std::optional<double> as_double(std::optional<std::uint64_t> value) {
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
}

bool enabled() {
    const char* value = std::getenv("QEL_MEMORY_PROFILE");
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

// The reading itself belongs to the lifecycle service, which also takes the exit sample.
Sample sample_from_statm(const std::string& text, std::uint64_t page_size) {
    if (page_size > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return {};
    lifecycle::Reading reading = lifecycle::resident_memory_from(text, static_cast<long>(page_size));
    return {reading.ok, reading.bytes};
}

Sample resident_sample() {
    lifecycle::Reading reading = lifecycle::resident_memory();
    return {reading.ok, reading.bytes};
}

bool Profile::begin(Sample first) {
    if (started_) return false;
    started_ = true;
    stopped_ = false;
    sum_ = 0;
    count_ = 0;
    if (first.ok) {
        min_ = max_ = last_ = first.bytes;
        sum_ = first.bytes;
        count_ = 1;
    }
    return true;
}

void Profile::record(Sample sample) {
    if (sample.ok) {
        ++count_;
        sum_ += sample.bytes;
        min_ = min_ ? std::min(*min_, sample.bytes) : sample.bytes;
        max_ = max_ ? std::max(*max_, sample.bytes) : sample.bytes;
        last_ = sample.bytes;
    } else {
        last_.reset();
    }
}

bool Profile::add(Sample sample) {
    if (!started_ || stopped_) return false;
    record(sample);
    return true;
}

std::optional<std::string> Profile::finish(Sample final_sample) {
    if (!started_) return std::nullopt;
    if (!stopped_) {
        record(final_sample);
        stopped_ = true;
    }
    std::optional<double> average;
    if (count_ > 0) average = static_cast<double>(sum_) / static_cast<double>(count_);
    return fmt::format("Memory profile: min {} MB, max {} MB, avg {} MB, end {} MB ({} samples; 1s interval)",
                       megabytes(as_double(min_)), megabytes(as_double(max_)), megabytes(average),
                       megabytes(as_double(last_)), count_);
}

void start() {
    if (!enabled()) return;
    Shared& state = shared();
    std::lock_guard lock(state.mutex);
    if (!state.profile.begin(resident_sample())) return;
    try {
        std::thread(sampler_loop).detach();
    } catch (const std::system_error& failure) {
        qel::panic(fmt::format("failed to spawn thread: {}", failure.what()));
    }
}

void sampler_loop() {
    Shared& state = shared();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::lock_guard lock(state.mutex);
        if (!state.profile.add(resident_sample())) return;
    }
}

std::optional<std::string> summary(Sample final_sample) {
    Shared& state = shared();
    std::lock_guard lock(state.mutex);
    return state.profile.finish(final_sample);
}

}  // namespace qel_core::memory_profile
