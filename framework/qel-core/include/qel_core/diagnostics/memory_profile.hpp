#pragma once
// The memory profile: when QEL_MEMORY_PROFILE is exactly "1", a background thread samples the
// process's resident memory once a second, and the exit summary gets one line of statistics.

#include <cstdint>
#include <optional>
#include <string>

namespace qel_core::memory_profile {

// One resident-memory reading; `ok` is false when it failed.
struct Sample {
    bool ok = false;
    std::uint64_t bytes = 0;
};

// The resident set size from a "/proc/self/statm" text: the second field times the page size.
Sample sample_from_statm(const std::string& text, std::uint64_t page_size);
Sample resident_sample();

// The statistics of one run.
class Profile {
public:
    // Starts the statistics from the first sample; false when they were started before.
    bool begin(Sample first);
    // One more sample while running; false when never started or stopped.
    bool add(Sample sample);
    // Records the final sample once and stops; answers the statistics line, none when never started.
    std::optional<std::string> finish(Sample final_sample);

private:
    void record(Sample sample);

    bool started_ = false;
    bool stopped_ = false;
    std::optional<std::uint64_t> min_;
    std::optional<std::uint64_t> max_;
    std::optional<std::uint64_t> last_;
    unsigned __int128 sum_ = 0;
    std::uint64_t count_ = 0;
};

void start();
void sampler_loop();
std::optional<std::string> summary(Sample final_sample);

}  // namespace qel_core::memory_profile
