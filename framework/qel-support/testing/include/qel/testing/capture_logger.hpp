#pragma once
// A logger for tests: keeps every record so a test can check what was logged. Installed once per
// process (the facade takes one logger for the life of the process) with the maximum level at trace.

#include "qel/log.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace qel::testing {

struct CapturedRecord {
    log::Level level;
    std::string target;
    std::string message;
};

class CaptureLogger final : public log::Logger {
public:
    // The process's capture logger; installs it on first use. Returns null when another logger was
    // installed first.
    static CaptureLogger* install() {
        static CaptureLogger* instance = [] {
            auto* logger = new CaptureLogger();
            if (!log::set_logger(logger)) return static_cast<CaptureLogger*>(nullptr);
            log::set_max_level(log::Level::Trace);
            return logger;
        }();
        return instance;
    }

    bool enabled(log::Level level, std::string_view) const override { return log::would_log(level); }
    void log(const log::Record& record) override {
        std::lock_guard lock(mutex_);
        records_.push_back({record.level, std::string(record.target), std::string(record.message)});
    }
    void flush() override {}

    // A copy of the kept records; they stay kept.
    std::vector<CapturedRecord> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::vector<CapturedRecord> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(records_, {});
    }
    void clear() { take(); }
    // How many kept records have this level and contain `fragment` in their message.
    std::size_t count(log::Level level, std::string_view fragment) {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [&](const auto& r) {
            return r.level == level && r.message.find(fragment) != std::string::npos;
        }));
    }

private:
    std::mutex mutex_;
    std::vector<CapturedRecord> records_;
};

}  // namespace qel::testing
