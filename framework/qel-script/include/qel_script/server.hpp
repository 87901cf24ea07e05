#pragma once
// The automation server: one driver at a time on 127.0.0.1 at the driver's port. Each request
// line carries the token and a step; the token is compared in constant time, a wrong one is
// answered and the connection closed. memory_watch is answered here, every other step runs on the
// UI thread (handoff.hpp). Exactly one reply line per request line; memory samples share the line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace qel_script {

struct ServerOptions {
    // The pause before the first bind to a fixed port (none for port 0, see `serve`).
    std::chrono::milliseconds first_bind_delay{300};
    // How long bind attempts go on while the port is held by someone else.
    std::chrono::milliseconds bind_patience{15000};
    std::chrono::milliseconds bind_retry{250};
    std::chrono::seconds send_timeout{15};
    // A request line longer than this is refused and its connection closed.
    std::size_t max_line_bytes = 16u << 20;
    // Called once listening, with the port bound (tests wait on it instead of on the clock).
    std::function<void(std::uint16_t)> on_listening;
};

struct ServeError {
    std::string message;
};

// Token comparison whose time does not depend on where the tokens differ.
bool tokens_match(std::string_view expected, std::string_view given);

// Runs the server on the calling thread; returns only when it cannot start: an empty token (a
// server nobody could be refused by), or a port held by another process for the whole patience.
std::expected<void, ServeError> serve(std::uint16_t port, std::string token, const ServerOptions& options = {});

}  // namespace qel_script
