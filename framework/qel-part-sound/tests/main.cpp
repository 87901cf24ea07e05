#include <gtest/gtest.h>

#include <mutex>

#include "log_capture.hpp"

namespace sound_test {
namespace {

class CapturingLogger final : public qel::log::Logger {
public:
    bool enabled(qel::log::Level, std::string_view) const override { return true; }
    void log(const qel::log::Record& record) override {
        std::lock_guard lock(mutex);
        lines.push_back({record.level, std::string(record.target), std::string(record.message)});
    }
    void flush() override {}

    std::mutex mutex;
    std::vector<LoggedLine> lines;
};

CapturingLogger& capture() {
    static CapturingLogger* const logger = new CapturingLogger();
    return *logger;
}

}  // namespace

std::vector<LoggedLine> logged() {
    std::lock_guard lock(capture().mutex);
    return capture().lines;
}

void clear_log() {
    std::lock_guard lock(capture().mutex);
    capture().lines.clear();
}

int count_logged(const std::string& message) {
    int count = 0;
    for (const LoggedLine& line : logged()) count += line.message == message;
    return count;
}

}  // namespace sound_test

int main(int argc, char** argv) {
    qel::log::set_logger(&sound_test::capture());
    qel::log::set_max_level(qel::log::Level::Trace);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
