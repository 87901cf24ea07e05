#include "qel/log.hpp"

#include "qel/escape.hpp"

namespace qel::log {

namespace detail {
std::atomic<std::uint8_t> g_max_level{static_cast<std::uint8_t>(Level::Off)};
}  // namespace detail

namespace {
std::atomic<Logger*> g_logger{nullptr};
std::atomic<bool> g_level_chosen{false};
}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Off:
            return "OFF";
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    return "OFF";
}

bool set_logger(Logger* new_logger) {
    Logger* expected = nullptr;
    return g_logger.compare_exchange_strong(expected, new_logger, std::memory_order_acq_rel);
}

Logger* logger() { return g_logger.load(std::memory_order_acquire); }

void set_max_level(Level level) {
    detail::g_max_level.store(static_cast<std::uint8_t>(level), std::memory_order_relaxed);
    g_level_chosen.store(true, std::memory_order_relaxed);
}

Level max_level() { return static_cast<Level>(detail::g_max_level.load(std::memory_order_relaxed)); }

bool max_level_chosen() { return g_level_chosen.load(std::memory_order_relaxed); }

void detail::write(Level level, std::string_view target, std::string message) {
    Logger* sink = logger();
    if (sink == nullptr || !sink->enabled(level, target)) return;
    sink->log(Record{level, target, message});
}

}  // namespace qel::log

namespace qel {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    append_escaped(out, text, escape_control_as_braced_hex);
    out.push_back('"');
    return out;
}

}  // namespace qel
