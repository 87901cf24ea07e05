#pragma once
// Start-up of the automation layer, once per process on the UI thread before its main loop runs:
// QEL_RECORD starts the recorder, QEL_LOG_ACTIONS=1 the action log, and QELSCRIPT_PORT with a
// non-empty QELSCRIPT_TOKEN the server on its own thread. Nothing set, nothing happens.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel_script {

void start();

// "8080", "+8080" and "08080" give 8080; signs, blanks, other characters and values above 65535
// give none.
std::optional<std::uint16_t> parse_port(std::string_view text);

}  // namespace qel_script
