#pragma once
// Every record logged by the test process, kept for the tests to inspect.

#include <string>
#include <vector>

#include "qel/testing/capture_logger.hpp"

namespace sound_test {

using LoggedLine = qel::testing::CapturedRecord;

std::vector<LoggedLine> logged();
void clear_log();
// How many records carry exactly this message.
int count_logged(const std::string& message);

}  // namespace sound_test
