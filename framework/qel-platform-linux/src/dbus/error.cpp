#include "qel_platform_linux/dbus_error.hpp"

#include <ostream>

#include "qel/overloaded.hpp"

namespace qel_platform_linux::dbus {

using qel::Overloaded;

std::string DbusError::to_string() const {
    return std::visit(
        Overloaded{
            [](const NoSessionBus& e) { return "no session bus: " + e.text; },
            [](const Socket& e) { return "D-Bus socket error: " + (e.detail.empty() ? e.code.message() : e.detail); },
            [](const Auth& e) { return "D-Bus authentication failed: " + e.text; },
            [](const Protocol& e) { return "D-Bus protocol error: " + e.text; },
            [](const Closed&) { return std::string("D-Bus connection closed"); },
            [](const TimedOut&) { return std::string("D-Bus call timed out"); },
            [](const ReaderThread&) {
                return std::string("blocking D-Bus call made from the connection's reader thread");
            },
            [](const Remote& e) { return e.message.empty() ? e.name : e.name + ": " + e.message; },
        },
        kind_);
}

std::ostream& operator<<(std::ostream& out, const DbusError& error) { return out << error.to_string(); }

}  // namespace qel_platform_linux::dbus
