#pragma once
// Fatal programming errors. A `Panic` unwinds to the nearest containment point (posted tasks, the
// settle pass, every callback entered from C); uncaught, it ends the program with its message.
// Bad input is never a panic: it is an error value.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

class Panic : public std::runtime_error {
public:
    explicit Panic(const std::string& message) : std::runtime_error(message) {}
    explicit Panic(const char* message) : std::runtime_error(message) {}
};

[[noreturn]] void panic(const std::string& message);

// The text of a caught failure as containment points report it: the message of a `Panic`, any
// `std::exception` or a thrown string, else `fallback` (a thrown value that carries no text).
std::string describe_exception(std::exception_ptr failure, std::string_view fallback = "unknown panic");

// Runs `body` and catches everything, so that no exception crosses a C frame (GLib, GTK, libcurl and
// PulseAudio callbacks). Returns the failure's description, or nothing when the body returned.
template <class Body>
std::optional<std::string> catch_all(Body&& body) noexcept {
    try {
        body();
        return std::nullopt;
    } catch (...) {
        return describe_exception(std::current_exception());
    }
}

}  // namespace qel
