#include <gtest/gtest.h>

#include "log_capture.hpp"

namespace sound_test {
namespace {

qel::testing::CaptureLogger& capture() {
    static qel::testing::CaptureLogger* const logger = qel::testing::CaptureLogger::install();
    return *logger;
}

}  // namespace

std::vector<LoggedLine> logged() { return capture().records(); }

void clear_log() { capture().clear(); }

int count_logged(const std::string& message) {
    int count = 0;
    for (const LoggedLine& line : logged()) count += line.message == message;
    return count;
}

}  // namespace sound_test

int main(int argc, char** argv) {
    sound_test::capture();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
